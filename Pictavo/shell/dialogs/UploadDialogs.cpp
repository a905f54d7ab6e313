/*
 * Builds the three upload windows and drives the upload's thread. TFrmUploadTarget parses the
 * typed address with ParseUploadTarget and accepts only a valid one. TFrmUploadPassword asks for a
 * WebDAV password and offers to remember it when a secret store runs. TFrmUploadProgress owns the
 * QThread, creates the worker in Start and shows its Progress reports on a 0 to 1000 bar. When
 * Finished arrives it ends the thread and closes, with Accepted only for a completed upload.
 * Cancel and reject only ask the worker to stop; the window waits for Finished before closing.
 */
#include "shell/dialogs/UploadDialogs.h"

#include "platform/Prompts.h"
#include "publish/UploadTexts.h"
#include "publish/UploadWorker.h"
#include "upload/UploadSecrets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Notes are light grey on a transparent background and problems a light red, both over the dark
// form.
const QString NoteStyle = QStringLiteral("color: rgb(200,200,200); background: transparent;");
const QString ProblemStyle = QStringLiteral("color: rgb(255,150,130); background: transparent;");

// A path as the user knows it: below the home folder it starts with "~".
QString ShownPath(const QString &path)
{
    const QString home = QDir::homePath();
    // The "/" after the home folder keeps a sibling folder from matching. With home /home/u,
    // "/home/u/web" shows as "~/web", but "/home/u2/web" stays as it is.
    return path.startsWith(home + QLatin1Char('/')) ? QLatin1Char('~') + path.mid(home.size()) : path;
}

QLabel *Note(QWidget *parent, const char *name, const QString &text, QRect place, const QString &style = NoteStyle)
{
    auto *label = MakeControl<QLabel>(parent, name, "", place);
    label->setText(text);
    label->setStyleSheet(style);
    return label;
}

QPushButton *FormButton(QWidget *parent, const char *name, const char *text, QRect place)
{
    auto *button = MakeControl<QPushButton>(parent, name, text, place);
    StyleFormButton(button);
    // With auto-default off, Enter does not press whichever button has the focus; only the button
    // made default reacts.
    button->setAutoDefault(false);
    return button;
}

} // namespace

TFrmUploadTarget::TFrmUploadTarget(QWidget *owner, const QString &galleryFolder, const QString &current,
                                   const QStringList &recent)
    : TBaseFrm(owner, QStringLiteral("FrmUploadTarget"), QStringLiteral("Upload Web Gallery"), QSize(520, 214))
{
    auto *gallery = Note(this, "LblGallery", QStringLiteral("Gallery: %1").arg(ShownPath(galleryFolder)), QRect(16, 38, 488, 18));
    // Plain text, so a folder name with markup-like characters is shown literally.
    gallery->setTextFormat(Qt::PlainText);
    MakeControl<QLabel>(this, "LblTarget", "Upload to:", QRect(16, 68, 80, 22));
    ComTarget = new QComboBox(this);
    ComTarget->setObjectName(QStringLiteral("ComTarget"));
    ComTarget->setEditable(true);
    // NoInsert keeps typed addresses out of the list, which holds only `recent`.
    ComTarget->setInsertPolicy(QComboBox::NoInsert);
    ComTarget->addItems(recent);
    // Set after the items, so `current` shows in the editor even when it is not among the recent
    // ones.
    ComTarget->setCurrentText(current);
    ComTarget->setGeometry(96, 68, 408, 24);
    ComTarget->lineEdit()->setPlaceholderText(QStringLiteral("sftp://you@example.org/var/www/trip"));
    // The three kinds of address, in one line.
    LblKinds = Note(this, "LblKinds",
                    QStringLiteral("sftp://user@host/folder (your SSH key), https://host/folder (WebDAV, with a "
                                   "password) or file:///folder (a mounted share)"),
                    QRect(96, 98, 408, 34));
    LblKinds->setWordWrap(true);
    LblProblem = Note(this, "LblProblem", QString(), QRect(16, 138, 488, 34), ProblemStyle);
    LblProblem->setWordWrap(true);
    BtnUpload = FormButton(this, "BtnUpload", "Upload", QRect(344, 178, 75, 25));
    BtnCancel = FormButton(this, "BtnCancel", "Cancel", QRect(429, 178, 75, 25));
    BtnUpload->setDefault(true);
    connect(BtnUpload, &QPushButton::clicked, this, &TFrmUploadTarget::Confirm);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Return in the combo's editor checks the address the same way as the Upload button, rather
    // than accepting the dialog directly.
    connect(ComTarget->lineEdit(), &QLineEdit::returnPressed, this, &TFrmUploadTarget::Confirm);
    FormCreate();
    ComTarget->setFocus();
}

