/*
 * Turns picked image files into thumbnails and preview images through the image-processing
 * library, keeps the project's TImageObj list (add, delete, reorder, drop or relocate missing
 * files), and builds the "AddPhoto" invoke text whose XML gives each photo's thumbnail, title, ID,
 * time and size. TPhotoImport runs the conversions on its own thread pool, and each finished task
 * posts JobDone back to the object's thread. Collect then adds photos strictly in file order,
 * however the conversions finish. Photos and music share one object-ID counter, which
 * KeepObjectIdsAbove raises after a project is read.
 */
#include "UPhotoList.h"

#include "ParseFlashFunc.h"
#include "ULanguage.h"
#include "VexaImageProcessing.h"
#include "platform/FileLocations.h"
#include "platform/Prompts.h"
#include "project/UDataDef.h"
#include "project/UPublicFunction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Starts at 0, and NextObjectId pre-increments it, so after ResetObjectIds the next ID handed out
// is 1.
int objectIdCounter = 0;

// Thumbnails are fitted into 240 x 180 and preview images into 640 x 480.
constexpr int ThumbWidth = 240, ThumbHeight = 180;
constexpr int PreviewWidth = 640, PreviewHeight = 480;
// Passed unchanged to every resize this file makes.
constexpr int JpegType = 1, JpegQuality = 80;

bool setImageSize(const QString &source, const QString &destination, int width, int height)
{
    // Only a return value of exactly 1 counts as success. The UTF-16 buffers belong to the
    // caller's strings and stay valid for the call.
    return VexaSetImageSize(reinterpret_cast<const char16_t *>(source.utf16()),
                            reinterpret_cast<const char16_t *>(destination.utf16()), width, height,
                            JpegType, JpegQuality) == 1;
}

// <work folder><name><suffix>, numbered from the part of the name before its first "." when a
// file of that name exists or the name is in `reserved`.
QString workFileName(const QString &source, const QString &suffix,
                     const QSet<QString> &reserved = {})
{
    const QString folder = WorkFolder();
    const QString name = QFileInfo(source).completeBaseName() + suffix;
    const QString base = name.section(u'.', 0, 0);
    QString candidate = folder + name;
    // `reserved` holds names already given out in this batch whose files are not written yet.
    // Without it, two jobs for "photo.jpg" would both get "photo_thumb.jpeg". With it, the second
    // becomes "photo_thumb(1).jpeg".
    for (int n = 1; reserved.contains(candidate) || QFileInfo::exists(candidate); ++n)
        candidate = folder + base + QStringLiteral("(%1).jpeg").arg(n);
    return candidate;
}

// Builds one <photo> element of the list the editor UI receives.
QString photoElement(const QString &thumbnail, const QString &source, int id)
{
    const QFileInfo info(source);
    // A source that vanished meanwhile still gets its element (no time, size -1).
    const QString time = info.exists() ? FileDateText(source) : QString();
    return QStringLiteral("<photo><thumb>") + thumbnail + QStringLiteral("</thumb><title>") +
           info.fileName() + QStringLiteral("</title><id>") + QString::number(id) +
           QStringLiteral("</id><time>") + time + QStringLiteral("</time><size>") +
           QString::number(GetFileSize64(source)) + QStringLiteral("</size></photo>");
}

// The elements are wrapped in an XML declaration and a <photos> root, and passed as the only
// argument of an "AddPhoto" invoke.
QString photosInvoke(const QString &elements)
{
    return MakeInvokeText(QStringLiteral("AddPhoto"),
                          {QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <photos>") +
                           elements + QStringLiteral("</photos>")});
}

// A null bar is a no-op.
void showProgress(QProgressBar *bar, qsizetype done, qsizetype total)
{
    if (!bar)
        return;
    // Percent of done over total: 3 of 8 gives 37.5, rounded to 38.
    bar->setValue(qRound(double(done) * 100.0 / double(total)));
    // Painted at once, because the loop in ReloadPhotosXml does not return to the event loop
    // between photos.
    bar->repaint();
}

