// The commands of the editor UI and what the main window does for each.

#include "UMain.h"

#include "UMainFeatures.h"
#include "photos/PhotoSorting.h"
#include "photos/UPhotoList.h"
#include "photos/UPhotoUndo.h"
#include "platform/AppError.h"
#include "platform/Desktop.h"
#include "platform/HelpFile.h"
#include "platform/Prompts.h"
#include "platform/UCommonPart.h"
#include "platform/ULanguage.h"
#include "project/UDataDef.h"
#include "publish/SingleFileOutput.h"
#include "shell/bridge/ParseFlashFunc.h"
#include "shell/bridge/ShockwaveEx.h"
#include "shell/bridge/UEditorInfo.h"

#include <QFileInfo>
#include <QUndoStack>
#include <QUrl>
#include <cmath>
#include <memory>
#include <optional>

// The commands of the editor UI, tested in this order; names match exactly.
const TFrmmain::Command TFrmmain::Commands[] = {
    {u"AddPhoto", &TFrmmain::CmdAddPhoto},
    {u"BuildSWF", &TFrmmain::CmdBuildSWF},
    {u"BuildEXE", &TFrmmain::CmdBuildEXE},
    {u"BuildSRC", &TFrmmain::CmdBuildSRC},
    {u"BuildHTML", &TFrmmain::CmdBuildHTML},
    {u"BuildEmail", &TFrmmain::CmdBuildEmail},
    {u"BuildWeb", &TFrmmain::CmdBuildWeb},
    {u"BuildSingle", &TFrmmain::CmdBuildSingle},
    {u"PlayMovie", &TFrmmain::CmdPlayMovie},
    {u"EditPhoto", &TFrmmain::CmdEditPhoto},
    {u"DelPhoto", &TFrmmain::CmdDelPhoto},
    {u"RefreshPhoto", &TFrmmain::CmdRefreshPhoto},
    {u"Menu_New", &TFrmmain::CmdMenuNew},
    {u"Menu_Open", &TFrmmain::CmdMenuOpen},
    {u"Menu_Save", &TFrmmain::CmdMenuSave},
    {u"Menu_SaveAs", &TFrmmain::CmdMenuSaveAs},
    {u"Menu_Exit", &TFrmmain::CmdMenuExit},
    {u"Menu_Help", &TFrmmain::CmdMenuHelp},
    {u"Menu_Support", &TFrmmain::CmdMenuSupport},
    {u"Menu_ABout", &TFrmmain::CmdMenuAbout},
    {u"Template_Selected", &TFrmmain::CmdTemplateSelected},
    {u"SetDesction", &TFrmmain::CmdSetDesction},
    {u"AddMusic", &TFrmmain::CmdAddMusic},
    {u"SetTemplate", &TFrmmain::CmdSetTemplate},
    {u"InitComplate", &TFrmmain::CmdInitComplate},
    {u"PreViewFlash", &TFrmmain::CmdPreViewFlash},
    {u"OpenRecent", &TFrmmain::CmdOpenRecent},
    {u"OpenOutput", &TFrmmain::CmdOpenOutput},
    {u"UploadWeb", &TFrmmain::CmdUploadWeb},
    {u"SortPhotos", &TFrmmain::CmdSortPhotos},
    {u"SetCaption", &TFrmmain::CmdSetCaption},
};

// Clears any passing note, parses the request and runs the first Commands entry whose name
// matches. An unknown name does nothing.
void TFrmmain::HandleUICommand(const QString &request)
{
    // A new command ends a note left by undo or redo, keeping a status shown since then.
    if (!m_passingNote.isEmpty())
        ShowPassingNote(QString());
    const TFlashRequest parsed(request);
    for (const Command &command : Commands) {
        // Case-sensitive, so names such as "Menu_ABout" must match the editor UI's spelling as
        // they stand.
        if (parsed.Name() == QStringView(command.name)) {
            (this->*command.run)(parsed);
            return;
        }
    }
}

