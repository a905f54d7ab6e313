/*
 * Manages a project's photo list: adding photos with their thumbnails, preview images and dates
 * taken, showing a reopened project, and deleting, reordering and relocating photos and audio
 * files. An import is a TPhotoImport holding one Job per file. Plan and Start hand the slow work
 * (reading dates, quick looks, resizing) to a thread pool. The workers set a job's state (0
 * pending, 1 done, 2 failed) and queue JobDone or Collect back onto the object's thread. Collect
 * then adds or updates photos strictly in list order, so a later file never overtakes an earlier
 * one, and emits the signals the UI follows. Cancel, which the destructor also runs, ends all
 * workers before the jobs go.
 */
#include "UPhotoList.h"

#include "photos/PhotoDates.h"
#include "platform/ULanguage.h"
#include "UQuickLook.h"
#include "VexaImageProcessing.h"
#include "platform/HeldPictures.h"
#include "platform/FileLocations.h"
#include "platform/Prompts.h"
#include "platform/RegularFile.h"
#include "project/ObjectIds.h"
#include "project/UDataDef.h"
#include "platform/UPublicFunction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThreadPool>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int ThumbWidth = 240, ThumbHeight = 180;
constexpr int PreviewWidth = 640, PreviewHeight = 480;
constexpr int JpegType = 1, JpegQuality = 80;

bool setImageSize(const QString &source, const QString &destination, int width, int height)
{
    // The resizer reports success as 1; both paths are passed to it as UTF-16 text.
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
    const QString name = PortableFileName(QFileInfo(source).completeBaseName()) + suffix;
    const QString base = name.section(u'.', 0, 0);
    QString candidate = folder + name;
    // `reserved` holds names planned in the same batch but not yet on disk. When
    // "IMG_1_thumb.jpeg" is taken, the next tries are "IMG_1_thumb(1).jpeg", then
    // "IMG_1_thumb(2).jpeg", and so on.
    for (int n = 1; reserved.contains(candidate) || QFileInfo::exists(candidate); ++n)
        candidate = folder + base + QStringLiteral("(%1).jpeg").arg(n);
    return candidate;
}

TShownPhoto shownPhoto(const QString &thumbnail, const QString &source, int id)
{
    // A source that vanished meanwhile is still listed (no time, size -1).
    const qint64 size = GetFileSize64(source);
    return {thumbnail, ShownFileName(QFileInfo(source).fileName()), id,
            size >= 0 ? FileDateText(source) : QString(), size};
}

// The IDs of an ID list, read from the front; AppError for one not followed by "-".
std::vector<int> readIds(QString list, int count)
{
    std::vector<int> ids;
    // The list is taken by value, so cutting IDs off its front leaves the caller's text as it was.
    for (int i = 0; i < count; ++i)
        ids.push_back(TakeNumberBeforeDash(list));
    return ids;
}

int indexOfId(const TProjItem &project, int id)
{
    const TImageObjList *images = project.Images();
    for (int i = 0; i < images->Count(); ++i) {
        if (images->Items(i)->ID() == id)
            return i;
    }
    return -1;
}

bool liesInPreviewFolder(const QString &file)
{
    const QString folder = QFileInfo(file).absolutePath();
    // chopped(1) drops the folder's trailing separator, and the folders compare without regard to
    // case. A file chosen from the previews themselves therefore gets no preview written over it.
    const QString previews = QFileInfo(PreviewImagesFolder().chopped(1)).absoluteFilePath();
    return folder.compare(previews, Qt::CaseInsensitive) == 0;
}

// Where a photo's thumbnail lies is no change of the project.
void setThumbnailQuietly(TProjItem &project, TImageObj &photo, const QString &thumbnail)
{
    const bool modified = project.Modified();
    // Setting the thumbnail may mark the project modified, so the earlier flag is put back.
    photo.SetThumbFile(thumbnail);
    project.SetModified(modified);
}

} // namespace

void CopyDefaultPreviewImages()
{
    QDir().mkpath(UserDataFolder());
    CopyFolder(ProgramFile(QStringLiteral("Res/Images")), PreviewImagesFolder());
}

QString MakeThumbnail(const QString &source, int width, int height)
{
    QDir().mkpath(WorkFolder());
    const QString thumbnail = workFileName(source, QStringLiteral("_thumb.jpeg"));
    // When resizing fails, the source itself serves as the thumbnail.
    return setImageSize(source, thumbnail, width, height) ? thumbnail : source;
}