// The IDs of an ID list, read from the front; AppError for one not followed by "-".
std::vector<int> readIds(QString list, int count)
{
    // TakeNumberBeforeDash takes IDs off the front of the local copy. "4-9-" with count 2 gives
    // {4, 9}.
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(TakeNumberBeforeDash(list));
    return ids;
}

// Linear search; the first photo with that ID wins, and -1 means none has it.
int indexOfId(const TProjItem &project, int id)
{
    const TImageObjList *images = project.Images();
    for (int i = 0; i < images->Count(); ++i) {
        if (images->Items(i)->ID() == id)
            return i;
    }
    return -1;
}

// The last character of PreviewImagesFolder() is dropped before it is made absolute, and the paths
// are compared case-insensitively. The constructor uses this to give no preview path to a file
// read from that folder.
bool liesInPreviewFolder(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    const QString previews = QFileInfo(PreviewImagesFolder().chopped(1)).absoluteFilePath();
    return folder.compare(previews, Qt::CaseInsensitive) == 0;
}

} // namespace

int NextObjectId()
{
    return ++objectIdCounter;
}

void ResetObjectIds()
{
    objectIdCounter = 0;
}

// Only raises the counter, never lowers it, so IDs already handed out in this run stay below the
// next one.
void KeepObjectIdsAbove(const TProjItem &project)
{
    for (int i = 0; i < project.Images()->Count(); ++i)
        objectIdCounter = std::max(objectIdCounter, project.Images()->Items(i)->ID());
    for (int i = 0; i < project.Audios()->Count(); ++i)
        objectIdCounter = std::max(objectIdCounter, project.Audios()->Items(i)->ID());
}

// Pairs of description and patterns, separated by "|".
QString PictureFileFilter()
{
    return QStringLiteral(
        "All (*.png;*.gif;*.jpg;*.jpeg;*.bmp;*.emf;*.wmf)|*.png;*.gif;*.jpg;*.jpeg;*.bmp;*.emf;*.wmf|"
        "Portable Network Graphics (*.png)|*.png|GIF Image (*.gif)|*.gif|"
        "JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp|"
        "Enhanced Metafiles (*.emf)|*.emf|Metafiles (*.wmf)|*.wmf");
}

void CopyDefaultPreviewImages()
{
    // The user data folder is created first so the copy has a place to go.
    QDir().mkpath(UserDataFolder());
    CopyFolder(ProgramFile(QStringLiteral("Res/Images")), PreviewImagesFolder());
}

QString MakeThumbnail(const QString &source, int width, int height)
{
    QDir().mkpath(WorkFolder());
    // No reserved set here, so the name is unique only against files already on disk.
    const QString thumbnail = workFileName(source, QStringLiteral("_thumb.jpeg"));
    return setImageSize(source, thumbnail, width, height) ? thumbnail : source;
}

// Only picks a name; nothing is written.
QString MakeEditFileName(const QString &source, const QSet<QString> &reserved)
{
    return workFileName(source, QStringLiteral("_edt.jpeg"), reserved);
}

void WritePreviewImage(const QString &source, int number)
{
    const QString preview = PreviewImagePath(number);
    QDir().mkpath(QFileInfo(preview).absolutePath());
    // The result is ignored, so a failed resize leaves the preview image missing.
    setImageSize(source, preview, PreviewWidth, PreviewHeight);
}

int AddPhotoToProject(TProjItem &project, const QString &source, const QString &thumbnail,
                      int position)
{
    auto photo = std::make_unique<TImageObj>();
    photo->SetSrcFile(source);
    photo->SetThumbFile(thumbnail);
    photo->SetID(NextObjectId());
    // The ID is read before the move, because `photo` is empty afterwards.
    const int id = photo->ID();
    if (position < 0)
        project.Images()->Add(std::move(photo));
    else
        project.Images()->Insert(position, std::move(photo));
    return id;
}

TImageObj *FindPhotoById(const TProjItem &project, int id)
{
    const int index = indexOfId(project, id);
    // Null when no photo has the ID.
    return index < 0 ? nullptr : project.Images()->Items(index);
}

