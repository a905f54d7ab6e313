/*
 * TMainFeatures passes each window command on to the project, dialog, music, photo-editor and
 * publish functions, handing them the widget, project and notify endpoint it takes from
 * TWindowHost. Its only state is m_publishing with m_heldReports. Export sets the flag before
 * RunExport. While the flag is set, PhotoEdited queues the editor's (wParam, lParam) reports
 * instead of applying them. A guard object clears the flag and reposts the queued reports as
 * window messages once the export returns or throws. PublishSettings turns an accepted publish
 * dialog into a PublishChoice and remembers its output folder.
 */
#include "UMainFeatures.h"

#include "shell/dialogs/UAbout.h"
#include "shell/bridge/UEditorInfo.h"
#include "photos/UPhotoEdit.h"
#include "UProjectCommands.h"
#include "WindowHost.h"
#include "shell/dialogs/USetDesText.h"
#include "music/UMusicSetting.h"
#include "platform/Prompts.h"
#include "platform/WindowMessages.h"
#include "project/UDataDef.h"
#include "project/URecentFolders.h"
#include "publish/UProcess.h"
#include "publish/UPublish.h"
#include "shell/GalleryUploadCommand.h"
#include "templates/UTemplateSet.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QWidget>

namespace {

// The main window as the photo editing hand-off sees it.
class TWindowPhotoEditUI final : public TPhotoEditUI {
public:
    explicit TWindowPhotoEditUI(TWindowHost &window) : m_window(window) {}
    void CallUI(const QString &function, const QStringList &arguments) override
    {
        m_window.CallUI(function, arguments);
    }
    void RequestReloadImages() override { m_window.RequestReloadImages(); }

private:
    // Held by reference: the adapter is only ever built on the stack inside PhotoEdited, so the
    // window outlives it.
    TWindowHost &m_window;
};

} // namespace

void TMainFeatures::NewProject(TWindowHost &window) { ::NewProject(window); }
void TMainFeatures::OpenProjectDialog(TWindowHost &window) { ::OpenProjectDialog(window); }
void TMainFeatures::OpenProject(TWindowHost &window, const QString &path) { ::OpenProject(window, path); }
void TMainFeatures::SaveProject(TWindowHost &window) { ::SaveProject(window); }
bool TMainFeatures::SaveProjectAs(TWindowHost &window) { return ::SaveProjectAs(window); }
bool TMainFeatures::SaveProjectTo(TWindowHost &window, const QString &path) { return ::SaveProjectTo(window, path); }

void TMainFeatures::ShowAbout(TWindowHost &window) { ::ShowAbout(window.Widget()); }

void TMainFeatures::EditDescription(TWindowHost &window, int position)
{
    EditPhotoDescription(window.Widget(), window.Project(), position);
}

void TMainFeatures::TemplateSettings(TWindowHost &window) { ShowTemplateSettings(window.Widget(), window.Project()); }
void TMainFeatures::MusicSettings(TWindowHost &window) { ShowMusicSettings(window.Widget(), window.Project()); }
void TMainFeatures::AddMusicFiles(TWindowHost &window, const QStringList &files)
{
    ShowMusicSettings(window.Widget(), window.Project(), files);
}
void TMainFeatures::EditPhoto(TWindowHost &window, int position)
{
    ::EditPhoto(window.Project(), position, window.NotifyEndpoint(), window.Widget());
}

void TMainFeatures::PhotoEdited(TWindowHost &window, qint64 wParam, qint64 lParam)
{
    // A report that arrives during an export is queued, not applied. The guard in Export posts the
    // queued reports back later, in the order they came.
    if (m_publishing) {
        m_heldReports.append({wParam, lParam});
        return;
    }
    TWindowPhotoEditUI ui(window);
    ::PhotoEdited(window.Project(), ui, wParam, lParam);
}

std::optional<PublishChoice> TMainFeatures::PublishSettings(TWindowHost &window, PublishKind kind)
{
    TRecentFolders &recent = window.RecentFolders();
    TFrmPublish dialog(window.Widget(), window.Project(), kind, recent.Folder(TRecentFolders::OutputFolder));
    // A project that has a name but was not published yet offers that name for its output.
    const QString output = window.Project().OutputPath();
    // The project name replaces the dialog's base name and keeps the dialog's extension. For
    // example, project "trip.vlpj" with dialog name "video.mp4" gives "trip.mp4". This happens
    // when no output path is stored, or when the stored one is not an existing file.
    if (!window.ProjectFileName().isEmpty() && (output.isEmpty() || !QFileInfo(output).isFile()))
        dialog.EdtName->setText(QFileInfo(window.ProjectFileName()).completeBaseName() + u'.' +
                                QFileInfo(dialog.EdtName->text()).suffix());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The output folder is remembered only on OK; a cancelled dialog leaves the recent folder as
    // it was.
    recent.SetFolder(TRecentFolders::OutputFolder, dialog.RecentOutputFolder());
    PublishChoice choice;
    choice.width = dialog.EdtWidth->value();
    choice.height = dialog.EdtHeight->value();
    choice.qualityIndex = dialog.ComQuality->currentIndex();
    choice.outputFolder = dialog.EdtPath->text();
    // Rad169 is checked before Rad43, so 16:9 wins if both report checked; with neither checked
    // the choice is Custom.
    choice.aspect = dialog.Rad169->isChecked()  ? PublishChoice::Wide169
                    : dialog.Rad43->isChecked() ? PublishChoice::Classic43
                                                : PublishChoice::Custom;
    return choice;
}

void TMainFeatures::Export(TWindowHost &window, PublishKind kind)
{
    m_publishing = true;
    // The destructor runs both on a normal return and when RunExport throws, so the flag is never
    // left set. std::exchange empties the queue before the loop, so each held report is posted
    // only once.
    struct Release {
        TMainFeatures &features;
        TWindowHost &window;
        ~Release()
        {
            features.m_publishing = false;
            // Handed back to the event loop: the reports may raise, and this runs on the way out.
            for (const auto &[wParam, lParam] : std::exchange(features.m_heldReports, {}))
                PostWindowMessage(window.Widget(), WindowMessage::PhotoEdited, wParam, lParam);
        }
    } release{*this, window};
    RunExport(window, kind);
}

void TMainFeatures::UploadWebGallery(TWindowHost &window)
{
    // An empty result means no gallery was made, and nothing is uploaded.
    const QString gallery = MadeWebGallery(window.Project());
    if (!gallery.isEmpty())
        ::UploadWebGallery(window.Widget(), window.Project(), gallery);
}

// The progress window is modal, so this call (and with it the hold set up in Export) lasts until
// the publish ends.
void TMainFeatures::RunExport(TWindowHost &window, PublishKind kind) { ShowPublishProgress(kind, window.Widget(), window.Project()); }
