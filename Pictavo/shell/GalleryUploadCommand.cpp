#include "shell/GalleryUploadCommand.h"

#include "platform/Prompts.h"
#include "project/UDataDef.h"
#include "publish/RecentUploadTargets.h"
#include "publish/UploadTexts.h"
#include "shell/dialogs/UploadDialogs.h"
#include "upload/UploadSecrets.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

const QString Caption = QStringLiteral("Upload");

struct TPassword {
    QString Text;
    bool Kept = false;     // came from the secret store
    bool Remember = false; // to be kept once the server took it
};

// The password a WebDAV target signs in with: the kept one, else asked for. Nothing when the
// user cancelled; an empty one for targets that sign in without.
std::optional<TPassword> LoginPassword(QWidget *owner, const TUploadTarget &target)
{
    if (target.Protocol != TUploadProtocol::WebDav || target.User().isEmpty())
        return TPassword{};
    if (const auto kept = StoredUploadPassword(target))
        return TPassword{*kept, true, false};
    TFrmUploadPassword dialog(owner, target);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return TPassword{dialog.EdtPassword->text(), false, dialog.ChkRemember->isChecked()};
}

// Said after an upload that stopped early, when it had sent files already.
QString KeptNote(const TUploadResult &result)
{
    return result.Sent.isEmpty()
        ? QString()
        : QStringLiteral("\n\nThe files sent so far wait on the server, out of sight: the next upload goes on from them.");
}

} // namespace

TUploadCommandOutcome UploadWebGallery(QWidget *owner, TProjItem &project, const QString &galleryFolder)
{
    TSeting &seting = *project.Seting();
    TFrmUploadTarget where(owner, galleryFolder, seting.UploadTarget(), TRecentUploadTargets::Load());
    if (where.exec() != QDialog::Accepted || !where.Target())
        return TUploadCommandOutcome::NotStarted;
    const TUploadTarget target = *where.Target();
    seting.SetUploadTarget(target.Text());

    const auto password = LoginPassword(owner, target);
    if (!password)
        return TUploadCommandOutcome::NotStarted;
    TFrmUploadProgress progress(owner, galleryFolder, target, password->Text);
    progress.Start();
    progress.exec();
    const TUploadResult &result = progress.Result();
    switch (result.Status) {
    case TUploadStatus::Uploaded:
        if (password->Remember)
            StoreUploadPassword(target, password->Text);
        TRecentUploadTargets::Add(target.Text());
        Prompts().Message(owner, QStringLiteral("The gallery is on %1: %2.").arg(target.Text(), UploadSummaryText(result)),
                          Caption, PromptButtons::Ok, PromptIcon::Information);
        return TUploadCommandOutcome::Uploaded;
    case TUploadStatus::Cancelled:
        Prompts().Message(owner,
                          QStringLiteral("Upload cancelled: the gallery on %1 is as it was.").arg(target.Text()) +
                              KeptNote(result),
                          Caption, PromptButtons::Ok, PromptIcon::Information);
        return TUploadCommandOutcome::Cancelled;
    case TUploadStatus::Failed:
        break;
    }
    // A kept password the server refuses is forgotten, so that the next upload asks for it.
    if (result.FailureKind == TRemoteFailureKind::Login && password->Kept)
        ForgetUploadPassword(target);
    ShowUploadFailure(owner, target, result);
    return TUploadCommandOutcome::Failed;
}

void ShowUploadFailure(QWidget *owner, const TUploadTarget &target, const TUploadResult &result)
{
    Prompts().Message(owner,
                      QStringLiteral("The gallery could not be uploaded to %1.\n\n%2").arg(target.Text(), result.Message) +
                          KeptNote(result),
                      Caption, PromptButtons::Ok, PromptIcon::Error);
}