TImageObj *PhotoAt(const TProjItem &project, int position)
{
    // Null for a position outside the list.
    if (position < 0 || position >= project.Images()->Count())
        return nullptr;
    return project.Images()->Items(position);
}

TPhotoImport::TPhotoImport(TProjItem &project, QStringList files, QObject *parent)
    : QObject(parent), m_project(project), m_files(std::move(files))
{
    const int before = project.Images()->Count();
    // The number of files that still fit under MaxPhotos. With 495 photos and 10 files, 5 are
    // accepted; with 500 or more photos, none are. Files past that count get no job.
    const qsizetype accepted = std::min<qsizetype>(m_files.size(), std::max(0, MaxPhotos - before));
    for (qsizetype i = 0; i < accepted; ++i) {
        auto job = std::make_unique<Job>();
        job->file = m_files[i];
        // The 1-based place the photo would take. With 10 photos, the first two files get places
        // 11 and 12 and thus preview paths; the third gets 13 and none.
        const int number = before + int(i) + 1;
        if (number <= PreviewImageCount && !liesInPreviewFolder(job->file))
            job->preview = PreviewImagePath(number);
        m_jobs.push_back(std::move(job));
    }
}

TPhotoImport::~TPhotoImport()
{
    // Pool tasks use `this` and the jobs, so the destructor waits for them to end first.
    Cancel();
}

void TPhotoImport::Cancel()
{
    // Set first, so any Collect still queued does nothing.
    m_done = true;
    // Removes tasks that have not started; waitForDone then blocks until the running ones return.
    m_pool.clear();
    m_pool.waitForDone();
}

void TPhotoImport::Start()
{
    // The work folder must exist before any thumbnail is written into it.
    QDir().mkpath(WorkFolder());
    Plan(0);
    // With nothing to convert the end still comes from the event loop.
    if (m_jobs.empty())
        QMetaObject::invokeMethod(this, &TPhotoImport::Collect, Qt::QueuedConnection);
}

// Starts one pool task per job from `from` on. state 0 is pending, 1 is thumbnail made and 2 is
// thumbnail failed. m_running counts tasks whose JobDone has not run yet.
void TPhotoImport::Plan(size_t from)
{
    QSet<QString> reserved;
    for (size_t i = from; i < m_jobs.size(); ++i) {
        Job *job = m_jobs[i].get();
        job->thumbnail = workFileName(job->file, QStringLiteral("_thumb.jpeg"), reserved);
        // Reserved at once, so the next job of the same name is numbered past it.
        reserved.insert(job->thumbnail);
        if (!job->preview.isEmpty())
            QDir().mkpath(QFileInfo(job->preview).absolutePath());
        job->state = 0;
        ++m_running;
        m_pool.start([this, job] {
            const bool made = setImageSize(job->file, job->thumbnail, ThumbWidth, ThumbHeight);
            if (!job->preview.isEmpty())
                setImageSize(job->file, job->preview, PreviewWidth, PreviewHeight);
            // Written on the pool thread before JobDone is queued, so Collect reads the finished
            // state. The preview is attempted either way; only the thumbnail decides `made`.
            job->state = made ? 1 : 2;
            QMetaObject::invokeMethod(this, &TPhotoImport::JobDone, Qt::QueuedConnection);
        });
    }
}

void TPhotoImport::JobDone()
{
    // Decremented before Collect, so its m_running == 0 checks count this task as ended.
    --m_running;
    Collect();
}