QString MakeEditFileName(const QString &source, const QSet<QString> &reserved)
{
    return workFileName(source, QStringLiteral("_edt.jpeg"), reserved);
}

void WritePreviewImage(const QString &source, int number)
{
    const QString preview = PreviewImagePath(number);
    QDir().mkpath(QFileInfo(preview).absolutePath());
    setImageSize(source, preview, PreviewWidth, PreviewHeight);
}

int AddPhotoToProject(TProjItem &project, const QString &source, const QString &thumbnail,
                      int position)
{
    auto photo = std::make_unique<TImageObj>();
    photo->SetSrcFile(source);
    photo->SetThumbFile(thumbnail);
    photo->SetID(NextObjectId());
    const int id = photo->ID();
    // A negative position appends; any other position is passed to Insert as it is.
    if (position < 0)
        project.Images()->Add(std::move(photo));
    else
        project.Images()->Insert(position, std::move(photo));
    return id;
}

TImageObj *FindPhotoById(const TProjItem &project, int id)
{
    const int index = indexOfId(project, id);
    return index < 0 ? nullptr : project.Images()->Items(index);
}

TImageObj *PhotoAt(const TProjItem &project, int position)
{
    if (position < 0 || position >= project.Images()->Count())
        return nullptr;
    return project.Images()->Items(position);
}

TPhotoImport::TPhotoImport(TProjItem &project, QObject *parent)
    : QObject(parent), m_project(project), m_showing(true)
{
}

TPhotoImport::TPhotoImport(TProjItem &project, QStringList files, QObject *parent)
    : QObject(parent), m_project(project), m_showing(false)
{
    const int before = project.Images()->Count();
    // Files beyond the photo limit are dropped. With room for two, a list of three keeps its first
    // two; when the project is already full, none are kept.
    const qsizetype accepted = std::min<qsizetype>(files.size(), std::max(0, MaxPhotos - before));
    for (qsizetype i = 0; i < accepted; ++i) {
        auto job = std::make_unique<Job>();
        job->file = files[i];
        job->picture = job->file;
        // number is the photo's 1-based place after the import; only the first PreviewImageCount
        // places get a preview.
        const int number = before + int(i) + 1;
        if (number <= PreviewImageCount && !liesInPreviewFolder(job->file))
            job->preview = PreviewImagePath(number);
        m_jobs.push_back(std::move(job));
    }
}

TPhotoImport *TPhotoImport::ShowingProject(TProjItem &project, QObject *parent)
{
    auto *showing = new TPhotoImport(project, parent);
    KeepObjectIdsAbove(project);
    for (int i = 0; i < project.Images()->Count(); ++i) {
        const TImageObj *photo = project.Images()->Items(i);
        auto job = std::make_unique<Job>();
        job->file = photo->SrcFile();
        job->picture = job->file;
        job->id = photo->ID();
        // Only a photo saved without a date has its date read now.
        job->needTaken = photo->DateTaken().isEmpty();
        if (photo->ISEdit()) {
            job->picture = photo->EditFile();
            // An edited photo reuses the thumbnail of its kept name in the work folder; when that
            // file is missing, a new one is made from the edited copy.
            const QString kept = WorkFolder() + QFileInfo(photo->ThumbFile()).fileName();
            job->convert = !QFile::exists(kept);
            if (!job->convert)
                job->thumbnail = kept;
        }
        if (i < PreviewImageCount)
            job->preview = PreviewImagePath(i + 1);
        showing->m_jobs.push_back(std::move(job));
    }
    return showing;
}

TPhotoImport::~TPhotoImport()
{
    Cancel();
}

void TPhotoImport::Cancel()
{
    m_done = true;
    m_pool.clear();
    // clear drops tasks not yet begun and waitForDone waits for running ones, so no worker touches
    // a job after this. m_done stops any Collect calls still queued.
    m_pool.waitForDone();
    for (Job *job : m_early) {
        ReleasePicture(job->thumbnail);
        // A photo shown by its quick look whose thumbnail was never made falls back to its own
        // picture, since the held look is released.
        if (job->state != 1) {
            if (TImageObj *photo = FindPhotoById(m_project, job->id))
                setThumbnailQuietly(m_project, *photo, job->picture);
        }
    }
    m_early.clear();
}

