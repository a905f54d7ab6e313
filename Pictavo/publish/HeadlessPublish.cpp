/*
 * Checks the command line, loads the project and runs one publish with progress on the terminal,
 * then optionally uploads the result. ParseRequest fills a Request. RunHeadlessPublish loads the
 * project, applies the request's overrides to the project's settings, and refuses an output path
 * that OutputProblem rejects. Only after that does it run the publisher with a signal handler
 * installed. Failures before the publish print one line to the standard error. The publish's
 * outcome picks the exit status, and only a successful web gallery publish goes on to
 * RunHeadlessUpload, whose status then becomes the result.
 */
#include "publish/HeadlessPublish.h"

#include "platform/ULanguage.h"
#include "photos/UWorkFiles.h"
#include "platform/AppError.h"
#include "platform/FileLocations.h"
#include "platform/RegularFile.h"
#include "platform/XmlFile.h"
#include "project/ProjectDefaults.h"
#include "templates/TemplateCatalog.h"
#include "project/UDataDef.h"
#include "platform/UPublicFunction.h"
#include "publish/CancelSignals.h"
#include "publish/ConsoleProgress.h"
#include "publish/HeadlessUpload.h"
#include "publish/OutputCheck.h"
#include "publish/PublishKindTraits.h"
#include "publish/Publisher.h"
#include "publish/SingleFileGallery.h"
#include "publish/SingleFileOutput.h"
#include "publish/UWriteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSize>

#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// These match TUploadExit's values, so the publish and the upload report the same statuses; a
// cancel returns 128 plus a signal number instead.
constexpr int ExitPublished = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// What the command line asked for. Kind's default of Movie is never relied on: ParseRequest
// demands --kind separately.
struct Request {
    QString Project;
    PublishKind Kind = PublishKind::Movie;
    QString Output;
    std::optional<QSize> Size;
    QString Upload; // where a web gallery goes after it is made
    // Turned on for this publish, beside the project's own choice.
    bool PhotoDetails = false;
    bool AllowDownload = false;
};

// Prints the problem and the usage text to the standard error and returns status 2, so a caller
// can write return PrintUsage(...).
int PrintUsage(const QString &problem)
{
    std::fprintf(stderr, "Pictavo: %s\nusage: Pictavo --publish PROJECT.vlpj --kind swf|exe|html|scr|web|single|email --output PATH [--size WxH] [--upload URL]\n"
                 "       [--photo-details] [--allow-download]\n",
                 problem.toLocal8Bit().constData());
    return ExitUsage;
}

// Parses the command line; an empty problem text means it was understood.
QString ParseRequest(const QStringList &arguments, Request &request)
{
    // Needed because Kind always holds a value, so its default could not show whether --kind was
    // given.
    bool haveKind = false;
    // Records every option seen, flags included, so a repeated option is refused instead of the
    // later one silently winning.
    QSet<QString> given;
    const QHash<QString, bool *> flags = {{QStringLiteral("--photo-details"), &request.PhotoDetails},
                                          {QStringLiteral("--allow-download"), &request.AllowDownload}};
    // Options normally come in pairs, so i steps by 2. For "--photo-details --kind web", the flag
    // at 0 decrements i to -1, and the loop step brings it to 1, where "--kind" is read with
    // "web".
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        const QString &option = arguments[i];
        if (bool *flag = flags.value(option)) {
            if (given.contains(option))
                return QStringLiteral("%1 is given more than once").arg(option);
            given.insert(option);
            *flag = true;
            --i; // a flag takes no value
            continue;
        }
        // A trailing option with no value after it is refused here, before the duplicate check.
        if (i + 1 >= arguments.size())
            return QStringLiteral("%1 needs a value").arg(option);
        if (given.contains(option))
            return QStringLiteral("%1 is given more than once").arg(option);
        given.insert(option);
        const QString &value = arguments[i + 1];
        if (option == QLatin1String("--publish")) {
            request.Project = value;
        } else if (option == QLatin1String("--kind")) {
            const std::optional<PublishKind> kind = KindOfCommandName(value);
            if (!kind)
                return QStringLiteral("unknown kind \"%1\"").arg(value);
            request.Kind = *kind;
            haveKind = true;
        } else if (option == QLatin1String("--output")) {
            request.Output = value;
        } else if (option == QLatin1String("--upload")) {
            if (const QString problem = UploadAddressProblem(value); !problem.isEmpty())
                return problem;
            request.Upload = value;
        } else if (option == QLatin1String("--size")) {
            // The pattern admits at most five digits per side, so toInt cannot overflow. "0x5" or
            // "20000x100" match the pattern but fail the range check, which reports them.
            static const QRegularExpression form(QStringLiteral("^([0-9]{1,5})x([0-9]{1,5})$"));
            const QRegularExpressionMatch match = form.match(value);
            const int width = match.captured(1).toInt(), height = match.captured(2).toInt();
            if (!match.hasMatch() || width < 1 || height < 1 || width > 10000 || height > 10000)
                return QStringLiteral("--size wants WIDTHxHEIGHT, each from 1 to 10000, not \"%1\"").arg(value);
            request.Size = QSize(width, height);
        } else {
            return QStringLiteral("unknown option \"%1\"").arg(option);
        }
    }
    // Checked after the loop, so these three options may come in any order.
    if (request.Project.isEmpty() || !haveKind || request.Output.isEmpty())
        return QStringLiteral("--publish, --kind and --output are needed");
    // Upload and the two gallery flags only make sense for a web gallery, so they are refused with
    // other kinds rather than ignored.
    if (!request.Upload.isEmpty() && request.Kind != PublishKind::WebGallery)
        return QStringLiteral("--upload sends a web gallery: it needs --kind web");
    if ((request.PhotoDetails || request.AllowDownload) && request.Kind != PublishKind::WebGallery)
        return QStringLiteral("--photo-details and --allow-download are for --kind web");
    return {};
}

