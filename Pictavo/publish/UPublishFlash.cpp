#include "publish/UPublishFlash.h"

#include "platform/AppError.h"
#include "platform/FileLocations.h"
#include "platform/RegularFile.h"
#include "project/UDataDef.h"
#include "platform/UPublicFunction.h"
#include "publish/PhotoEncoder.h"
#include "publish/ProgressReceiver.h"
#include "publish/PublishKindTraits.h"
#include "publish/SWFStreamReader.h"
#include "publish/StreamIO.h"
#include "publish/UMixMusic.h"
#include "templates/TemplateCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QThread>

#include <algorithm>

#include <cmath>

namespace {

const QString BaseMovie = QStringLiteral("Res/BaseFlash.swf");
const QString TemplatePack = QStringLiteral("libavcodec-52.dll");
const QString PlayerMovie = QStringLiteral("libavformat-52.dll");
// The work files of a publish, in the publish folder.
const QString DataPack = QStringLiteral("TempData.dat");
const QString SizedPlayer = QStringLiteral("FlashOutput.swf");
const QString ProjectXml = QStringLiteral("TemplateXML.xml");

// The size the publish dialog allows; larger stages do not fit the movie header's fields anyway.
constexpr int MaxMovieSide = 10000;

int RoundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

// The most pixels of a photo that cannot be re-encoded and would be packed as it is: what the
// image library decodes whole for a smaller copy (256 MiB of 32-bit pixels). Beyond it the
// library decodes only JPEG and PNG, at a reduced size, and any viewer would need as much.
constexpr qint64 MaxPhotoPixels = qint64(64) << 20;

bool PhotoTooLarge(QSize size)
{
    return qint64(size.width()) * size.height() > MaxPhotoPixels;
}

// The size a picture file declares in its header; invalid when it cannot be read.
QSize DeclaredPictureSize(const QString &path)
{
    QFile file(path);
    if (!OpenRegularFile(file))
        return {};
    return QImageReader(&file).size();
}

} // namespace

QString PackagedMoviePath()
{
    return WorkFolder() + QStringLiteral("TempFlash.swf");
}

TPublishFlash::TPublishFlash(TProjItem &project, TProgressReceiver &progressWindow)
    : AppFolder(ProgramFolder()), Project(project), ProgressWindow(progressWindow)
{
    MakeWorkFolder(PublishFolder());
    Pack = std::make_unique<TWriteFile>(ProgramFile(BaseMovie), PublishFolder() + DataPack);
}

TPublishFlash::~TPublishFlash() = default;

QSize TPublishFlash::ImageBox(int width, int height)
{
    int w = std::min(width, 1600);
    int h = std::min(height, 1200);
    if (4 * h > 3 * w)
        h = RoundHalfEven(w * 0.75);
    else
        w = RoundHalfEven(h * 4.0 / 3.0);
    return {w, h};
}

QString TPublishFlash::OutputMoviePath() const
{
    if (!KindTraits(Project.OutputKind()).MovieAtOutput)
        return PackagedMoviePath();
    if (Project.OutputPath().isEmpty())
        throw AppError(QStringLiteral("No output file was chosen"));
    return Project.OutputPath();
}

void TPublishFlash::CheckCancel() const
{
    if (Project.CancelRequested())
        throw AppError(QStringLiteral("Cancel"));
}

void TPublishFlash::SendProgress(int done, int count)
{
    ProgressWindow.PublishProgress(RoundHalfEven(done * 100.0 / count), 0);
}

QString TPublishFlash::MakeOutputImage(const QString &source, const QString &encoded)
{
    if (encoded.isEmpty())
        return source;
    const QString folder = WorkFolder();
    MakeWorkFolder(folder);
    QString candidate = folder + PortableFileName(QFileInfo(source).completeBaseName()) + QStringLiteral("_OutPut.jpeg");
    const QString name = QFileInfo(candidate).fileName();
    candidate = UniqueFileName(candidate, name.left(name.indexOf(QLatin1Char('.'))), QStringLiteral(".jpeg"));
    if (!QFile::rename(encoded, candidate))
        throw AppError(QStringLiteral("Cannot write %1").arg(candidate));
    return candidate;
}