// Checks for photos, asks for the publish settings, copies the choice into the project's settings,
// exports, and then sends the updated publish info to the editor UI.
void TFrmmain::PublishCommand(PublishKind kind)
{
    if (!CheckHasPhotos(*m_project, this))
        return;
    const std::optional<PublishChoice> choice = m_features->PublishSettings(*this, kind);
    // Set before the cancel check, so the project's output kind changes even when the settings
    // dialog is cancelled.
    m_project->SetOutputKind(kind);
    if (!choice)
        return;
    // Paints the window at once, before the export starts.
    repaint();
    TSeting *seting = m_project->Seting();
    // lround rounds halves away from zero: a width of 640.5 becomes 641.
    seting->SetWidth(int(std::lround(choice->width)));
    seting->SetHeight(int(std::lround(choice->height)));
    // Indexes 0, 1 and 2 give qualities 50, 85 and 100. Any other index leaves the image quality
    // as it was.
    static constexpr int qualities[] = {50, 85, 100};
    if (choice->qualityIndex >= 0 && choice->qualityIndex < 3)
        seting->SetImgQuality(qualities[choice->qualityIndex]);
    seting->SetOutPut(choice->outputFolder);
    // Any aspect other than 16:9 or 4:3 is stored as custom.
    seting->SetOutType(choice->aspect == PublishChoice::Wide169     ? st_169
                       : choice->aspect == PublishChoice::Classic43 ? st_43
                                                                    : st_Custom);
    m_features->Export(*this, kind);
    CallUI(QStringLiteral("SetPublishInfo"), {MakePublishInfoXml(*m_project)});
}

void TFrmmain::CmdBuildSWF(const TFlashRequest &) { PublishCommand(PublishKind::Movie); }
void TFrmmain::CmdBuildEXE(const TFlashRequest &) { PublishCommand(PublishKind::Program); }
void TFrmmain::CmdBuildHTML(const TFlashRequest &) { PublishCommand(PublishKind::WebPage); }
void TFrmmain::CmdBuildEmail(const TFlashRequest &) { PublishCommand(PublishKind::Email); }
void TFrmmain::CmdBuildWeb(const TFlashRequest &) { PublishCommand(PublishKind::WebGallery); }
void TFrmmain::CmdBuildSingle(const TFlashRequest &) { PublishCommand(PublishKind::SingleFile); }

void TFrmmain::CmdPlayMovie(const TFlashRequest &)
{
    FileDialogRequest dialog;
    dialog.filter = LangText(QStringLiteral("msg_play_filter"));
    dialog.title = QStringLiteral("Play a Gallery Movie");
    dialog.acceptLabel = QStringLiteral("Play");
    // Only the first file chosen is played.
    const QStringList chosen = Prompts().OpenFiles(this, dialog);
    if (chosen.isEmpty())
        return;
    // A file that is no published movie raises the reason, which the default handler shows.
    const QString page = PlayedGallery(chosen.first());
    // When no browser opens, the page's path is shown so the user can open it by hand.
    if (!Desktop().OpenUrl(QUrl::fromLocalFile(page)))
        ShowMessage(this, LangText(QStringLiteral("msg_play_no_browser")).arg(page), PromptIcon::Information);
}

void TFrmmain::CmdBuildSRC(const TFlashRequest &)
{
    // A screen saver always plays by itself and loops; the project keeps its own choice.
    TTemplate *templ = m_project->Template();
    const bool autoPlay = templ->AutoPlay();
    const bool autoLoop = templ->AutoLoop();
    templ->SetAutoPlay(true);
    templ->SetAutoLoop(true);
    // The destructor puts the template's two flags back when the function leaves, also when
    // PublishCommand throws. The forced play and loop therefore last only for this export.
    struct Restore {
        TTemplate *templ;
        bool autoPlay, autoLoop;
        ~Restore()
        {
            templ->SetAutoPlay(autoPlay);
            templ->SetAutoLoop(autoLoop);
        }
    } restore{templ, autoPlay, autoLoop};
    PublishCommand(PublishKind::ScreenSaver);
}

