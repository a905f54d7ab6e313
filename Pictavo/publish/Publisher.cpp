/*
 * Runs one publish on a private copy of the project. The constructor copies the project and
 * remembers each photo's output file; Run then calls the stages in order and, on success, copies
 * the photos' outputs and the blocks' places from the copy into Handed. A failure or cancel
 * instead deletes the photo copies this run made, judged against the remembered names.
 * ApplyPublishResults later writes Handed into the original project on that project's thread.
 */
#include "publish/Publisher.h"

#include "platform/AppError.h"
#include "platform/FileLocations.h"
#include "publish/AttachedGallery.h"
#include "publish/PublishKindTraits.h"
#include "publish/SingleFileOutput.h"
#include "publish/UMixMusic.h"
#include "publish/UOutputFiles.h"
#include "publish/UPublishFlash.h"
#include "publish/WebGalleryOutput.h"

#include <QFile>

TPublisher::TPublisher(const TProjItem &project) : Kind(project.OutputKind()), Output(project.OutputPath())
{
    Copy.Assign(&project);
    // Not stored, so not copied with the rest: the quality the photos' copies were made at, which
    // spares re-encoding them when it has not changed.
    Copy.Seting()->SetPreparedQuality(project.Seting()->PreparedQuality());
    // Kept by index so that RemoveMadePhotos can tell a copy this run made from one the project
    // already had.
    for (int i = 0; i < project.Images()->Count(); ++i)
        OutFilesBefore.push_back(project.Images()->Items(i)->OutFile());
}

PublishOutcome TPublisher::Run(TProgressReceiver &progress)
{
    PublishOutcome outcome;
    try {
        // The movie needs the mixed music and packaging needs the movie; results are collected
        // only after all three succeed, so a failure hands back nothing partial.
        MixMusic(progress);
        MakeMovie(progress);
        Package();
        CollectResults();
        outcome.Status = PublishStatus::Published;
        return outcome;
    } catch (const AppError &error) {
        outcome.Message = error.message();
    } catch (const std::exception &error) {
        outcome.Message = QString::fromLocal8Bit(error.what());
    }
    // Every stage stops at a cancel request by raising; whatever it raised then, the user asked
    // for the stop.
    if (Copy.CancelRequested())
        outcome = {PublishStatus::Cancelled, QString()};
    // Reached on failure and cancel alike; a published run returned above and keeps its copies.
    RemoveMadePhotos();
    return outcome;
}

void TPublisher::MixMusic(TProgressReceiver &progress)
{
    // A false return from mixing is a cancel, raised as the same "Cancel" error the other stages
    // raise.
    if (!MixProjectMusic(Copy, progress))
        throw AppError(QStringLiteral("Cancel"));
}

void TPublisher::MakeMovie(TProgressReceiver &progress)
{
    TPublishFlash engine(Copy, progress);
    engine.PrepareImages();
    engine.Publish();
    // The galleries are made from the movie within stage 3.
    switch (KindTraits(Kind).Gallery) {
    case MadeGallery::OneFileAtOutput:
        WriteProjectSingleFile(Copy, PackagedMoviePath(), Output, progress);
        break;
    case MadeGallery::OneFileBesideMovie:
        WriteProjectSingleFile(Copy, Output, MailGalleryPath(Output), progress);
        break;
    case MadeGallery::WebGalleryAtOutput:
        WriteProjectWebGallery(Copy, PackagedMoviePath(), Output, progress);
        break;
    case MadeGallery::PreviewWebGallery:
        WriteProjectWebGallery(Copy, PackagedMoviePath(), PreviewGalleryFolder(), progress);
        break;
    case MadeGallery::None:
        break;
    }
}

