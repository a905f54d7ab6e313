#pragma once
// The window's side of the publish thread: the publisher reports from its thread through a
// relay whose signals reach the progress window on the window's thread.

#include "publish/ProgressReceiver.h"

#include <QObject>
#include <QString>
#include <condition_variable>
#include <mutex>

// A progress receiver for a publisher on another thread. Each report is emitted as a signal,
// queued to receivers on the window's thread, and returns only once a receiver called Handled()
// for it: the publisher never runs ahead of what the window shows, so a Cancel pressed when a
// stage begins stops that stage. Once Close() was called, waiting reports return and later ones
// are dropped, so a window that waits for the publisher while going away cannot deadlock with it.
class TProgressRelay final : public QObject, public TProgressReceiver {
    Q_OBJECT
public:
    void PublishProgress(int percent, int stage) override;
    void PublishNotice(const QString &text) override;
    void PublishWarning(const QString &text) override;

    // Called on the receiver's thread after it handled one report.
    void Handled();
    void Close();

signals:
    void Progressed(int percent, int stage);
    void Noticed(const QString &text);
    void Warned(const QString &text);

private:
    // Emits through `emitReport` and waits until the report is handled or the relay closed.
    template <typename Emit> void Report(Emit emitReport);

    std::mutex Lock;
    std::condition_variable Done;
    bool Closed = false;
    quint64 SentCount = 0;
    quint64 HandledCount = 0;
};