void TFrmUploadTarget::Confirm()
{
    QString problem;
    // Chosen is overwritten on every attempt, so a failed attempt leaves Target() empty even after
    // an earlier valid one.
    Chosen = ParseUploadTarget(ComTarget->currentText(), problem);
    if (!Chosen) {
        // A blank address gets its own message; otherwise the parser's `problem` text is shown.
        LblProblem->setText(ComTarget->currentText().trimmed().isEmpty() ? QStringLiteral("Give the address to upload to.")
                                                                          : problem);
        // Focus returns to the address so it can be corrected, and the dialog stays open.
        ComTarget->setFocus();
        return;
    }
    accept();
}

TFrmUploadPassword::TFrmUploadPassword(QWidget *owner, const TUploadTarget &target)
    : TBaseFrm(owner, QStringLiteral("FrmUploadPassword"), QStringLiteral("WebDAV Password"), QSize(420, 190))
{
    LblAsk = Note(this, "LblAsk", QStringLiteral("Password of %1 at %2:").arg(target.User(), target.Server()),
                  QRect(16, 38, 388, 36));
    LblAsk->setWordWrap(true);
    // Plain text keeps the user and server names from being read as markup.
    LblAsk->setTextFormat(Qt::PlainText);
    EdtPassword = new QLineEdit(this);
    EdtPassword->setObjectName(QStringLiteral("EdtPassword"));
    EdtPassword->setEchoMode(QLineEdit::Password);
    EdtPassword->setGeometry(16, 78, 388, 24);
    // Without a running store, the box is unchecked and disabled, so it cannot be ticked to keep a
    // password that has nowhere to go.
    const bool store = UploadSecretStoreRuns();
    ChkRemember = MakeControl<QCheckBox>(this, "ChkRemember", "Remember it in the desktop's password store", QRect(16, 110, 388, 20));
    ChkRemember->setChecked(store);
    ChkRemember->setEnabled(store);
    if (!store)
        ChkRemember->setText(QStringLiteral("No password store runs: it is asked for each time"));
    BtnOk = FormButton(this, "BtnOk", "OK", QRect(244, 152, 75, 25));
    BtnCancel = FormButton(this, "BtnCancel", "Cancel", QRect(329, 152, 75, 25));
    BtnOk->setDefault(true);
    connect(BtnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Return in the password field accepts like OK.
    connect(EdtPassword, &QLineEdit::returnPressed, this, &QDialog::accept);
    FormCreate();
    EdtPassword->setFocus();
}

TFrmUploadProgress::TFrmUploadProgress(QWidget *owner, const QString &galleryFolder, const TUploadTarget &target,
                                       const QString &password)
    : TBaseFrm(owner, QStringLiteral("FrmUploadProgress"), QStringLiteral("Uploading"), QSize(454, 221)),
      GalleryFolder(galleryFolder), Target(target), Password(password)
{
    LblTarget = Note(this, "LblTarget", QStringLiteral("To %1").arg(target.Text()), QRect(24, 40, 406, 18));
    LblTarget->setTextFormat(Qt::PlainText);
    LblFile = Note(this, "LblFile", QStringLiteral("Comparing with the gallery on the server\u2026"), QRect(24, 64, 406, 18));
    LblFile->setTextFormat(Qt::PlainText);
    Bar = new QProgressBar(this);
    Bar->setObjectName(QStringLiteral("Bar"));
    // A thousand steps give tenths of a percent, which keeps the bar moving on large uploads.
    Bar->setRange(0, 1000);
    Bar->setValue(0);
    Bar->setTextVisible(false);
    Bar->setGeometry(24, 92, 406, 22);
    Bar->setStyleSheet(QStringLiteral(
        "QProgressBar { border: 1px solid rgb(111,111,111); border-radius: 3px; background: rgb(34,34,34); }"
        "QProgressBar::chunk { background: rgb(230,140,40); }"));
    LblAmount = Note(this, "LblAmount", QString(), QRect(24, 122, 406, 18));
    LblSpeed = Note(this, "LblSpeed", QString(), QRect(24, 144, 406, 18));
    BtnCancel = FormButton(this, "BtnCancel", "Cancel", QRect(355, 182, 75, 25));
    connect(BtnCancel, &QPushButton::clicked, this, &TFrmUploadProgress::BtnCancelClick);
    FormCreate();
}

TFrmUploadProgress::~TFrmUploadProgress()
{
    // The window may only go once the worker is done with it (it asks questions through it).
    if (Worker)
        Worker->Cancel();
    // quit ends the thread's event loop, and wait blocks until the thread has returned. The
    // worker's calls into this window are then over before its members are destroyed.
    Thread.quit();
    Thread.wait();
}

void TFrmUploadProgress::Start()
{
    // A second Start while a worker exists or the thread still runs does nothing.
    if (Worker || Thread.isRunning())
        return;
    // The worker's signals are queued: its end reaches the window only in the window's own loop.
    Worker = new TUploadWorker(GalleryFolder, Target, Password, this,
                               [this](const QString &server, const QString &keyType, const QString &fingerprint) {
                                   // The worker receives this callback for a server whose host key
                                   // is unknown. Only a Yes answer returns true and trusts the
                                   // key.
                                   return Prompts().Message(this, HostKeyQuestionText(server, keyType, fingerprint),
                                                            QStringLiteral("Unknown server"), PromptButtons::YesNo,
                                                            PromptIcon::Question) == PromptAnswer::Yes;
                               });
    connect(Worker, &TUploadWorker::Progress, this, &TFrmUploadProgress::ShowProgress);
    connect(Worker, &TUploadWorker::Finished, this, &TFrmUploadProgress::Finish);
    // Running is set before the thread starts, so a Cancel or close that arrives at once already
    // reaches the worker.
    Running = true;
    StartUploadWorker(Worker, Thread);
}

void TFrmUploadProgress::ShowProgress(const TUploadProgress &progress)
{
    LblFile->setText(progress.File);
    // Example: 3 MB sent of 12 MB gives 1000 × 3 / 12 = 250, a quarter of the bar. Multiplying
    // before dividing keeps the fraction. A total of 0 shows an empty bar instead of dividing by
    // zero.
    Bar->setValue(progress.BytesTotal > 0 ? int(1000 * progress.BytesSent / progress.BytesTotal) : 0);
    LblAmount->setText(UploadAmountLine(progress));
    LblSpeed->setText(UploadSpeedLine(progress));
}

void TFrmUploadProgress::BtnCancelClick()
{
    // There is nothing to stop before Start or after Finish.
    if (!Running || !Worker)
        return;
    Worker->Cancel();
    // Disabled so the request is sent only once; the button stays off until the window closes.
    BtnCancel->setEnabled(false);
    LblFile->setText(QStringLiteral("Cancelling: the gallery on the server stays as it was\u2026"));
}

void TFrmUploadProgress::reject()
{
    // Escape and closing the window both go through reject. While the upload runs they become a
    // cancel request, and the window stays open until Finish.
    if (Running)
        BtnCancelClick(); // closes when the worker has stopped
    else
        TBaseFrm::reject();
}

void TFrmUploadProgress::Finish(const TUploadResult &result)
{
    // Outcome is stored before done(), so Result() holds it once exec() returns.
    Outcome = result;
    Running = false;
    Worker = nullptr; // deleted with its thread's end
    // The thread is ended and waited for here, before closing, so exec() returns only after the
    // worker has stopped.
    Thread.quit();
    Thread.wait();
    // Only an Uploaded status closes as accepted; any other status closes as rejected, and
    // Result() holds the details.
    done(result.Status == TUploadStatus::Uploaded ? QDialog::Accepted : QDialog::Rejected);
}

QString HostKeyQuestionText(const QString &server, const QString &keyType, const QString &fingerprint)
{
    // The server, key type and fingerprint fill %1, %2 and %3, in that order.
    return QStringLiteral("The server %1 is not known on this computer yet. It shows this %2 key:\n\n%3\n\n"
                          "If that is your server's key (your provider can tell you), trust it: it is kept in "
                          "~/.ssh/known_hosts and not asked about again. Trust this server?")
        .arg(server, keyType, fingerprint);
}
