/*
 * Drives one upload of a gallery folder over a TRemoteFolder. TUploadRun compares the local
 * manifest with the target's and sends each changed file into the staging folder under a name
 * derived from its name and checksum, skipping those already staged. It then moves them all into
 * place, removes files only the old manifest listed, and puts the new manifest last. Every remote
 * call goes through Retried, which repeats Transient failures with a doubling delay and checks for
 * a cancel before each attempt; a cancel counts only until Committing is set. Failures travel as
 * TRemoteFailure exceptions, which Run turns into the result's status and message.
 */
#include "upload/GalleryUpload.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <QThread>

const char *const UploadStagingFolder = ".lumivue-upload";

namespace {

const QString ManifestName = QStringLiteral(".lumivue-gallery");

[[noreturn]] void Fail(const QString &message)
{
    throw TRemoteFailure{TRemoteFailureKind::Other, message};
}

TGalleryManifest ReadLocalManifest(const QString &folder)
{
    QFile file(folder + QLatin1Char('/') + ManifestName);
    if (!file.exists())
        Fail(QStringLiteral("%1 is not a web gallery: it has no %2 listing its files").arg(folder, ManifestName));
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
    QString problem;
    const auto manifest = ParseGalleryManifest(file.readAll(), problem);
    if (!manifest)
        Fail(QStringLiteral("%1 is damaged: %2").arg(file.fileName(), problem));
    // A file changed after the gallery was made would go up under a checksum it does not have.
    for (const auto &[name, entry] : *manifest)
        if (QFileInfo(folder + QLatin1Char('/') + name).size() != entry.Size)
            Fail(QStringLiteral("The web gallery %1 changed after it was made (%2 is missing or of another size); "
                                "publish it again before uploading")
                     .arg(folder, name));
    return *manifest;
}

// The name a file waits under in the staging folder: the same only for the same name and content.
QString StagedName(const QString &name, const TManifestEntry &entry)
{
    // Hashing name, newline and checksum together and keeping 40 hex digits gives a flat name
    // without folders; a file renamed or changed gets another name, so an old staged copy is not
    // taken for it.
    return QString::fromLatin1(QCryptographicHash::hash(name.toUtf8() + '\n' + entry.Sha256, QCryptographicHash::Sha256)
                                   .toHex()
                                   .left(40));
}

class TUploadRun {
public:
    TUploadRun(QString folder, TRemoteFolder &remote, const TUploadOptions &options)
        : Folder(std::move(folder)), Remote(remote), Options(options) {}

    TUploadResult Run()
    {
        try {
            Upload();
            Result.Status = TUploadStatus::Uploaded;
        } catch (const TRemoteFailure &failure) {
            // A cancel from CheckCancel or from the Put callback reports Cancelled; every other
            // kind, a Transient one after the last attempt included, reports Failed.
            Result.Status = failure.Kind == TRemoteFailureKind::Cancelled ? TUploadStatus::Cancelled : TUploadStatus::Failed;
            Result.FailureKind = failure.Kind;
            Result.Message = failure.Message;
        }
        return Result;
    }

private:
    void Upload()
    {
        const TGalleryManifest local = ReadLocalManifest(Folder);
        const TGalleryManifest remote = RemoteManifest();
        std::vector<QString> changed;
        for (const auto &[name, entry] : local) {
            const auto there = remote.find(name);
            // A file counts as changed when the target's manifest lacks it or records another
            // checksum or size; with no manifest on the target every file is changed.
            if (there == remote.end() || !(there->second == entry))
                changed.push_back(name);
        }
        const QString staging = QString::fromLatin1(UploadStagingFolder);
        const QStringList stagedList = Retried([&] { return Remote.List(staging); });
        const QSet<QString> staged(stagedList.begin(), stagedList.end());

        std::vector<QString> toSend;
        for (const QString &name : changed) {
            if (staged.contains(StagedName(name, local.at(name))))
                Result.Resumed << name;
            else {
                toSend.push_back(name);
                // Only files still to send count towards BytesTotal, so the progress of a resumed
                // run measures just this run's transfers.
                Progress.BytesTotal += local.at(name).Size;
            }
        }
        Progress.FilesTotal = int(toSend.size());
        Clock.start();
        // The folder is made only when something is to be sent; when every changed file is staged
        // already, the earlier run left the folder in place.
        if (!toSend.empty())
            Retried([&] { Remote.MakeFolder(staging); return 0; });
        for (const QString &name : toSend) {
            Send(Folder + QLatin1Char('/') + name, staging + QLatin1Char('/') + StagedName(name, local.at(name)), name);
            Result.Sent << name;
            ++Progress.FilesSent;
        }
        // The last check before the commit; once Committing is set below, a cancel is no longer
        // seen.
        CheckCancel();

        // From here on the earlier gallery is replaced; this takes moments and is not cancelled,
        // so that the gallery and its manifest on the server always agree.
        Committing = true;
        std::vector<std::pair<QString, QString>> moves;
        for (const QString &name : changed)
            moves.emplace_back(staging + QLatin1Char('/') + StagedName(name, local.at(name)), name);
        // The moves cover resumed files as well as those just sent, since both wait in the staging
        // folder.
        Retried([&] { Remote.MoveAll(moves); return 0; });
        // Only names the old manifest listed are removed; files the target holds outside both
        // manifests stay.
        for (const auto &[name, entry] : remote)
            if (!local.count(name)) {
                Retried([&] { Remote.Remove(name); return 0; });
                Result.Removed << name;
            }
        // The manifest is put after all moves and removals, so until then the target's manifest
        // still describes the previous gallery.
        PutManifest(staging);
        Retried([&] { Remote.RemoveEmptyFolder(staging); return 0; });
    }

