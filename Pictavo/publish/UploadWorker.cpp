#include "publish/UploadWorker.h"

#include <QThread>

#include <chrono>
#include <future>
#include <memory>

TUploadWorker::TUploadWorker(QString galleryFolder, TUploadTarget target, QString password, QObject *askContext,
                             THostKeyAsker askHostKey)
    : GalleryFolder(std::move(galleryFolder)), Target(std::move(target)), Password(std::move(password)),
      AskContext(askContext), AskHostKeyOnWindow(std::move(askHostKey))
{
}

void TUploadWorker::Run()
{
    TUploadOptions options;
    options.Login.Password = Password;
    options.Login.AskHostKey = [this](const QString &server, const QString &keyType, const QString &fingerprint) {
        return AskHostKey(server, keyType, fingerprint);
    };
    options.OnProgress = [this](const TUploadProgress &progress) { ReportProgress(progress); };
    options.Cancel = &CancelRequested;
    const TUploadResult result = UploadGallery(GalleryFolder, Target, options);
    emit Finished(result);
}

bool TUploadWorker::AskHostKey(const QString &server, const QString &keyType, const QString &fingerprint)
{
    if (!AskHostKeyOnWindow || !AskContext)
        return false;
    // The answer comes back through a promise rather than a blocking call, so that the window's
    // thread may wait for this one (when it closes) without both waiting forever. Only the
    // queued call holds the promise: when the call is dropped, the promise breaks and the key is
    // refused.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> answered = answer->get_future();
    QMetaObject::invokeMethod(
        AskContext,
        [answer = std::move(answer), ask = AskHostKeyOnWindow, server, keyType, fingerprint] {
            answer->set_value(ask(server, keyType, fingerprint));
        },
        Qt::QueuedConnection);
    while (answered.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        if (CancelRequested)
            return false;
    try {
        return answered.get();
    } catch (const std::future_error &) {
        return false;
    }
}

void TUploadWorker::ReportProgress(const TUploadProgress &progress)
{
    // The transfer reports every few kilobytes; the window needs a few pictures a second.
    const bool newFile = progress.File != LastFile || progress.FilesSent == progress.FilesTotal;
    if (!newFile && SinceReport.isValid() && SinceReport.elapsed() < ProgressIntervalMs)
        return;
    LastFile = progress.File;
    SinceReport.start();
    emit Progress(progress);
}

void StartUploadWorker(TUploadWorker *worker, QThread &thread)
{
    worker->moveToThread(&thread);
    QObject::connect(&thread, &QThread::started, worker, &TUploadWorker::Run);
    QObject::connect(worker, &TUploadWorker::Finished, &thread, &QThread::quit);
    QObject::connect(&thread, &QThread::finished, worker, &QObject::deleteLater);
    thread.start();
}
