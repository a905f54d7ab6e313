/*
 * Uploads a made web gallery from the command line, either after a publish or through
 * RunUploadCommand's own argument parsing. RunHeadlessUpload parses the address and finds a WebDAV
 * password if a user is named. It then runs UploadGallery with a progress callback and a cancel
 * flag that the signal handlers set. The result chooses the message and exit status. A typed
 * password is stored, and the target is added to the recent list, only after a successful upload.
 */
#include "publish/HeadlessUpload.h"

#include "publish/CancelSignals.h"
#include "publish/RecentUploadTargets.h"
#include "publish/UploadTexts.h"
#include "upload/GalleryUpload.h"
#include "upload/UploadSecrets.h"

#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// Polled by UploadGallery through options.Cancel. Atomic because the signal handler writes it
// while the upload runs.
std::atomic<bool> CancelRequested{false};
volatile std::sig_atomic_t CancelSignal = 0;

void RequestCancel(int signal)
{
    CancelSignal = signal;
    CancelRequested = true;
}

// Ctrl+C, SIGTERM and SIGHUP stop the upload; a second one ends the program the usual way.
class TCancelOnSignal {
public:
    // Ties the handlers to a scope, so they are restored on every path out of UploadGallery,
    // exceptions included.
    TCancelOnSignal() { InstallCancelSignals(RequestCancel); }
    ~TCancelOnSignal() { RestoreCancelSignals(); }
};

void PrintError(const QString &text)
{
    std::fprintf(stderr, "Pictavo: %s\n", text.toLocal8Bit().constData());
}

// Reads a password from the terminal without showing it; nothing when there is no terminal.
std::optional<QString> AskPasswordOnTerminal(const TUploadTarget &target)
{
    // No terminal on the standard input means nothing can be typed, and no prompt is shown.
    if (!isatty(STDIN_FILENO))
        return std::nullopt;
    std::fprintf(stderr, "Password for %s at %s: ", target.User().toLocal8Bit().constData(),
                 target.Server().toLocal8Bit().constData());
    // Echo is turned off only for the fgets call, and the saved settings are put back before
    // anything else, so the terminal does not stay silent.
    termios saved {};
    tcgetattr(STDIN_FILENO, &saved);
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    char line[1024];
    const bool read = std::fgets(line, sizeof line, stdin) != nullptr;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::fputc('\n', stderr);
    if (!read)
        return std::nullopt;
    QString password = QString::fromLocal8Bit(line);
    // Drops the line end that fgets keeps, "\r\n" included. Other spaces stay part of the
    // password.
    while (password.endsWith(QLatin1Char('\n')) || password.endsWith(QLatin1Char('\r')))
        password.chop(1);
    return password;
}