void TPublisher::Package()
{
    const QString movie = PackagedMoviePath();
    const TCancelCheck cancelled = [this] { return Copy.CancelRequested(); };
    // Builds the attached gallery only when a packager is handed it, for the program and the
    // screen saver; it captures movie and cancelled by reference, which stay alive while Package
    // runs.
    const auto gallery = [&](TAttachedHost host) {
        return AttachedGallery(movie, AttachedGalleryTitle(Copy, Output), host, cancelled);
    };
    switch (KindTraits(Kind).Package) {
    case Packaging::Program:
        MakeProgram(movie, Output, ProgramFile(QStringLiteral("Slideplay.exe")), gallery(TAttachedHost::Program),
                    cancelled);
        break;
    case Packaging::WebPage:
        MakeWebPage(movie, Output, Copy.Seting()->Width(), Copy.Seting()->Height(), cancelled);
        break;
    case Packaging::ScreenSaver: {
        const QString host = ProgramFile(QStringLiteral("Saverhost.exe"));
        // A false return is reported as a missing host program.
        if (!MakeScreenSaver(movie, Output, host, gallery(TAttachedHost::ScreenSaver), cancelled))
            RaiseFileNotFound(host);
        break;
    }
    case Packaging::None:
        break;
    }
}

void TPublisher::CollectResults()
{
    const TImageObjList &images = *Copy.Images();
    // Photos are collected in list order, which ApplyPublishResults pairs with the project's
    // photos by index.
    for (int i = 0; i < images.Count(); ++i) {
        const TImageObj &photo = *images.Items(i);
        Handed.Photos.push_back({photo.OutFile(), photo.MD5O(), photo.CRTS()});
    }
    const TTemplate &templ = *Copy.Template();
    Handed.TemplateOffset = templ.MD5O();
    Handed.TemplateLength = templ.CRTS();
    Handed.BackgroundOffset = templ.ImgOffset();
    Handed.BackgroundLength = templ.ImgSize();
    const TSeting &seting = *Copy.Seting();
    Handed.ImageWidth = seting.ImgWidth();
    Handed.ImageHeight = seting.ImgHeight();
    Handed.PreparedQuality = seting.PreparedQuality();
    Handed.UseMusic = seting.UseMusic();
    Handed.MusicOffset = seting.MD5O();
    Handed.MusicLength = seting.CRTS();
}

void TPublisher::RemoveMadePhotos() const
{
    // A photo that could not be re-encoded is packed from its own file, which is not ours.
    const TImageObjList &images = *Copy.Images();
    // Bounded by both lengths, so indexing stays inside the remembered list even when the copy's
    // list holds more photos.
    for (int i = 0; i < images.Count() && size_t(i) < OutFilesBefore.size(); ++i) {
        const TImageObj &photo = *images.Items(i);
        const QString &made = photo.OutFile();
        // For example, a photo whose output was empty before the run and now names a new copy is
        // deleted, while one packed from its own source or edited file is kept.
        if (!made.isEmpty() && made != OutFilesBefore[size_t(i)] && made != photo.SrcFile() && made != photo.EditFile())
            QFile::remove(made);
    }
}

bool ApplyPublishResults(TProjItem &project, const TPublishResults &results)
{
    TImageObjList &images = *project.Images();
    // Checked before any write, so a mismatch leaves the project exactly as it was.
    if (size_t(images.Count()) != results.Photos.size())
        return false;
    for (int i = 0; i < images.Count(); ++i) {
        TImageObj &photo = *images.Items(i);
        const TPublishResults::Photo &published = results.Photos[size_t(i)];
        photo.SetOutFile(published.OutFile);
        photo.SetMD5O(published.Offset);
        photo.SetCRTS(published.Length);
    }
    TTemplate &templ = *project.Template();
    templ.SetMD5O(results.TemplateOffset);
    templ.SetCRTS(results.TemplateLength);
    templ.SetImgOffset(results.BackgroundOffset);
    templ.SetImgSize(results.BackgroundLength);
    TSeting &seting = *project.Seting();
    seting.SetImgWidth(results.ImageWidth);
    seting.SetImgHeight(results.ImageHeight);
    seting.SetPreparedQuality(results.PreparedQuality);
    seting.SetUseMusic(results.UseMusic);
    seting.SetMD5O(results.MusicOffset);
    seting.SetCRTS(results.MusicLength);
    return true;
}
