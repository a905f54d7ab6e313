/*
 * These free functions carry out New, Open, Save and Save As over TWindowHost. New and Open first
 * pass through ConfirmDiscard. They then call ClearEditor, which stops any import and empties the
 * UI strip, the undo history and the work folder before another project is loaded. Save As chooses
 * and checks a file name, then saves through window.SaveProjectTo, so the window's features do the
 * writing. SaveProjectTo writes the project file and its companion folder, and WarnOfWorkFiles
 * lists any files it could not keep. A cancelled or failed save returns false, so ConfirmDiscard
 * keeps the project.
 */
#include "UProjectCommands.h"

#include "platform/UCommonPart.h"
#include "platform/ULanguage.h"
#include "WindowHost.h"
#include "shell/dialogs/UMsgBox.h"
#include "photos/UPhotoList.h"
#include "photos/UWorkFiles.h"
#include "platform/FileLocations.h"
#include "platform/Prompts.h"
#include "platform/RegularFile.h"
#include "project/ProjectFile.h"
#include "project/UDataDef.h"
#include "project/URecentFolders.h"
#include "platform/UPublicFunction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUndoStack>

namespace {

const QString ProjectFilter = QStringLiteral("Project File (*.vlpj)|*.vlpj");

// The editor UI's photo strip and the work folder are emptied before another project comes.
void ClearEditor(TWindowHost &window)
{
    // The import is stopped first, so it cannot go on adding photos to the strip that is being
    // cleared.
    window.StopImport();
    window.CallUI(QStringLiteral("ClearAllImage"));
    window.RefreshPhotoCount();
    // Undo entries refer to the outgoing project's photos, so the history is emptied with them.
    window.UndoStack().clear();
    DeleteFolder(WorkFolder());
}

// Lists the files of the project folder that could not be kept or brought back.
void WarnOfWorkFiles(TWindowHost &window, const QString &lead, const QStringList &lines)
{
    // An empty list shows nothing.
    if (!lines.isEmpty())
        ShowMessage(window.Widget(), lead + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')), PromptIcon::Warning);
}

} // namespace

bool ConfirmDiscard(TWindowHost &window)
{
    const TProjItem &project = window.Project();
    // A project without photos is discarded without a question, even if it is untitled or has
    // music.
    if (project.Images()->Count() == 0)
        return true;
    const bool untitled = window.ProjectFileName().isEmpty();
    // A named project with no changes needs no save. An untitled one with photos is always asked
    // about.
    if (!untitled && !project.Modified())
        return true;
    const PromptAnswer answer =
        Prompts().Message(window.Widget(), LangText(QStringLiteral("msg_issave")), ProductTitle(), PromptButtons::YesNoCancel,
                          PromptIcon::Question);
    // "No" discards. Cancel, or any other answer such as closing the box, keeps the project.
    if (answer == PromptAnswer::No)
        return true;
    if (answer != PromptAnswer::Yes)
        return false;
    // A save that fails or is cancelled keeps the project, so nothing is lost.
    return untitled ? window.SaveProjectAs() : window.SaveProjectTo(window.ProjectFileName());
}

bool NewProject(TWindowHost &window)
{
    if (!ConfirmDiscard(window))
        return false;
    ClearEditor(window);
    TProjItem &project = window.Project();
    // Only photos and music are emptied; the template and publish settings carry over to the new
    // project.
    project.Images()->Clear();
    project.Audios()->Clear();
    // A new gallery goes somewhere new: it must not replace the last project's on the server.
    project.Seting()->SetUploadTarget(QString());
    window.CallUI(QStringLiteral("ChangMainIndex"), {QStringLiteral("0")});
    window.SetProjectFileName(QString());
    window.RefreshPhotoCount();
    window.ShowProjectInfo();
    return true;
}

void OpenProjectDialog(TWindowHost &window)
{
    FileDialogRequest request;
    request.filter = ProjectFilter;
    request.initialFolder = window.RecentFolders().Folder(TRecentFolders::ProjectFolder);
    request.title = QStringLiteral("Open Project");
    request.acceptLabel = QStringLiteral("Open");
    const QStringList chosen = Prompts().OpenFiles(window.Widget(), request);
    if (!chosen.isEmpty())
        OpenProject(window, chosen.first());
}

void OpenProject(TWindowHost &window, const QString &path)
{
    if (!ConfirmDiscard(window))
        return;
    ClearEditor(window);
    window.SetProjectFileName(path);
    TProjItem &project = window.Project();
    project.LoadFromFile(path);

    // Missing files are listed first, so the user can locate them before the rest is dropped.
    const QStringList missing = MissingFiles(project);
    // Missing files are offered for relocation first. Whatever is still missing afterwards is
    // removed by RemoveMissingFiles.
    if (!missing.isEmpty())
        RelocateFiles(project, ShowMissingFiles(window.Widget(), QFileInfo(path).fileName(), missing));
    QStringList dropped;
    RemoveMissingFiles(project, dropped);
    // Returns the companion-folder files that could not be restored; the warning appears only when
    // that list is non-empty.
    const QStringList notRestored = RestoreWorkFiles(project, path);
    window.ShowProjectPhotos();
    window.CallUI(QStringLiteral("ChangMainIndex"), {QStringLiteral("0")});
    window.ShowProjectInfo();
    WarnOfWorkFiles(window, QStringLiteral("Some of what %1 keeps beside it could not be brought back:")
                                .arg(ShownFileName(QFileInfo(path).fileName())),
                    notRestored);
}

void SaveProject(TWindowHost &window)
{
    // An untitled project goes to the Save As dialog instead.
    if (window.ProjectFileName().isEmpty())
        window.SaveProjectAs();
    else
        window.SaveProjectTo(window.ProjectFileName());
}

bool SaveProjectAs(TWindowHost &window)
{
    // With no photos there is nothing to save, so no dialog is shown and the result is false.
    if (window.Project().Images()->Count() == 0)
        return false;
    FileDialogRequest request;
    request.filter = ProjectFilter;
    request.initialFolder = window.RecentFolders().Folder(TRecentFolders::ProjectFolder);
    request.title = QStringLiteral("Save Project As");
    request.acceptLabel = QStringLiteral("Save");
    QString name = Prompts().SaveFile(window.Widget(), request);
    if (name.isEmpty())
        return false;
    // The folder is remembered as soon as a name is chosen, even if the name is rejected below.
    window.RecentFolders().SetFolder(TRecentFolders::ProjectFolder, QFileInfo(name).absolutePath());
    // Only the last four characters count: "tripvlpj" is kept as it is.
    if (name.right(4).toLower() != QLatin1String("vlpj"))
        name += QStringLiteral(".vlpj");
    // The check runs on the name after the extension was added.
    if (!IsValidFileName(QFileInfo(name).fileName())) {
        ShowMessage(window.Widget(), LangText(QStringLiteral("msg_invalid_file")), PromptIcon::Warning);
        return false;
    }
    // Overwriting an existing file needs an explicit Yes; any other answer returns false and
    // writes nothing.
    if (QFileInfo::exists(name) &&
        Prompts().Message(window.Widget(), LangText(QStringLiteral("msg_projectexists")), QString(), PromptButtons::YesNo,
                          PromptIcon::Question) !=
            PromptAnswer::Yes)
        return false;
    // This goes through the window rather than the local function, so the window's features (or a
    // test's) do the write.
    return window.SaveProjectTo(name);
}

bool SaveProjectTo(TWindowHost &window, const QString &path)
{
    TProjItem &project = window.Project();
    if (project.Images()->Count() == 0)
        return false;
    window.SetProjectFileName(path);
    project.SaveToFile(path);
    // A failure here only warns: the project file was already written, and the function still
    // returns true.
    WarnOfWorkFiles(window,
                    QStringLiteral("The project was saved, but these files could not be kept in its folder %1; "
                                   "the earlier copies there are kept:")
                        .arg(ShownFileName(CompanionFolder(path))),
                    SaveWorkFiles(project, path));
    window.SetProjectFileName(path);
    return true;
}
