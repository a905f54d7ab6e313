#pragma once
// The project's photo list and the editor UI's view of it: import with thumbnails, delete,
// reorder, the rebuilt list after a project was opened, and the twelve preview images that the
// templates show while the user picks one.

#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <atomic>
#include <memory>
#include <vector>

class QWidget;
class TImageObj;
class TProjItem;

inline constexpr int MaxPhotos = 500;
inline constexpr int PreviewImageCount = 12;

// A photo as the editor UI's photo strip lists it.
struct TShownPhoto {
    QString thumbnail;
    QString title;    // the file name as shown
    int id = 0;
    QString time;     // the file's date text (FileDateText); empty when the file is gone
    qint64 size = -1; // -1 when the file is gone
};

// Copies the default preview images (Res/Images of the program folder) over the preview images.
void CopyDefaultPreviewImages();

// A thumbnail of `source` fitted into width x height, written into the work folder as
// <name>_thumb.jpeg (numbered when taken). The source path itself when it could not be made.
QString MakeThumbnail(const QString &source, int width, int height);
// The edit-copy name for `source`, <name>_edt.jpeg in the work folder (numbered when a file has
// that name or it is in `reserved`).
QString MakeEditFileName(const QString &source, const QSet<QString> &reserved = {});
// Preview image `number` (1 to 12) made from `source`; a failure leaves it missing.
void WritePreviewImage(const QString &source, int number);

// Adds a photo with a fresh ID at `position` (-1: at the end); returns its ID.
int AddPhotoToProject(TProjItem &project, const QString &source, const QString &thumbnail,
                      int position);
TImageObj *FindPhotoById(const TProjItem &project, int id);
TImageObj *PhotoAt(const TProjItem &project, int position);

// Photos put into the editor UI while their thumbnails are made on worker threads (one per
// core), so the window keeps running. Two kinds:
// - an import of picture files into the project, in their order, while the project holds fewer
//   than MaxPhotos photos. The photos join the project on the object's own thread as soon as
//   every earlier one has, and each batch is handed out as it joins, so the editor UI fills
//   while the rest is made. The first screenful joins with a quick look
//   (UQuickLook.h) held for the thumbnail's path (HeldPictures.h) while the thumbnail is made;
//   thumbnailMade follows once it is written.
// - the photo list of an opened project shown anew: every photo's row at once, with the name its
//   thumbnail will have, and thumbnailMade for each as it is written.
// Names are planned in order as a one-by-one import would take them; a thumbnail that cannot be
// made frees its name, so the names after it are planned again (for a photo already shown with
// a quick look its planned name stays taken). A photo with a preview image gets its thumbnail
// from that image, so it is decoded once. Destroying the object waits for the running
// conversions; photos not yet added are dropped.
// Each photo's date taken is read on the worker too (for an opened project only where it has
// none yet), and detailsKnown names the photos whose dates or captions the editor UI may show.
class TPhotoImport final : public QObject {
    Q_OBJECT
public:
    // The photos up to this position are given a quick look first.
    static constexpr int FirstScreen = 20;

    TPhotoImport(TProjItem &project, QStringList files, QObject *parent = nullptr);
    // Shows the photos `project` holds after it was opened: edited photos keep the thumbnail of
    // their name in the work folder when it exists, the others get a new one; preview images 1
    // to 12 are written from the first twelve sources. A photo's ThumbFile becomes the thumbnail
    // made, which is no change of the project.
    static TPhotoImport *ShowingProject(TProjItem &project, QObject *parent = nullptr);
    ~TPhotoImport() override;

