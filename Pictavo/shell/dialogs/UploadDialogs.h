#pragma once
// The windows of a web gallery's upload: where to (the target dialog), the WebDAV password, the
// progress window with Cancel, and the texts of the questions and boxes around them.

#include "platform/UBaseFrom.h"
#include "upload/GalleryUpload.h"

#include <QThread>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class TUploadWorker;

// Where to upload: the address typed or picked from the recent ones, checked before it is taken.
class TFrmUploadTarget final : public TBaseFrm {
    Q_OBJECT
public:
    // `current` is preselected (the project's target); `recent` fills the list.
    TFrmUploadTarget(QWidget *owner, const QString &galleryFolder, const QString &current, const QStringList &recent);

    QComboBox *ComTarget = nullptr;
    QLabel *LblKinds = nullptr;
    QLabel *LblProblem = nullptr;
    QPushButton *BtnUpload = nullptr;
    QPushButton *BtnCancel = nullptr;

    // The checked target once the dialog was accepted.
    const std::optional<TUploadTarget> &Target() const { return Chosen; }

    // Takes the address when it is one; else says why below it and stays open.
    void Confirm();

private:
    std::optional<TUploadTarget> Chosen;
};

// The password of a WebDAV target, with the choice to keep it in the desktop's secret store.
class TFrmUploadPassword final : public TBaseFrm {
    Q_OBJECT
public:
    TFrmUploadPassword(QWidget *owner, const TUploadTarget &target);

    QLabel *LblAsk = nullptr;
    QLineEdit *EdtPassword = nullptr;
    QCheckBox *ChkRemember = nullptr;
    QPushButton *BtnOk = nullptr;
    QPushButton *BtnCancel = nullptr;
};

// The running upload: file, bytes, files, speed and time left, and Cancel. It runs the upload on
// a thread of its own and closes when the upload has ended.
class TFrmUploadProgress final : public TBaseFrm {
    Q_OBJECT
public:
    TFrmUploadProgress(QWidget *owner, const QString &galleryFolder, const TUploadTarget &target, const QString &password);
    ~TFrmUploadProgress() override;

    QLabel *LblTarget = nullptr;
    QLabel *LblFile = nullptr;
    QProgressBar *Bar = nullptr;
    QLabel *LblAmount = nullptr;
    QLabel *LblSpeed = nullptr;
    QPushButton *BtnCancel = nullptr;

    // Starts the upload; exec() then shows the window until the upload has ended.
    void Start();
    // Stops the upload at its next check; the window closes once it has stopped.
    void BtnCancelClick();
    // Closing the window in any other way cancels the upload the same way.
    void reject() override;

    // What the upload came to; meaningful once the window has closed.
    const TUploadResult &Result() const { return Outcome; }

    // Shows `progress` as the worker reports it.
    void ShowProgress(const TUploadProgress &progress);

private:
    void Finish(const TUploadResult &result);

    const QString GalleryFolder;
    const TUploadTarget Target;
    const QString Password;
    QThread Thread;
    TUploadWorker *Worker = nullptr; // owned by the thread once started
    TUploadResult Outcome;
    bool Running = false;
};

// The question about a server whose host key is not known yet, with its fingerprint.
QString HostKeyQuestionText(const QString &server, const QString &keyType, const QString &fingerprint);