void TPhotoImport::Start()
{
    QDir().mkpath(WorkFolder());
    // The first screenful is shown by quick looks before any thumbnail is made; a photo that
    // gives none has its thumbnail made next, the others in their turn.
    const size_t early = m_showing ? 0 : std::min<size_t>(FirstScreen, m_jobs.size());
    // Plan counts the early jobs in m_running but leaves their Convert to the workers below, which
    // try a quick look first.
    Plan(0, early);
    for (size_t i = 0; i < early; ++i) {
        Job *job = m_jobs[i].get();
        m_pool.start([this, job] {
            job->taken = ReadDateTaken(job->file);
            // The date is read here, so Convert does not read it again.
            job->needTaken = false;
            job->look = QuickLook(job->file, QSize(ThumbWidth, ThumbHeight));
            job->looked = !job->look.isNull();
            if (job->looked)
                QMetaObject::invokeMethod(this, &TPhotoImport::Collect, Qt::QueuedConnection);
            // With a look, the thumbnail can wait at priority 0. Without one it goes at ShownSoon,
            // since the photo is not shown until the thumbnail is made.
            Convert(job, job->looked ? 0 : ShownSoon);
        }, ShownFirst);
    }
    // Preview images of photos whose thumbnails exist already.
    for (const auto &job : m_jobs) {
        // Converting jobs make their preview inside Convert, from the same decode.
        if (job->convert || job->preview.isEmpty())
            continue;
        QDir().mkpath(QFileInfo(job->preview).absolutePath());
        // Each preview task is counted, so the run does not finish before the task ends.
        ++m_running;
        m_pool.start([this, preview = job->preview, picture = job->picture] {
            setImageSize(picture, preview, PreviewWidth, PreviewHeight);
            QMetaObject::invokeMethod(this, &TPhotoImport::JobDone, Qt::QueuedConnection);
        });
    }
    if (m_showing && !m_jobs.empty()) {
        QList<TShownPhoto> rows;
        QList<int> ids;
        for (const auto &job : m_jobs) {
            // The rows go out at once, each with the thumbnail name known so far.
            rows << shownPhoto(job->thumbnail, job->file, job->id);
            ids << job->id;
        }
        emit photosAdded(rows);
        emit detailsKnown(ids);
    }
    // Thumbnails that exist already, and the end of an import of nothing, come from the event loop.
    QMetaObject::invokeMethod(this, &TPhotoImport::Collect, Qt::QueuedConnection);
}

void TPhotoImport::Plan(size_t from, size_t startedLater)
{
    // Thumbnail names chosen in this call are reserved, so two photos of the same name never share
    // a thumbnail file before either exists.
    QSet<QString> reserved;
    for (size_t i = from; i < m_jobs.size(); ++i) {
        Job *job = m_jobs[i].get();
        if (!job->convert) {
            // A job with nothing to make is done at once, or after a worker has read its date.
            job->state = job->needTaken ? 0 : 1;
            if (job->needTaken) {
                ++m_running;
                m_pool.start([this, job] {
                    job->taken = ReadDateTaken(job->file);
                    job->state = 1;
                    QMetaObject::invokeMethod(this, &TPhotoImport::JobDone, Qt::QueuedConnection);
                });
            }
            continue;
        }
        job->thumbnail = workFileName(job->picture, QStringLiteral("_thumb.jpeg"), reserved);
        reserved.insert(job->thumbnail);
        if (!job->preview.isEmpty())
            QDir().mkpath(QFileInfo(job->preview).absolutePath());
        job->state = 0;
        ++m_running;
        // Jobs before startedLater are counted and named but left for their caller to start.
        if (i >= startedLater)
            Convert(job, 0);
    }
}

void TPhotoImport::Convert(Job *job, int priority)
{
    m_pool.start([this, job] {
        if (job->needTaken)
            job->taken = ReadDateTaken(job->file);
        // A photo with a preview image gets its thumbnail from that: the photo is decoded once.
        const bool previewMade = !job->preview.isEmpty() &&
                                 setImageSize(job->picture, job->preview, PreviewWidth, PreviewHeight);
        const QString &source = previewMade ? job->preview : job->picture;
        // Collect reads a nonzero state as the job's end, so the state is set after the other
        // fields.
        job->state = setImageSize(source, job->thumbnail, ThumbWidth, ThumbHeight) ? 1 : 2;
        QMetaObject::invokeMethod(this, &TPhotoImport::JobDone, Qt::QueuedConnection);
    }, priority);
}