void TFrmmain::CmdEditPhoto(const TFlashRequest &request)
{
    m_features->EditPhoto(*this, request.IntArgument(0));
}

void TFrmmain::CmdDelPhoto(const TFlashRequest &request)
{
    // release hands the command to the undo stack. QUndoStack::push runs its redo, which is where
    // the deletion happens.
    auto command = std::make_unique<TDeletePhotosCommand>(*this, request.Argument(0), request.IntArgument(1));
    m_undo.push(command.release());
}

void TFrmmain::CmdRefreshPhoto(const TFlashRequest &request)
{
    // The order is taken before and after the reorder, and an undo entry is pushed only if it
    // changed. A reload of the images is requested either way.
    std::vector<int> before = PhotoOrder(*m_project);
    ReorderPhotos(*m_project, request.Argument(0));
    std::vector<int> after = PhotoOrder(*m_project);
    if (after != before)
        m_undo.push(std::make_unique<TReorderPhotosCommand>(*this, std::move(before), std::move(after)).release());
    RequestReloadImages();
}

void TFrmmain::CmdMenuNew(const TFlashRequest &) { m_features->NewProject(*this); }
void TFrmmain::CmdMenuOpen(const TFlashRequest &) { m_features->OpenProjectDialog(*this); }
void TFrmmain::CmdMenuSave(const TFlashRequest &) { m_features->SaveProject(*this); }
void TFrmmain::CmdMenuSaveAs(const TFlashRequest &) { m_features->SaveProjectAs(*this); }
void TFrmmain::CmdMenuExit(const TFlashRequest &) { close(); }

void TFrmmain::CmdMenuHelp(const TFlashRequest &)
{
    OpenHelpFile();
}

void TFrmmain::CmdMenuSupport(const TFlashRequest &)
{
    Desktop().OpenUrl(QUrl(ReadProductLink(QStringLiteral("Support"))));
}

void TFrmmain::CmdMenuAbout(const TFlashRequest &) { m_features->ShowAbout(*this); }

void TFrmmain::CmdTemplateSelected(const TFlashRequest &request)
{
    TTemplate *templ = m_project->Template();
    // Argument 2 is the template ID and defaults to 0. Arguments 0 and 1 are the selection offset
    // and size, cut to 32 bits.
    templ->SetTemplateID(request.IntArgumentOr(2, 0));
    templ->SetSelectOffset(uint32_t(request.Int64Argument(0)));
    templ->SetSelectSize(uint32_t(request.Int64Argument(1)));
    m_templateSelected = true;
}

void TFrmmain::CmdSetDesction(const TFlashRequest &request)
{
    const int position = request.IntArgument(0);
    // The photo texts are compared before and after the dialog, so a dialog closed without changes
    // leaves no undo entry.
    TPhotoTexts before(*m_project);
    m_features->EditDescription(*this, position);
    TPhotoTexts after(*m_project);
    if (after == before)
        return;
    const TImageObj *photo = PhotoAt(*m_project, position);
    // The undo entry is named after the photo's file name, or has no name when no photo is at that
    // position.
    const QString name = photo ? QFileInfo(photo->SrcFile()).fileName() : QString();
    m_undo.push(std::make_unique<TCaptionCommand>(*this, std::move(before), std::move(after), name).release());
}

void TFrmmain::CmdSortPhotos(const TFlashRequest &request)
{
    // Sorting is refused while an import runs.
    if (m_import) {
        ShowStatus(QStringLiteral("Still adding photos..."));
        return;
    }
    const std::optional<PhotoSortKey> key = PhotoSortKeyNamed(request.Argument(0));
    if (!key)
        throw AppError(QStringLiteral("'%1' is no way to sort photos").arg(request.Argument(0)));
    // No command comes back when the photos are already in that order.
    if (std::unique_ptr<QUndoCommand> sort = MakeSortCommand(*this, *key))
        m_undo.push(sort.release());
    else
        ShowStatus(QStringLiteral("The photos are in that order already"));
}