void TPublishFlash::PrepareImages()
{
    ProgressWindow.PublishProgress(0, PublishStagePhotos);
    TSeting &seting = *Project.Seting();
    if (seting.Width() < 1 || seting.Height() < 1 || seting.Width() > MaxMovieSide || seting.Height() > MaxMovieSide)
        throw AppError(QStringLiteral("The movie size %1 x %2 is not between 1 and %3 pixels")
                           .arg(seting.Width()).arg(seting.Height()).arg(MaxMovieSide));
    const QSize box = ImageBox(seting.Width(), seting.Height());
    const int quality = PublishedPhotoQuality(seting.ImgQuality());
    const bool changed =
        box != QSize(seting.ImgWidth(), seting.ImgHeight()) || quality != seting.PreparedQuality();

    // Which photos need a new image is settled before anything is written, so an image written
    // now can never pass for another photo's image of an earlier publish.
    TImageObjList &images = *Project.Images();
    const int count = images.Count();
    const QString folder = WorkFolder();
    MakeWorkFolder(folder);
    std::vector<int> jobOf(count, -1);
    std::vector<TPhotoEncoder::Job> jobs;
    for (int i = 0; i < count; ++i) {
        const TImageObj &photo = *images.Items(i);
        // An image of another run (another work folder) is never taken: that run may change it.
        const bool ours = QFileInfo(photo.OutFile()).absolutePath() + QLatin1Char('/') == folder;
        if (changed || !ours || !QFileInfo::exists(photo.OutFile())) {
            const QString source = photo.ISEdit() ? photo.EditFile() : photo.SrcFile();
            // A photo that cannot be read at all cannot be packed either: one warning says so.
            QFile file(source);
            if (QString why; !OpenRegularFile(file, &why)) {
                ProgressWindow.PublishWarning(QStringLiteral("The photo %1 cannot be read (%2); it is left out.").arg(source, why));
                LeftOut.push_back(i);
                continue;
            }
            jobOf[i] = static_cast<int>(jobs.size());
            const QString encoding = QStringLiteral(".encoding-%1-%2.jpeg").arg(QCoreApplication::applicationPid()).arg(i);
            jobs.push_back({source, folder + encoding, box, quality});
        }
    }
    const int threads = ImageThreads > 0 ? ImageThreads : QThread::idealThreadCount();
    TPhotoEncoder encoder(jobs, threads, [this] { return Project.CancelRequested(); });

    // The photos and the box are changed only once every image is made: a stage that stops
    // half-way leaves the project describing the images of the last finished one, and takes the
    // images it made with it.
    struct Unfinished {
        QStringList Made;
        ~Unfinished()
        {
            for (const QString &file : Made)
                QFile::remove(file);
        }
    } unfinished;
    std::vector<QString> outFiles(count);
    // Results are taken in list order: names are claimed as one photo after the other would.
    for (int i = 0; i < count; ++i) {
        CheckCancel();
        if (jobOf[i] >= 0) {
            const TPhotoEncoder::Job &job = jobs[static_cast<size_t>(jobOf[i])];
            const TPhotoEncoder::Result result = encoder.Take(static_cast<size_t>(jobOf[i]));
            if (result == TPhotoEncoder::Result::NotRun) {
                CheckCancel();
                throw AppError(QStringLiteral("The photo %1 was not prepared").arg(job.Source));
            }
            const bool written = result == TPhotoEncoder::Result::Written;
            if (written) {
                outFiles[i] = MakeOutputImage(job.Source, job.Target);
                unfinished.Made << outFiles[i];
            } else if (const QSize size = DeclaredPictureSize(job.Source); PhotoTooLarge(size)) {
                // Packed as it is, it would take any viewer's memory.
                ProgressWindow.PublishWarning(QStringLiteral("The photo %1 is %2 × %3 pixels, more than a gallery can show; it is left out.")
                                                  .arg(job.Source).arg(size.width()).arg(size.height()));
                LeftOut.push_back(i);
            } else {
                ProgressWindow.PublishWarning(QStringLiteral("The photo %1 could not be re-encoded; it is packed as it is.").arg(job.Source));
                outFiles[i] = MakeOutputImage(job.Source, QString());
            }
        }
        SendProgress(i + 1, count);
    }
    // In list order, as the movie's document drops them from the end.
    std::sort(LeftOut.begin(), LeftOut.end());
    for (int i = 0; i < count; ++i) {
        if (jobOf[i] >= 0)
            images.Items(i)->SetOutFile(outFiles[i]);
    }
    seting.SetImgWidth(box.width());
    seting.SetImgHeight(box.height());
    seting.SetPreparedQuality(quality);
    unfinished.Made.clear();
}