void TPhotoImport::JobDone()
{
    // m_running counts queued worker tasks that end in JobDone; Collect uses it to tell when
    // nothing is left running.
    --m_running;
    // The conversions that ended meanwhile are collected together, once their events are in.
    if (!m_collecting) {
        m_collecting = true;
        QMetaObject::invokeMethod(this, &TPhotoImport::Collect, Qt::QueuedConnection);
    }
}

void TPhotoImport::ShowMade(const Job &job)
{
    TImageObj *photo = FindPhotoById(m_project, job.id);
    if (!photo) // deleted meanwhile
        return;
    // A failed thumbnail leaves the photo shown by its own picture.
    const QString thumbnail = job.state == 1 ? job.thumbnail : job.picture;
    setThumbnailQuietly(m_project, *photo, thumbnail);
    if (m_showing && job.needTaken) { // a project kept before dates were: reading them is no change either
        const bool modified = m_project.Modified();
        photo->SetDateTaken(job.taken);
        m_project.SetModified(modified);
    }
    // The index is looked up now, because deletions may have moved the photo since the job was
    // made.
    emit thumbnailMade(thumbnail, indexOfId(m_project, job.id));
}

void TPhotoImport::SettleEarlyPhotos()
{
    for (auto it = m_early.begin(); it != m_early.end();) {
        Job *job = *it;
        // Jobs whose thumbnail is still being made keep their held quick look.
        if (job->state == 0) {
            ++it;
            continue;
        }
        ShowMade(*job);
        ReleasePicture(job->thumbnail);
        it = m_early.erase(it);
    }
}

void TPhotoImport::Collect()
{
    m_collecting = false;
    if (m_done)
        return;
    QList<TShownPhoto> added;
    QList<int> ids;
    while (!m_replan && m_next < m_jobs.size()) {
        Job &job = *m_jobs[m_next];
        const int state = job.state;
        const bool early = state == 0 && job.looked;
        // Collection stops at the first job that is neither finished nor shown by a quick look,
        // which keeps the list in file order.
        if (state == 0 && !early)
            break;
        if (m_showing) {
            ShowMade(job);
            if (job.needTaken)
                ids << job.id;
        } else if (m_project.Images()->Count() < MaxPhotos) {
            // A failed file shows as itself. An early one gets its planned thumbnail name, under
            // which HoldPicture keeps the quick look until the real file is made.
            const QString thumbnail = state == 2 ? job.file : job.thumbnail;
            if (early) {
                HoldPicture(job.thumbnail, job.look);
                m_early.push_back(&job);
            }
            if (job.looked) // else a worker may still be making it
                job.look = QImage();
            job.id = AddPhotoToProject(m_project, job.file, thumbnail, -1);
            FindPhotoById(m_project, job.id)->SetDateTaken(job.taken);
            added << shownPhoto(thumbnail, job.file, job.id);
            ids << job.id;
        }
        ++m_next;
        // After a failure, collection pauses at the next job until every worker has ended.
        m_replan = state == 2 && m_next < m_jobs.size();
    }
    if (!added.isEmpty())
        emit photosAdded(added);
    if (!ids.isEmpty())
        emit detailsKnown(ids);
    SettleEarlyPhotos();
    emit progress(int(m_next), Total());
    if (m_replan && m_running == 0) {
        // Every later conversion has ended: their files go, and their names are taken afresh.
        for (size_t i = m_next; i < m_jobs.size(); ++i) {
            if (m_jobs[i]->convert)
                QFile::remove(m_jobs[i]->thumbnail);
        }
        m_replan = false;
        // Plan counts and starts the remaining conversions again, and the run continues through
        // their JobDone calls.
        Plan(m_next);
        return;
    }
    // The run ends once every job is collected and no worker task is left; m_done keeps later
    // queued Collect calls from acting.
    if (m_next == m_jobs.size() && m_running == 0) {
        m_done = true;
        emit finished();
    }
}