    TGalleryManifest RemoteManifest()
    {
        // No manifest on the target is taken as an empty gallery: every local file is sent and
        // nothing is removed.
        const auto text = Retried([&] { return Remote.Read(ManifestName); });
        if (!text)
            return {};
        QString problem;
        const auto manifest = ParseGalleryManifest(*text, problem);
        if (!manifest)
            Fail(QStringLiteral("The target holds a %1 that is not a gallery's list of files (%2); nothing was sent")
                     .arg(ManifestName, problem));
        return *manifest;
    }

    void PutManifest(const QString &staging)
    {
        const QString path = Folder + QLatin1Char('/') + ManifestName;
        // The fixed name "manifest" is not a 40-hex-digit staged name, so it is never counted as a
        // resumed gallery file.
        const QString staged = staging + QStringLiteral("/manifest");
        Send(path, staged, ManifestName);
        Retried([&] { Remote.MoveAll({{staged, ManifestName}}); return 0; });
    }

    // Sends one file as `staged`; the remote folder writes it beside that name until it is
    // complete, so a name in the staging folder always holds a complete file.
    void Send(const QString &localPath, const QString &staged, const QString &name)
    {
        Progress.File = name;
        const qint64 before = Progress.BytesSent;
        const qint64 size = QFileInfo(localPath).size();
        Retried([&] {
            Remote.Put(localPath, staged, [&](qint64 sent) {
                // The reported count adds this file's bytes to those of the files before it, so
                // BytesSent grows across files; returning false stops the transfer.
                Report(before + sent);
                return !Cancelled();
            });
            return 0;
        });
        // Sets the count to exactly the file's size, whatever the callback last reported.
        Report(before + size);
        Result.BytesSent += size;
    }

    void Report(qint64 sent)
    {
        Progress.BytesSent = sent;
        const double seconds = Clock.elapsed() / 1000.0;
        // Speed stays 0 for the first half second; e.g. 30 000 000 bytes after 12 s give 2 500 000
        // B/s, and with 80 000 000 in total, 20 s left.
        Progress.BytesPerSecond = seconds > 0.5 ? double(sent) / seconds : 0;
        Progress.SecondsLeft = Progress.BytesPerSecond > 0
            ? double(std::max<qint64>(0, Progress.BytesTotal - sent)) / Progress.BytesPerSecond : -1;
        if (Options.OnProgress)
            Options.OnProgress(Progress);
    }

    // Once Committing is set nothing counts as cancelled, so neither the check in Retried nor the
    // Put callback can stop the commit.
    bool Cancelled() const { return !Committing && Options.Cancel && Options.Cancel->load(); }

    void CheckCancel() const
    {
        if (Cancelled())
            throw TRemoteFailure{TRemoteFailureKind::Cancelled, QStringLiteral("Cancelled")};
    }

    // Runs `request` again when the connection dropped, waiting longer each time.
    template <typename Request>
    auto Retried(Request request) -> decltype(request())
    {
        // With the defaults of 4 attempts and 2000 ms, the waits are 2, 4 and 8 seconds, and a
        // fourth Transient failure is thrown with "(tried 4 times)".
        int delay = Options.RetryDelayMs;
        for (int attempt = 1;; ++attempt) {
            CheckCancel();
            try {
                return request();
            } catch (const TRemoteFailure &failure) {
                if (failure.Kind != TRemoteFailureKind::Transient)
                    throw;
                if (attempt >= Options.Attempts)
                    throw TRemoteFailure{TRemoteFailureKind::Transient,
                                         QStringLiteral("%1 (tried %2 times)").arg(failure.Message).arg(attempt)};
                QThread::msleep(ulong(delay));
                delay *= 2;
            }
        }
    }

    QString Folder;
    TRemoteFolder &Remote;
    const TUploadOptions &Options;
    TUploadProgress Progress;
    TUploadResult Result;
    QElapsedTimer Clock;
    bool Committing = false;
};

} // namespace

TUploadResult UploadGalleryTo(const QString &galleryFolder, TRemoteFolder &remote, const TUploadOptions &options)
{
    return TUploadRun(galleryFolder, remote, options).Run();
}

// A failure to open the target, e.g. an unknown host or a refused login, becomes a Failed result
// with its kind and message.
TUploadResult UploadGallery(const QString &galleryFolder, const TUploadTarget &target, const TUploadOptions &options)
{
    try {
        const auto remote = OpenRemoteFolder(target, options.Login);
        return UploadGalleryTo(galleryFolder, *remote, options);
    } catch (const TRemoteFailure &failure) {
        TUploadResult result;
        result.FailureKind = failure.Kind;
        result.Message = failure.Message;
        return result;
    }
}