void TPublishFlash::PackTemplate()
{
    CheckCancel();
    TTemplate &templ = *Project.Template();
    const QString packPath = ProgramFile(TemplatePack);
    QFile pack(packPath);
    if (!QFileInfo(packPath).isFile())
        RaiseFileNotFound(packPath);
    if (!pack.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot open %1: %2").arg(packPath, pack.errorString()));
    // The block must be where the catalogue says, or the gallery would carry a broken movie.
    const qint64 offset = templ.SelectOffset();
    const qint64 size = templ.SelectSize();
    // A project names its template's place; one that names none took the catalogue's first entry,
    // which a damaged catalogue does not give.
    if (size == 0)
        throw AppError(QStringLiteral("No template is chosen: the project names none, and the template catalogue %1 "
                                      "is missing or damaged")
                           .arg(TemplateCatalogPath()));
    QByteArray prefix;
    if (pack.seek(offset))
        prefix = pack.read(4);
    if (prefix.size() != 4 || GetUInt32BE(prefix.constData()) != size || offset + 4 + size > pack.size())
        throw AppError(QStringLiteral("The template pack %1 holds no template of %2 bytes at offset %3")
                           .arg(packPath).arg(size).arg(offset));
    const TBlockPlace place = Pack->AppendRange(pack, size + 4, offset);
    templ.SetMD5O(place.Offset);
    templ.SetCRTS(templ.SelectSize());

    if (templ.UseBgImage() && IsRegularFile(templ.ThumbImg())) {
        const TBlockPlace picture = Pack->AppendFile(templ.ThumbImg());
        templ.SetImgOffset(picture.Offset);
        templ.SetImgSize(picture.Length);
    } else if (templ.UseBgImage() && !templ.ThumbImg().isEmpty()) {
        ProgressWindow.PublishWarning(
            QStringLiteral("The background picture %1 is not a file that can be read; the gallery goes without it.")
                .arg(templ.ThumbImg()));
    }
}

void TPublishFlash::PackPhotos()
{
    ProgressWindow.PublishProgress(0, PublishStagePack);
    TImageObjList &images = *Project.Images();
    const int count = images.Count();
    if (int(LeftOut.size()) == count)
        throw AppError(QStringLiteral("No photo of the project can be shown"));
    for (int i = 0; i < count; ++i) {
        CheckCancel();
        if (std::find(LeftOut.begin(), LeftOut.end(), i) != LeftOut.end())
            continue;
        TImageObj &photo = *images.Items(i);
        const TBlockPlace place = Pack->AppendFile(photo.OutFile());
        photo.SetMD5O(place.Offset);
        photo.SetCRTS(place.Length);
        SendProgress(i + 1, count);
    }
}

void TPublishFlash::PackMusic()
{
    TSeting &seting = *Project.Seting();
    const QString music = MixedMusicPath();
    if (Project.Audios()->Count() == 0 || !QFileInfo(music).isFile()) {
        seting.SetUseMusic(false);
        return;
    }
    seting.SetUseMusic(true);
    const TBlockPlace place = Pack->AppendFile(music);
    seting.SetMD5O(place.Offset);
    seting.SetCRTS(place.Length);
}

void TPublishFlash::WriteMovieXml(const QString &path) const
{
    // Only the document is written: the project keeps its own file name and its unsaved changes.
    if (LeftOut.empty()) {
        Project.WriteXMLFile(path);
        return;
    }
    TProjItem shown;
    shown.Assign(&Project);
    for (auto index = LeftOut.rbegin(); index != LeftOut.rend(); ++index)
        shown.Images()->Delete(*index);
    shown.WriteXMLFile(path);
}

void TPublishFlash::Publish()
{
    PackTemplate();
    PackPhotos();
    PackMusic();
    Pack->Commit();
    Pack.reset();

    const QString sized = PublishFolder() + SizedPlayer;
    QFile::remove(sized);
    ResizeMovie(ProgramFile(PlayerMovie), sized, Project.Seting()->Width(), Project.Seting()->Height(), ProgressWindow);

    const QString xml = PublishFolder() + ProjectXml;
    WriteMovieXml(xml);

    TWriteFile output(sized, OutputMoviePath());
    output.AppendMarker();
    output.AppendFile(xml);
    output.AppendFile(PublishFolder() + DataPack);
    output.Commit([this] { return Project.CancelRequested(); });
}