// Ctrl+C, SIGTERM and SIGHUP ask the running publish to stop; a second one of the same kind ends
// the program the usual way.
TPublisher *CancelTarget = nullptr;
// The last signal received, read by CancelledStatus. sig_atomic_t and volatile let the handler set
// it.
volatile std::sig_atomic_t CancelSignal = 0;

// Runs as the signal handler: it records which signal arrived and asks the installed publisher, if
// any, to stop.
void RequestCancel(int signal)
{
    CancelSignal = signal;
    if (CancelTarget)
        CancelTarget->Cancel();
}

void InstallCancelHandler(TPublisher &publisher)
{
    CancelTarget = &publisher;
    InstallCancelSignals(RequestCancel);
}

void RemoveCancelHandler()
{
    // The handlers are restored before the target is cleared, so a late signal does not find
    // CancelTarget pointing at a publisher that is about to go out of scope.
    RestoreCancelSignals();
    CancelTarget = nullptr;
}

// The shell's status of a run ended by a signal: 128 and its number (130 for Ctrl+C).
int CancelledStatus()
{
    // SIGTERM (15) gives 143. A cancel with no signal recorded reports as Ctrl+C, 130.
    return 128 + (CancelSignal ? int(CancelSignal) : SIGINT);
}

// Why a project file read without error gave no photos: it is some other XML document, or a
// project without photos.
QString WithoutPhotos(const QString &path, const QString &rootName)
{
    // The file is loaded a second time only to read its root element's name for the message.
    pugi::xml_document document;
    LoadXmlFile(path, document);
    const QString root = QString::fromUtf8(document.document_element().name());
    if (root.compare(rootName, Qt::CaseInsensitive) != 0)
        return QStringLiteral("%1 is not a project file: its root element is <%2>, not <%3>").arg(path, root, rootName);
    return QStringLiteral("The project %1 has no photos to publish").arg(path);
}

// The e-mail of the movie `movie` (its one-file gallery beside it): the program folder's e-mail
// program is run on it and waited for. One too large for mail is not made; its files stay.
void MailWithoutWindow(const QString &movie)
{
    // Checked before the mailer runs. A too large mail raises, and the caller turns that into a
    // failed publish.
    const qint64 size = MailAttachmentsSize(movie);
    if (size > MailSizeLimit)
        throw AppError(QStringLiteral("the e-mail would be %1, more than most mail services accept (20 MB), so it was not made. "
                                      "%2 and %3 are written; publish a web gallery (--kind web) and share its address instead.")
                           .arg(ShownByteSize(size), movie, MailGalleryPath(movie)));
    const QString program = ProgramFile(QStringLiteral("Mailsend.exe"));
    QProcess mailer;
    mailer.setProcessChannelMode(QProcess::ForwardedChannels);
    mailer.start(program, {movie});
    // waitForFinished(-1) waits with no time limit. A crash, an abnormal end or a non-zero exit
    // code all count as failure.
    if (!mailer.waitForFinished(-1) || mailer.exitStatus() != QProcess::NormalExit || mailer.exitCode() != 0)
        throw AppError(program + QStringLiteral(" \"") + movie + QLatin1Char('"') + LangText(QStringLiteral("msg_run_is_failed")));
}

} // namespace

