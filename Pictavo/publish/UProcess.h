#pragma once
// The progress window of a publish. A publisher on a thread of its own runs the stages on a copy
// of the project (with music, stage 1 mixes it into Temp/TempMusic.mp3) while the window shows
// the stage and a percentage. When it has published, the window writes the results into the
// project and finishes the product of the output kind for the user: a success message (with the
// publish's warnings), the screen saver installed, the e-mail program started, or the preview
// handed to the main window. Temp/ is removed when the window goes.

#include "platform/UBaseFrom.h"
#include "project/PublishKind.h"
#include "publish/Publisher.h"
#include "publish/UPublishThread.h"

#include <memory>

class QProgressBar;
class QThread;
class QPushButton;
class QToolButton;
class TProjItem;

class TFrmProcess : public TBaseFrm {
    Q_OBJECT
public:
    // `mainWindow` (also the owner) receives 0x177B when a preview is ready.
    TFrmProcess(QWidget *mainWindow, TProjItem &project, PublishKind kind);
    ~TFrmProcess() override;

    QProgressBar *progressbar = nullptr;
    QLabel *edtShow = nullptr;
    QPushButton *BtnCancel = nullptr;
    QToolButton *BtnSubClose = nullptr;

    // Both cancel buttons: the running stage stops at its next check. Nothing once the publish
    // has ended.
    void BtnCancelClick();
    // Every way of closing the window from outside: cancels a running publish, then closes.
    void reject() override;

signals:
    // A progress report arrived from the publisher, which waits until the window has shown it.
    void ReportArrived(int percent, int stage);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void StartExport();
    void Progress(int percent, int stage);
    void PublishEnded();
    // The failure box: the translated "msg_failed_swf" and, below it, why.
    void Failed(const QString &reason);
    void FinishOutput();
    // The success message (by default "msg_publishsuccess"); OK shows the output in its folder.
    void SuccessMessage(const QString &text = QString());
    // True when the e-mail may be made: its files fit what mail services take, or the user chose
    // to send it anyway. Choosing the web gallery instead asks the main window to publish one.
    bool MailMayBeSent();

    TProjItem &Project;
    const PublishKind Kind;
    QWidget *const MainWindow;
    TProgressRelay Relay;
    std::unique_ptr<TPublisher> Publisher;
    std::unique_ptr<QThread> ExportThread; // runs Publisher, writes Outcome
    PublishOutcome Outcome;
    bool Started = false;
    bool Ended = false; // the publisher has ended
    QStringList Warnings; // shown with the result
};

// Clears the project's cancel request, shows the progress window of output kind `kind` modally
// over `mainWindow` and frees it when it closes.
void ShowPublishProgress(PublishKind kind, QWidget *mainWindow, TProjItem &project);
