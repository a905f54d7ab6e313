#pragma once
// A web gallery's upload on a thread of its own, for the window: the worker is moved to a
// QThread, reports progress and its result as queued signals and stops at Cancel(), which any
// thread may call. The one question the transfer may ask on its way (an unknown server's host
// key) is put to the window's thread, and the worker waits for the answer.

#include "upload/GalleryUpload.h"

#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <functional>

class QThread;

class TUploadWorker final : public QObject {
    Q_OBJECT
public:
    // Asked on the thread of the ask context; true accepts the key.
    using THostKeyAsker = std::function<bool(const QString &server, const QString &keyType, const QString &fingerprint)>;

    // `askContext` lives on the window's thread, which asks the question, and outlives the
    // worker's thread. Without it, or after Cancel, an unknown host is refused.
    TUploadWorker(QString galleryFolder, TUploadTarget target, QString password, QObject *askContext,
                  THostKeyAsker askHostKey);

    // Stops the upload at its next check: the earlier gallery on the server stays as it was.
    void Cancel() { CancelRequested = true; }

    // The quiet time between two progress reports; file changes are always reported.
    static constexpr int ProgressIntervalMs = 100;

public slots:
    // Runs the upload on the worker's thread and ends with Finished.
    void Run();

signals:
    void Progress(const TUploadProgress &progress);
    void Finished(const TUploadResult &result);

private:
    bool AskHostKey(const QString &server, const QString &keyType, const QString &fingerprint);
    void ReportProgress(const TUploadProgress &progress);

    const QString GalleryFolder;
    const TUploadTarget Target;
    const QString Password;
    QObject *const AskContext;
    THostKeyAsker AskHostKeyOnWindow;
    std::atomic<bool> CancelRequested{false};
    QElapsedTimer SinceReport;
    QString LastFile;
};

// Starts `worker` on `thread` (not yet started): Run when the thread starts, the thread ends after
// Finished and the worker is deleted with it.
void StartUploadWorker(TUploadWorker *worker, QThread &thread);