int RunHeadlessPublish(const QStringList &arguments)
{
    Request request;
    // The command line is checked before the language or the project is loaded, so usage errors
    // need neither.
    if (const QString problem = ParseRequest(arguments, request); !problem.isEmpty())
        return PrintUsage(problem);

    LoadProgramLanguage();
    TConsoleProgress console(stdout, isatty(fileno(stdout)) != 0);
    TProjItem project;
    ApplyStartupValues(project, StartTemplateRange());
    try {
        // The work files of this run go to a folder of its own, removed when it ends.
        StartRunFolder();
        // Missing files get their own error before LoadFromFile is tried.
        if (!PathExists(request.Project))
            RaiseFileNotFound(request.Project);
        project.LoadFromFile(request.Project);
        if (project.Images()->Count() == 0)
            throw AppError(WithoutPhotos(request.Project, project.RootName()));
        // Edited photos and the background's copy come back from the project's folder.
        for (const QString &warning : RestoreWorkFiles(project, request.Project))
            console.PublishWarning(warning);
    } catch (const AppError &error) {
        std::fprintf(stderr, "Pictavo: %s\n", error.message().toLocal8Bit().constData());
        return ExitFailed;
    }
    // The command-line overrides are applied after loading, so they take the place of the
    // project's saved settings for this run.
    if (request.Size) {
        project.Seting()->SetWidth(request.Size->width());
        project.Seting()->SetHeight(request.Size->height());
    }
    if (request.PhotoDetails)
        project.Seting()->SetPhotoDetails(true);
    if (request.AllowDownload)
        project.Seting()->SetAllowDownload(true);
    project.SetOutputKind(request.Kind);
    // Made absolute by its bytes: a relative name that is not UTF-8 keeps them.
    project.SetOutputPath(AbsolutePath(request.Output));
    // The target is checked only after the output kind and the absolute path are set on the
    // project. A refusal exits with the usage status 2, not 1.
    if (const QString problem = OutputProblem(project, request.Kind, project.OutputPath()); !problem.isEmpty()) {
        std::fprintf(stderr, "Pictavo: cannot publish to %s\n", problem.toLocal8Bit().constData());
        return ExitUsage;
    }

    int status = ExitPublished;
    TPublisher publisher(project);
    InstallCancelHandler(publisher);
    // The same publisher as behind the progress window, on this thread.
    PublishOutcome outcome = publisher.Run(console);
    // The e-mail step runs only after a successful publish. Its failure replaces the outcome, so
    // the status becomes 1 and its message is printed.
    if (outcome.Status == PublishStatus::Published && request.Kind == PublishKind::Email) {
        try {
            MailWithoutWindow(project.OutputPath());
        } catch (const AppError &error) {
            outcome = {PublishStatus::Failed, error.message()};
        }
    }
    console.Finish();
    switch (outcome.Status) {
    case PublishStatus::Published:
        std::printf("Published %s\n", project.OutputPath().toLocal8Bit().constData());
        if (request.Kind == PublishKind::SingleFile) {
            const qint64 size = QFileInfo(project.OutputPath()).size();
            std::printf("One-file gallery: %s (%lld bytes)\n", ShownByteSize(size).toLocal8Bit().constData(),
                        static_cast<long long>(size));
        }
        break;
    case PublishStatus::Cancelled:
        std::fprintf(stderr, "Pictavo: publishing cancelled; %s was not written.\n",
                     project.OutputPath().toLocal8Bit().constData());
        status = CancelledStatus();
        break;
    case PublishStatus::Failed:
        std::fprintf(stderr, "Pictavo: publishing failed: %s\n", outcome.Message.toLocal8Bit().constData());
        status = ExitFailed;
        break;
    }
    // The publish's signal handlers are removed before the upload, which installs its own through
    // TCancelOnSignal. The upload runs only when the publish returned 0.
    RemoveCancelHandler();
    if (status == ExitPublished && !request.Upload.isEmpty())
        status = RunHeadlessUpload(project.OutputPath(), request.Upload);
    return status;
}