// Walks jobs from m_next and stops at the first still pending, so photos reach the project in the
// order of the files.
void TPhotoImport::Collect()
{
    if (m_done)
        return;
    QString elements;
    while (!m_replan && m_next < m_jobs.size() && m_jobs[m_next]->state != 0) {
        const Job &job = *m_jobs[m_next];
        const bool made = job.state == 1;
        // Once the project reaches MaxPhotos, later jobs are still walked but add nothing.
        if (m_project.Images()->Count() < MaxPhotos) {
            // A failed thumbnail shows the source file itself.
            const QString thumbnail = made ? job.thumbnail : job.file;
            const int id = AddPhotoToProject(m_project, job.file, thumbnail, -1);
            elements += photoElement(thumbnail, job.file, id);
        }
        ++m_next;
        // After a failed job with jobs still behind it, the walk stops. Nothing more is collected
        // until all running tasks end and planning restarts at m_next. A failure at the last job
        // ends the import normally.
        m_replan = !made && m_next < m_jobs.size();
    }
    if (!elements.isEmpty()) {
        emit photosAdded(photosInvoke(elements));
        // Reported only when something was added, with the number of jobs walked so far.
        emit progress(int(m_next), Total());
    }
    if (m_replan && m_running == 0) {
        // Every later conversion has ended: their files go, and their names are taken afresh.
        for (size_t i = m_next; i < m_jobs.size(); ++i)
            QFile::remove(m_jobs[i]->thumbnail);
        m_replan = false;
        Plan(m_next);
        return;
    }
    // m_done keeps queued calls that arrive after this from emitting finished twice.
    if (m_next == m_jobs.size() && m_running == 0) {
        m_done = true;
        emit finished();
    }
}

bool DeletePhotos(TProjItem &project, const QString &idList, int count)
{
    // Every ID is read before anything changes.
    const std::vector<int> ids = readIds(idList, count);
    bool previewDeleted = false;
    for (const int id : ids) {
        const int position = indexOfId(project, id);
        // Only the first PreviewImageCount positions have preview images.
        if (position < 0 || position >= PreviewImageCount)
            continue;
        // Positions are still the original ones here, because nothing has been deleted yet. Photo
        // ID 4 at position 2 loses preview image 3.
        const QString preview = PreviewImagePath(position + 1);
        if (QFile::exists(preview))
            QFile::remove(preview);
        // Set even when the preview file did not exist.
        previewDeleted = true;
    }
    for (const int id : ids) {
        // Searched again each time, because every Delete shifts the later photos down. A repeated
        // ID is found no more and is skipped.
        const int position = indexOfId(project, id);
        if (position >= 0)
            project.Images()->Delete(position);
    }
    return previewDeleted;
}

void ReorderPhotos(TProjItem &project, const QString &idList)
{
    TImageObjList *images = project.Images();
    // The list must hold at least one ID per photo.
    const std::vector<int> ids = readIds(idList, images->Count());
    for (int i = 0; i < images->Count(); ++i) {
        if (images->Items(i)->ID() == ids[size_t(i)])
            continue;
        const int from = indexOfId(project, ids[size_t(i)]);
        // An ID of no photo leaves position i as it is.
        if (from >= 0)
            images->Move(from, i);
    }
}

void RefillPreviewImages(const TProjItem &project)
{
    const int filled = std::min(project.Images()->Count(), PreviewImageCount);
    // Missing previews are filled from the end of the first `filled` photos backwards. With 5
    // photos and previews 2 and 4 missing, preview 2 comes from index 4 and preview 4 from index
    // 3.
    int from = filled - 1;
    for (int k = 1; k <= filled; ++k) {
        const QString preview = PreviewImagePath(k);
        if (QFile::exists(preview))
            continue;
        const TImageObj *photo = project.Images()->Items(from--);
        // An edited photo's preview comes from its edit file.
        WritePreviewImage(photo->ISEdit() ? photo->EditFile() : photo->SrcFile(), k);
    }
}

void RewritePreviewImages(const TProjItem &project, int from)
{
    const int filled = std::min(project.Images()->Count(), PreviewImageCount);
    // `from` is 0-based and a negative one starts at 0; photo k writes preview k + 1.
    for (int k = std::max(0, from); k < filled; ++k) {
        const TImageObj *photo = project.Images()->Items(k);
        WritePreviewImage(photo->ISEdit() ? photo->EditFile() : photo->SrcFile(), k + 1);
    }
}

QString PhotoListInvoke(const TProjItem &project)
{
    QString elements;
    for (int i = 0; i < project.Images()->Count(); ++i) {
        const TImageObj *photo = project.Images()->Items(i);
        // Uses the stored thumbnails as they are. Without photos the result is the empty <photos>
        // wrapper.
        elements += photoElement(photo->ThumbFile(), photo->SrcFile(), photo->ID());
    }
    return photosInvoke(elements);
}