void TFrmmain::CmdSetCaption(const TFlashRequest &request)
{
    // No edit comes back when there is nothing to change, and then nothing is pushed.
    if (std::unique_ptr<QUndoCommand> edit = MakeCaptionEdit(*this, request.IntArgument(0), request.Argument(1)))
        m_undo.push(edit.release());
}

void TFrmmain::CmdAddMusic(const TFlashRequest &)
{
    m_features->MusicSettings(*this);
    CallUI(QStringLiteral("SetMusicInfo"), {MakeMusicInfoXml(*m_project)});
}

void TFrmmain::CmdOpenRecent(const TFlashRequest &request)
{
    const QString path = request.Argument(0);
    // Opened only if the recent project is still a file; otherwise the path goes to the status
    // bar.
    if (QFileInfo(path).isFile())
        m_features->OpenProject(*this, path);
    else
        ShowStatus(QStringLiteral("The project is no longer there: ") + path);
}

void TFrmmain::CmdOpenOutput(const TFlashRequest &)
{
    const QString output = m_project->OutputPath();
    // The last output file is shown in the file manager if it exists. Otherwise the output folder
    // is opened if it is a directory, and nothing happens when neither exists.
    if (!output.isEmpty() && QFileInfo(output).isFile())
        Desktop().ShowInFileManager(output);
    else if (QFileInfo(m_project->Seting()->OutPut()).isDir())
        Desktop().OpenUrl(QUrl::fromLocalFile(m_project->Seting()->OutPut()));
}

void TFrmmain::CmdUploadWeb(const TFlashRequest &)
{
    m_features->UploadWebGallery(*this);
    CallUI(QStringLiteral("SetPublishInfo"), {MakePublishInfoXml(*m_project)});
}

void TFrmmain::CmdSetTemplate(const TFlashRequest &) { m_features->TemplateSettings(*this); }

void TFrmmain::CmdInitComplate(const TFlashRequest &)
{
    ShowProjectInfo();
    ShowRecentProjects();
    // The project and recent list are shown first. A project given as the first parameter is
    // opened only if it is an existing file.
    if (m_parameters.isEmpty())
        return;
    if (m_flash)
        m_flash->Widget()->repaint();
    if (QFileInfo(m_parameters.first()).isFile())
        m_features->OpenProject(*this, m_parameters.first());
}

void TFrmmain::CmdPreViewFlash(const TFlashRequest &)
{
    if (!CheckHasPhotos(*m_project, this))
        return;
    TSeting *seting = m_project->Seting();
    const int width = seting->Width();
    const int height = seting->Height();
    m_project->SetOutputKind(PublishKind::Preview);
    // The preview fits the editor UI: 55 pixels for its frame, then 16:9 less a margin.
    // nearbyint rounds halves to even.
    const int controlHeight = m_flash ? m_flash->Widget()->height() : 0;
    // Example: a control 455 high gives (455 - 55) * 0.75 = 300 for the height and 300 * 16 / 9 -
    // 120 = 413.33, so 413, for the width.
    const int previewHeight = int(std::nearbyint((controlHeight - 55) * 0.75));
    seting->SetHeight(previewHeight);
    seting->SetWidth(int(std::nearbyint(previewHeight * 16.0 / 9.0 - 120)));
    // Puts the user's own size back once the preview export has run, also when it throws.
    struct Restore {
        TSeting *seting;
        int width, height;
        ~Restore()
        {
            seting->SetWidth(width);
            seting->SetHeight(height);
        }
    } restore{seting, width, height};
    m_features->Export(*this, PublishKind::Preview);
}