bool DeletePhotos(TProjItem &project, const QString &idList, int count)
{
    // Previews are removed first, while positions are still those before any deletion. The result
    // is true when any deleted photo lay in the preview range, even if its preview file did not
    // exist.
    const std::vector<int> ids = readIds(idList, count);
    bool previewDeleted = false;
    for (const int id : ids) {
        const int position = indexOfId(project, id);
        if (position < 0 || position >= PreviewImageCount)
            continue;
        const QString preview = PreviewImagePath(position + 1);
        if (QFile::exists(preview))
            QFile::remove(preview);
        previewDeleted = true;
    }
    for (const int id : ids) {
        const int position = indexOfId(project, id);
        // An ID of no photo, or one already deleted, gives -1 and is skipped.
        if (position >= 0)
            project.Images()->Delete(position);
    }
    return previewDeleted;
}

void ReorderPhotos(TProjItem &project, const QString &idList)
{
    TImageObjList *images = project.Images();
    const std::vector<int> ids = readIds(idList, images->Count());
    // Each pass moves the wanted photo into place i, and places before i are already settled. For
    // [A,B,C] and the IDs C,A,B, C moves from 2 to 0 and the rest are then in place.
    for (int i = 0; i < images->Count(); ++i) {
        if (images->Items(i)->ID() == ids[size_t(i)])
            continue;
        const int from = indexOfId(project, ids[size_t(i)]);
        // An ID of no photo leaves that place as it is.
        if (from >= 0)
            images->Move(from, i);
    }
}

void RefillPreviewImages(const TProjItem &project)
{
    const int filled = std::min(project.Images()->Count(), PreviewImageCount);
    // Each missing preview k, counting up, takes the next photo from the back of the first
    // `filled` photos. With 12 filled and previews 3 and 7 missing, preview 3 comes from index 11
    // and preview 7 from index 10.
    int from = filled - 1;
    for (int k = 1; k <= filled; ++k) {
        const QString preview = PreviewImagePath(k);
        if (QFile::exists(preview))
            continue;
        const TImageObj *photo = project.Images()->Items(from--);
        // An edited photo's preview is made from its edited copy.
        WritePreviewImage(photo->ISEdit() ? photo->EditFile() : photo->SrcFile(), k);
    }
}

void RewritePreviewImages(const TProjItem &project, int from)
{
    const int filled = std::min(project.Images()->Count(), PreviewImageCount);
    // `from` is a 0-based position, and a negative one starts at 0; preview numbers are the
    // position plus 1.
    for (int k = std::max(0, from); k < filled; ++k) {
        const TImageObj *photo = project.Images()->Items(k);
        WritePreviewImage(photo->ISEdit() ? photo->EditFile() : photo->SrcFile(), k + 1);
    }
}

QList<TShownPhoto> ShownPhotos(const TProjItem &project)
{
    QList<TShownPhoto> photos;
    for (int i = 0; i < project.Images()->Count(); ++i) {
        const TImageObj *photo = project.Images()->Items(i);
        photos << shownPhoto(photo->ThumbFile(), photo->SrcFile(), photo->ID());
    }
    return photos;
}

QStringList MissingFiles(const TProjItem &project)
{
    QStringList missing;
    for (int i = 0; i < project.Images()->Count(); ++i) {
        // A negative size marks a file that cannot be found; photos are listed before audio files.
        if (GetFileSize64(project.Images()->Items(i)->SrcFile()) < 0)
            missing << project.Images()->Items(i)->SrcFile();
    }
    for (int i = 0; i < project.Audios()->Count(); ++i) {
        if (GetFileSize64(project.Audios()->Items(i)->FileName()) < 0)
            missing << project.Audios()->Items(i)->FileName();
    }
    return missing;
}

void RelocateFiles(TProjItem &project, const QHash<QString, QString> &located)
{
    for (int i = 0; i < project.Images()->Count(); ++i) {
        TImageObj *photo = project.Images()->Items(i);
        // Only a path that is still missing and was located is replaced.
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
    for (int i = 0; i < images->Count();) {
        if (QFile::exists(images->Items(i)->SrcFile())) {
            ++i;
            continue;
        }
        missing << images->Items(i)->SrcFile();
        // i stays put after a delete, since the next item moves into its place.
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
    // The warning text comes from the language table by its key.
    ShowMessage(parent, LangText(QStringLiteral("msg_thereis")), PromptIcon::Warning);
    return false;
}

bool CheckPhotoLimit(const TProjItem &project, QWidget *parent)
{
    if (project.Images()->Count() < MaxPhotos)
        return true;
    ShowMessage(parent, LangText(QStringLiteral("msg_max_photo")), PromptIcon::Warning);
    return false;
}
