/*
 * Drives a publish from a modal progress window. showEvent posts StartExport once, and event()
 * turns that message into StartExport, which creates the TPublisher and a QThread that runs it
 * against Relay and stores the PublishOutcome. Each report crosses to this thread through Relay's
 * signals; the publisher waits until Handled is called after the report has been shown. When the
 * thread finishes, PublishEnded applies the results or reports the failure, then closes the
 * window. The destructor closes the relay, waits for the thread and deletes the publish folder.
 */
#include "publish/UProcess.h"

#include "platform/UCommonPart.h"
#include "platform/UMainSkin.h"
#include "platform/ULanguage.h"
#include "platform/Desktop.h"
#include "platform/FileLocations.h"
#include "platform/Prompts.h"
#include "platform/WindowMessages.h"
#include "project/UDataDef.h"
#include "platform/UPublicFunction.h"
#include "publish/SingleFileGallery.h"
#include "publish/SingleFileOutput.h"
#include "publish/UOutputFiles.h"
#include "publish/WebGalleryOutput.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <algorithm>

TFrmProcess::TFrmProcess(QWidget *mainWindow, TProjItem &project, PublishKind kind)
    : TBaseFrm(mainWindow, QStringLiteral("FrmProcess"), QStringLiteral("Publishing"), QSize(454, 221)),
      Project(project), Kind(kind), MainWindow(mainWindow)
{
    // The base window's close button is hidden and replaced by a skin button at the top right,
    // which rejects, so every close goes through reject.
    BtnClose->hide();
    BtnSubClose = MakeSkinButton(this, QStringLiteral("BtnSubClose"), SkinButton::Close);
    BtnSubClose->setGeometry(width() - 26, 2, 19, 23);
    connect(BtnSubClose, &QToolButton::clicked, this, &TFrmProcess::reject);

    edtShow = new QLabel(this);
    edtShow->setObjectName(QStringLiteral("edtShow"));
    edtShow->setGeometry(24, 62, 406, 20);
    edtShow->setStyleSheet(QStringLiteral("color: rgb(220,220,220); background: transparent;"));
    progressbar = new QProgressBar(this);
    progressbar->setObjectName(QStringLiteral("progressbar"));
    progressbar->setRange(0, 100);
    progressbar->setValue(0);
    progressbar->setGeometry(24, 92, 406, 22);
    progressbar->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid rgb(111,111,111); border-radius: 3px; background: rgb(34,34,34);"
        " color: rgb(230,230,230); text-align: center; }"
        "QProgressBar::chunk { background: rgb(230,140,40); }"));
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setGeometry(355, 178, 75, 25);
    StyleFormButton(BtnCancel);
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmProcess::BtnCancelClick);

    // Reports arrive on this thread, queued; each one is handed back as handled once shown.
    connect(&Relay, &TProgressRelay::Progressed, this, &TFrmProcess::Progress);
    // Handled is called only after ShowMessage returns, so the publisher stays paused while the
    // notice is on screen.
    connect(&Relay, &TProgressRelay::Noticed, this, [this](const QString &text) {
        ShowMessage(this, text, PromptIcon::Warning);
        Relay.Handled();
    });
    // Warnings are only collected here. They are shown at the end, by SuccessMessage or by
    // FinishOutput's tellWarnings.
    connect(&Relay, &TProgressRelay::Warned, this, [this](const QString &text) {
        Warnings << text;
        Relay.Handled();
    });

    FormCreate();
    // Raised last so it stacks above the sibling widgets created before it.
    BtnSubClose->raise();
}

TFrmProcess::~TFrmProcess()
{
    // The publisher may be waiting for a report to be handled: release it first, then wait for
    // it, so nothing it reports outlives the window.
    Relay.Close();
    // ExportThread is null when StartExport never ran or stopped at a cancel request. There is
    // nothing to wait for then.
    if (ExportThread)
        ExportThread->wait();
    // The folder is removed whether the publish succeeded, failed or was cancelled.
    DeleteFolder(PublishFolder());
}

void TFrmProcess::showEvent(QShowEvent *event)
{
    TBaseFrm::showEvent(event);
    // Started stops a second show, for example after hide(), from starting a second publish.
    if (Started)
        return;
    Started = true;
    // The export is posted rather than started here, so the window finishes appearing before any
    // work begins.
    PostWindowMessage(this, WindowMessage::StartExport);
}

void TFrmProcess::StartExport()
{
    // A cancel that arrived before the start runs nothing. Ended is set so later cancel clicks are
    // ignored.
    if (Project.CancelRequested()) {
        Ended = true;
        close();
        return;
    }
    Publisher = std::make_unique<TPublisher>(Project);
    // Outcome is written on the worker thread and read only in PublishEnded, after finished has
    // been delivered to this thread.
    ExportThread.reset(QThread::create([this] { Outcome = Publisher->Run(Relay); }));
    // Connected before start, so even a run that ends at once is not missed.
    connect(ExportThread.get(), &QThread::finished, this, &TFrmProcess::PublishEnded);
    ExportThread->start();
}

void TFrmProcess::BtnCancelClick()
{
    if (Ended)
        return;
    // The flag is set on the project as well, so StartExport also sees a cancel that arrives
    // before the publisher exists.
    Project.SetCancelRequested(true);
    if (Publisher)
        Publisher->Cancel();
}

void TFrmProcess::reject()
{
    // Escape, the window manager's close button and the top-right button all end the window at
    // once; a publish still running is cancelled first, and the destructor waits for it.
    BtnCancelClick();
    // The cancel is only requested. The dialog closes at once, and the destructor does the
    // waiting.
    TBaseFrm::reject();
}