QString ReloadPhotosXml(TProjItem &project, QProgressBar *progressBar)
{
    // Raised first, so photos added later cannot reuse an ID of the loaded project.
    KeepObjectIdsAbove(project);
    if (progressBar) {
        progressBar->setValue(0);
        progressBar->show();
    }
    const int count = project.Images()->Count();
    QString elements;
    for (int i = 0; i < count; ++i) {
        const TImageObj *photo = project.Images()->Items(i);
        QString thumbnail;
        if (photo->ISEdit()) {
            // An edited photo keeps a thumbnail of the same file name in this run's work folder
            // when one is there. Otherwise one is made from the source file.
            const QString kept = WorkFolder() + QFileInfo(photo->ThumbFile()).fileName();
            thumbnail = QFile::exists(kept) ? kept
                                            : MakeThumbnail(photo->SrcFile(), ThumbWidth, ThumbHeight);
        } else {
            thumbnail = MakeThumbnail(photo->SrcFile(), ThumbWidth, ThumbHeight);
        }
        elements += photoElement(thumbnail, photo->SrcFile(), photo->ID());
        showProgress(progressBar, i + 1, count);
        if (i < PreviewImageCount)
            WritePreviewImage(photo->SrcFile(), i + 1);
    }
    if (progressBar)
        progressBar->hide();
    // Empty, not an empty wrapper, when the project has no photos.
    return count > 0 ? photosInvoke(elements) : QString();
}

QStringList MissingFiles(const TProjItem &project)
{
    QStringList missing;
    for (int i = 0; i < project.Images()->Count(); ++i) {
        // Photos come first, then music; a path held twice is listed twice.
        if (!QFile::exists(project.Images()->Items(i)->SrcFile()))
            missing << project.Images()->Items(i)->SrcFile();
    }
    for (int i = 0; i < project.Audios()->Count(); ++i) {
        if (!QFile::exists(project.Audios()->Items(i)->FileName()))
            missing << project.Audios()->Items(i)->FileName();
    }
    return missing;
}

void RelocateFiles(TProjItem &project, const QHash<QString, QString> &located)
{
    for (int i = 0; i < project.Images()->Count(); ++i) {
        TImageObj *photo = project.Images()->Items(i);
        // Keyed by the old path, and only used while that path is still missing.
        if (!QFile::exists(photo->SrcFile()) && located.contains(photo->SrcFile()))
            photo->SetSrcFile(located.value(photo->SrcFile()));
    }
    for (int i = 0; i < project.Audios()->Count(); ++i) {
        TAudio *audio = project.Audios()->Items(i);
        if (!QFile::exists(audio->FileName()) && located.contains(audio->FileName()))
            audio->SetFileName(located.value(audio->FileName()));
    }
}

void RemoveMissingFiles(TProjItem &project, QStringList &missing)
{
    TImageObjList *images = project.Images();
    // `i` advances only past kept items, because Delete moves the next item into position i.
    for (int i = 0; i < images->Count();) {
        if (QFile::exists(images->Items(i)->SrcFile())) {
            ++i;
            continue;
        }
        // Appended to whatever `missing` already holds.
        missing << images->Items(i)->SrcFile();
        images->Delete(i);
    }
    TAudioList *audios = project.Audios();
    for (int i = 0; i < audios->Count();) {
        if (QFile::exists(audios->Items(i)->FileName())) {
            ++i;
            continue;
        }
        missing << audios->Items(i)->FileName();
        audios->Delete(i);
    }
}

bool CheckHasPhotos(const TProjItem &project, QWidget *parent)
{
    if (project.Images()->Count() > 0)
        return true;
    ShowMessage(parent, LangText(QStringLiteral("msg_thereis")), PromptIcon::Warning);
    return false;
}

bool CheckPhotoLimit(const TProjItem &project, QWidget *parent)
{
    // Exactly MaxPhotos photos already refuses another.
    if (project.Images()->Count() < MaxPhotos)
        return true;
    ShowMessage(parent, LangText(QStringLiteral("msg_max_photo")), PromptIcon::Warning);
    return false;
}