    // Plans the names and starts converting; the signals follow from the event loop, but for
    // an opened project's rows, which come at once.
    void Start();
    // Drops what is not converted yet and waits for the running conversions; no signal follows.
    // A photo shown early whose thumbnail was not made keeps its source as thumbnail.
    void Cancel();
    // The photos to convert (for an import, the files that fit under the photo limit), and how
    // many of them were added or shown with their thumbnail so far.
    int Total() const { return int(m_jobs.size()); }
    int Added() const { return int(m_next); }

signals:
    void photosAdded(const QList<TShownPhoto> &photos);
    // The thumbnail of the photo now at `position` is `path` (the photo's ThumbFile).
    void thumbnailMade(const QString &path, int position);
    // The photos (by ID) whose date taken and caption are in the project now.
    void detailsKnown(const QList<int> &ids);
    void progress(int added, int total);
    void finished();

private:
    struct Job {
        QString file;
        QString picture; // what thumbnail and preview show: the edited copy of an edited photo, else `file`
        QString thumbnail;
        QString preview; // empty: the picture gives no preview image
        int id = 0;      // the photo's ID once it is in the project
        bool needTaken = true; // the date taken is read on the worker into `taken`
        QString taken;
        bool convert = true; // false: the thumbnail exists already
        QImage look;
        std::atomic<bool> looked{false}; // `look` holds the quick look
        std::atomic<int> state{0}; // 0 converting, 1 made, 2 thumbnail failed
    };
    // Pool priorities.
    static constexpr int ShownFirst = 2, ShownSoon = 1;
    explicit TPhotoImport(TProjItem &project, QObject *parent);
    // Plans the names from job `from` on and starts their conversions, but for the jobs before
    // `startedLater`, whose conversions are started once their quick looks were made.
    void Plan(size_t from, size_t startedLater = 0);
    // Makes the job's preview image and thumbnail on a worker; callable from any thread.
    void Convert(Job *job, int priority);
    void JobDone();
    void Collect();
    // The photos of the import shown early whose thumbnails were made (or failed) meanwhile.
    void SettleEarlyPhotos();
    void ShowMade(const Job &job);

    TProjItem &m_project;
    const bool m_showing; // the rows of an opened project, not an import
    std::vector<std::unique_ptr<Job>> m_jobs;
    std::vector<Job *> m_early; // shown early, thumbnail not settled yet
    size_t m_next = 0;    // the next job to join the project
    int m_running = 0;    // conversions whose completion has not been collected
    bool m_replan = false; // a thumbnail failed: plan the rest again once the running ones ended
    bool m_collecting = false; // a collection is queued
    bool m_done = false;
    QThreadPool m_pool;
};

// Deletes the `count` photos of the ID list ("4-9-"); IDs of no photo are skipped. The whole
// list is read before anything changes, so a malformed one (AppError) deletes nothing. True when
// a preview image was deleted.
bool DeletePhotos(TProjItem &project, const QString &idList, int count);
// Puts the photos in the order of the ID list, which names one ID per photo (AppError when it
// holds fewer, nothing moved).
void ReorderPhotos(TProjItem &project, const QString &idList);
// Writes each missing preview image among the first min(photos, 12) from the photos at the end
// of those positions, in ascending order.
void RefillPreviewImages(const TProjItem &project);
// Writes preview images from position `from` on (to the twelfth) from the photos now there.
void RewritePreviewImages(const TProjItem &project, int from);
// The whole photo list with the thumbnails it has.
QList<TShownPhoto> ShownPhotos(const TProjItem &project);
// The paths of photos and music elements whose files are gone, photos first.
QStringList MissingFiles(const TProjItem &project);
// Points photos and music elements whose files are gone at the files `located` maps them to,
// keeping everything else about them.
void RelocateFiles(TProjItem &project, const QHash<QString, QString> &located);
// Removes photos and music elements whose files are gone, adding their paths to `missing`.
void RemoveMissingFiles(TProjItem &project, QStringList &missing);

// With no photos: the "msg_thereis" message and false.
bool CheckHasPhotos(const TProjItem &project, QWidget *parent);
// With MaxPhotos photos or more: the "msg_max_photo" message and false.
bool CheckPhotoLimit(const TProjItem &project, QWidget *parent);