void TFrmProcess::Progress(int percent, int stage)
{
    // ReportArrived is emitted before the label and the bar change.
    emit ReportArrived(percent, stage);
    // Only the music, pack and photos stages change the label, to texts 1, 3 and 2. Any other
    // stage only moves the bar. For the pack stage, repaint paints at once instead of waiting for
    // the event loop.
    if (stage == PublishStageMusic) {
        edtShow->setText(PublishStageText(1));
    } else if (stage == PublishStagePack) {
        edtShow->setText(PublishStageText(3));
        repaint();
    } else if (stage == PublishStagePhotos) {
        edtShow->setText(PublishStageText(2));
    }
    // Out-of-range reports are pinned to the bar's range: 120 shows as 100, and -5 as 0.
    progressbar->setValue(std::clamp(percent, 0, 100));
    Relay.Handled();
}

void TFrmProcess::PublishEnded()
{
    Ended = true;
    // A cancelled publish closes without any message.
    switch (Outcome.Status) {
    case PublishStatus::Published:
        ApplyPublishResults(Project, Publisher->Results());
        FinishOutput();
        break;
    case PublishStatus::Failed:
        Failed(Outcome.Message);
        break;
    case PublishStatus::Cancelled:
        break;
    }
    close();
}

bool TFrmProcess::event(QEvent *event)
{
    // StartExport is a custom event type, compared as an int. Every other event goes to the base
    // window.
    if (int(event->type()) == WindowMessage::StartExport) {
        StartExport();
        return true;
    }
    return TBaseFrm::event(event);
}

void TFrmProcess::Failed(const QString &reason)
{
    // The reason names the file and what the system said, so the user can act on it.
    ShowMessage(this, LangText(QStringLiteral("msg_failed_swf")) + QStringLiteral("\n\n") + reason, PromptIcon::Error);
}

void TFrmProcess::SuccessMessage(const QString &success)
{
    // An empty text selects the default success message. Warnings are appended below it, and the
    // icon switches to a warning.
    QString text = success.isEmpty() ? LangText(QStringLiteral("msg_publishsuccess")) : success;
    if (!Warnings.isEmpty())
        text += QStringLiteral("\n\n") + Warnings.join(QLatin1Char('\n'));
    if (Prompts().Message(this, text, ProductTitle(), PromptButtons::OkCancel,
                          Warnings.isEmpty() ? PromptIcon::Information : PromptIcon::Warning) == PromptAnswer::Ok)
        Desktop().ShowInFileManager(Project.OutputPath());
}

void TFrmProcess::FinishOutput()
{
    // The kinds without a success message tell their warnings before they hand the product on.
    const auto tellWarnings = [this] {
        if (!Warnings.isEmpty())
            ShowMessage(this, Warnings.join(QLatin1Char('\n')), PromptIcon::Warning);
    };
    switch (Kind) {
    case PublishKind::Preview:
        tellWarnings();
        PostWindowMessage(MainWindow, WindowMessage::PreviewReady);
        break;
    case PublishKind::Email:
        tellWarnings();
        hide();
        // MailMayBeSent returning false, whether because the user cancelled or because the web
        // gallery was chosen instead, means no mail program is started.
        if (MailMayBeSent())
            SendByMail(Project.OutputPath());
        break;
    case PublishKind::ScreenSaver:
        tellWarnings();
        hide();
        InstallScreenSaver(Project.OutputPath());
        break;
    case PublishKind::SingleFile:
        SuccessMessage(LangText(QStringLiteral("msg_single_published"))
                           .arg(ShownByteSize(QFileInfo(Project.OutputPath()).size())));
        break;
    case PublishKind::WebGallery:
        // OK opens the gallery's page in the browser.
        if (Prompts().Message(this, LangText(QStringLiteral("msg_web_published")), ProductTitle(),
                              PromptButtons::OkCancel, PromptIcon::Information) == PromptAnswer::Ok)
            Desktop().OpenUrl(WebGalleryPageUrl(Project.OutputPath()));
        break;
    case PublishKind::Movie:
    case PublishKind::Program:
    case PublishKind::WebPage:
        SuccessMessage();
        break;
    }
}

// For an output of size at or under MailSizeLimit, the answer is true with no question asked.
// Above it, No (send anyway) gives true, Yes asks the main window to publish a web gallery and
// gives false, and Cancel gives false.
bool TFrmProcess::MailMayBeSent()
{
    const qint64 size = MailAttachmentsSize(Project.OutputPath());
    if (size <= MailSizeLimit)
        return true;
    const PromptAnswer answer = Prompts().Message(this, LangText(QStringLiteral("msg_mail_too_large")).arg(ShownByteSize(size)),
                                                  ProductTitle(), PromptButtons::YesNoCancel, PromptIcon::Question);
    if (answer == PromptAnswer::Yes)
        PostWindowMessage(MainWindow, WindowMessage::PublishWebGallery);
    return answer == PromptAnswer::No;
}

void ShowPublishProgress(PublishKind kind, QWidget *mainWindow, TProjItem &project)
{
    // The cancel request is cleared first, because StartExport treats a request left over from an
    // earlier publish as a cancel.
    project.SetCancelRequested(false);
    TFrmProcess window(mainWindow, project, kind);
    // exec blocks until the window closes. Leaving the function then runs the destructor, which
    // waits for the thread and removes the publish folder.
    window.exec();
}