// One line, redrawn in place on a terminal: bytes, files, speed and time left.
void ShowProgress(const TUploadProgress &progress, bool interactive)
{
    if (!interactive)
        return;
    // "\r" returns to the line's start, and "%-78s" pads with blanks, so a shorter line fully
    // covers a longer earlier one.
    QString line = QStringLiteral("\rUploading: ") + UploadAmountLine(progress);
    if (const QString speed = UploadSpeedLine(progress); !speed.isEmpty())
        line += QStringLiteral(", ") + speed;
    std::fprintf(stdout, "%-78s", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

} // namespace

// Parses only to collect the problem text, so the check and the upload use the same rules.
QString UploadAddressProblem(const QString &address)
{
    QString problem;
    ParseUploadTarget(address, problem);
    return problem;
}

int RunHeadlessUpload(const QString &folder, const QString &address)
{
    QString problem;
    const auto target = ParseUploadTarget(address, problem);
    if (!target) {
        PrintError(problem);
        return int(TUploadExit::Usage);
    }
    TUploadOptions options;
    bool passwordTyped = false;
    // Password order: environment variable, then the stored password, then the terminal. An empty
    // environment value still counts as set. SFTP and addresses without a user skip this block.
    if (target->Protocol == TUploadProtocol::WebDav && !target->User().isEmpty()) {
        if (qEnvironmentVariableIsSet("LUMIVUE_UPLOAD_PASSWORD"))
            options.Login.Password = qEnvironmentVariable("LUMIVUE_UPLOAD_PASSWORD");
        else if (const auto stored = StoredUploadPassword(*target))
            options.Login.Password = *stored;
        else if (const auto typed = AskPasswordOnTerminal(*target)) {
            options.Login.Password = *typed;
            passwordTyped = true;
        }
    }
    const bool interactive = isatty(fileno(stdout)) != 0;
    options.OnProgress = [interactive](const TUploadProgress &progress) { ShowProgress(progress, interactive); };
    // Reset on each call, so a cancel from an earlier run does not stop this one.
    CancelRequested = false;
    options.Cancel = &CancelRequested;

    TUploadResult result;
    {
        // The handlers are active only while UploadGallery runs, so a signal afterwards ends the
        // program the usual way.
        TCancelOnSignal cancelOnSignal;
        result = UploadGallery(QFileInfo(folder).absoluteFilePath(), *target, options);
    }
    if (interactive)
        std::fputc('\n', stdout);
    switch (result.Status) {
    case TUploadStatus::Uploaded:
        // A typed password is stored only after it has proved right. One taken from the
        // environment or the store is not written back.
        if (passwordTyped)
            StoreUploadPassword(*target, options.Login.Password);
        TRecentUploadTargets::Add(target->Text());
        std::printf("Uploaded %s to %s: %s\n", folder.toLocal8Bit().constData(), target->Text().toLocal8Bit().constData(),
                    UploadSummaryText(result).toLocal8Bit().constData());
        return int(TUploadExit::Uploaded);
    case TUploadStatus::Cancelled:
        PrintError(QStringLiteral("upload cancelled; the gallery at %1 is as it was (what was sent is kept there "
                                  "for the next upload)").arg(target->Text()));
        return 128 + (CancelSignal ? int(CancelSignal) : SIGINT);
    case TUploadStatus::Failed:
        break;
    }
    // The hint is added only when the password came from the store or was never found, since those
    // are the cases it can help.
    if (result.FailureKind == TRemoteFailureKind::Login && target->Protocol == TUploadProtocol::WebDav
        && !qEnvironmentVariableIsSet("LUMIVUE_UPLOAD_PASSWORD") && !passwordTyped)
        result.Message += QStringLiteral(". Set LUMIVUE_UPLOAD_PASSWORD or run on a terminal to type the password");
    PrintError(QStringLiteral("upload failed: %1").arg(result.Message));
    return int(TUploadExit::Failed);
}

int RunUploadCommand(const QStringList &arguments)
{
    QString address, folder;
    for (qsizetype i = 0; i < arguments.size(); i += 2) {
        const QString &option = arguments[i];
        QString *value = option == QLatin1String("--upload") ? &address : option == QLatin1String("--output") ? &folder : nullptr;
        QString problem;
        if (!value)
            problem = QStringLiteral("unknown option \"%1\"").arg(option);
        else if (i + 1 >= arguments.size())
            problem = QStringLiteral("%1 needs a value").arg(option);
        else if (!value->isEmpty())
            problem = QStringLiteral("%1 is given more than once").arg(option);
        // The assignment runs only when there is no problem, so a null value pointer is never
        // dereferenced. An empty value is refused, which also keeps the duplicate check above
        // reliable.
        if (!problem.isEmpty() || (*value = arguments[i + 1]).isEmpty()) {
            std::fprintf(stderr, "Pictavo: %s\nusage: Pictavo --upload URL --output WEB-GALLERY-FOLDER\n",
                         (problem.isEmpty() ? QStringLiteral("%1 needs a value").arg(option) : problem).toLocal8Bit().constData());
            return int(TUploadExit::Usage);
        }
    }
    if (folder.isEmpty()) {
        std::fprintf(stderr, "Pictavo: --output names the web gallery folder to upload\n"
                             "usage: Pictavo --upload URL --output WEB-GALLERY-FOLDER\n");
        return int(TUploadExit::Usage);
    }
    return RunHeadlessUpload(folder, address);
}
