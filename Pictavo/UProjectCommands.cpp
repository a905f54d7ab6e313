#include "UProjectCommands.h"

#include "UCommonPart.h"
#include "ULanguage.h"
#include "UMain.h"
#include "UMainFeatures.h"
#include "UMsgBox.h"
#include "UPhotoList.h"
#include "platform/FileLocations.h"
#include "platform/Prompts.h"
#include "project/ProjectFile.h"
#include "project/UDataDef.h"
#include "project/UPublicFunction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString ProjectFilter = QStringLiteral("Project File (*.vlpj)|*.vlpj");

// The three files an edited photo keeps: edited copy, edit script, thumbnail.
QStringList EditedFiles(const TImageObj &photo)
{
    return {photo.EditFile(), EditScriptPath(photo.EditFile()), photo.ThumbFile()};
}

// Copies over any file of the target's name; a failure is passed over.
void CopyReplacing(const QString &source, const QString &target)
{
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return;
    QFile::remove(target);
    QFile::copy(source, target);
}

// The editor UI's photo strip and the work folder are emptied before another project comes.
void ClearEditor(TFrmmain &window)
{
    window.StopImport();
    window.CallUI(QStringLiteral("ClearAllImage"));
    window.RefreshPhotoCount();
    window.UndoStack().clear();
    DeleteFolder(WorkFolder());
}

// The edited photos' files come back from the companion folder into this run's work folder, and
// the photos point there: the paths the project holds are those of the run that saved it, which
// may be another run's work folder or another machine's. Moving them is no change of the project.
void RestoreEditedCopies(TProjItem &project, const QString &companion)
{
    const bool modified = project.Modified();
    const QString work = WorkFolder();
    for (int i = 0; i < project.Images()->Count(); ++i) {
        TImageObj &photo = *project.Images()->Items(i);
        if (!photo.ISEdit())
            continue;
        QDir().mkpath(work);
        const QString edited = QFileInfo(photo.EditFile()).fileName();
        const QString thumbnail = QFileInfo(photo.ThumbFile()).fileName();
        for (const QString &name : {edited, QFileInfo(EditScriptPath(edited)).fileName(), thumbnail})
            if (!name.isEmpty())
                CopyReplacing(companion + QLatin1Char('/') + name, work + name);
        photo.SetEditFile(work + edited);
        photo.SetThumbFile(work + thumbnail);
    }
    project.SetModified(modified);
}

} // namespace

QString EditScriptPath(const QString &editFile)
{
    const QFileInfo info(editFile);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return editFile.left(editFile.size() - name.size()) + (dot >= 0 ? name.left(dot) : name) + QStringLiteral(".xml");
}

bool ConfirmDiscard(TFrmmain &window)
{
    const TProjItem &project = window.Project();
    if (project.Images()->Count() == 0)
        return true;
    const bool untitled = window.ProjectFileName().isEmpty();
    if (!untitled && !project.Modified())
        return true;
    const PromptAnswer answer =
        Prompts().Message(&window, LangText(QStringLiteral("msg_issave")), ProductTitle(), PromptButtons::YesNoCancel,
                          PromptIcon::Question);
    if (answer == PromptAnswer::No)
        return true;
    if (answer != PromptAnswer::Yes)
        return false;
    // A save that fails or is cancelled keeps the project, so nothing is lost.
    return untitled ? window.Features().SaveProjectAs(window)
                    : window.Features().SaveProjectTo(window, window.ProjectFileName());
}

bool NewProject(TFrmmain &window)
{
    if (!ConfirmDiscard(window))
        return false;
    ClearEditor(window);
    TProjItem &project = window.Project();
    project.Images()->Clear();
    project.Audios()->Clear();
    window.CallUI(QStringLiteral("ChangMainIndex"), {QStringLiteral("0")});
    window.SetProjectFileName(QString());
    window.RefreshPhotoCount();
    window.ShowProjectInfo();
    return true;
}

void OpenProjectDialog(TFrmmain &window)
{
    FileDialogRequest request;
    request.filter = ProjectFilter;
    request.initialFolder = window.RecentFolders().Folder(TRecentFolders::ProjectFolder);
    const QStringList chosen = Prompts().OpenFiles(&window, request);
    if (!chosen.isEmpty())
        OpenProject(window, chosen.first());
}

void OpenProject(TFrmmain &window, const QString &path)
{
    if (!ConfirmDiscard(window))
        return;
    ClearEditor(window);
    window.SetProjectFileName(path);
    TProjItem &project = window.Project();
    project.LoadFromFile(path);

    // Missing files are listed first, so the user can locate them before the rest is dropped.
    const QStringList missing = MissingFiles(project);
    if (!missing.isEmpty())
        RelocateFiles(project, ShowMissingFiles(&window, QFileInfo(path).fileName(), missing));
    QStringList dropped;
    RemoveMissingFiles(project, dropped);
    RestoreEditedCopies(project, CompanionFolder(path));
    window.ShowProjectPhotos();
    window.CallUI(QStringLiteral("ChangMainIndex"), {QStringLiteral("0")});
    window.ShowProjectInfo();
}

void SaveProject(TFrmmain &window)
{
    if (window.ProjectFileName().isEmpty())
        window.Features().SaveProjectAs(window);
    else
        window.Features().SaveProjectTo(window, window.ProjectFileName());
}

bool SaveProjectAs(TFrmmain &window)
{
    if (window.Project().Images()->Count() == 0)
        return false;
    FileDialogRequest request;
    request.filter = ProjectFilter;
    request.initialFolder = window.RecentFolders().Folder(TRecentFolders::ProjectFolder);
    QString name = Prompts().SaveFile(&window, request);
    if (name.isEmpty())
        return false;
    window.RecentFolders().SetFolder(TRecentFolders::ProjectFolder, QFileInfo(name).absolutePath());
    // Only the last four characters count: "tripvlpj" is kept as it is.
    if (name.right(4).toLower() != QLatin1String("vlpj"))
        name += QStringLiteral(".vlpj");
    if (!IsValidFileName(QFileInfo(name).fileName())) {
        ShowMessage(&window, LangText(QStringLiteral("msg_invalid_file")), PromptIcon::Warning);
        return false;
    }
    if (QFileInfo::exists(name) &&
        Prompts().Message(&window, LangText(QStringLiteral("msg_projectexists")), QString(), PromptButtons::YesNo,
                          PromptIcon::Question) !=
            PromptAnswer::Yes)
        return false;
    return window.Features().SaveProjectTo(window, name);
}

bool SaveProjectTo(TFrmmain &window, const QString &path)
{
    TProjItem &project = window.Project();
    if (project.Images()->Count() == 0)
        return false;
    const QString companion = CompanionFolder(path);
    if (QFileInfo(companion).isDir())
        DeleteFolder(companion);
    window.SetProjectFileName(path);
    project.SaveToFile(path);
    for (int i = 0; i < project.Images()->Count(); ++i) {
        const TImageObj &photo = *project.Images()->Items(i);
        if (!photo.ISEdit())
            continue;
        QDir().mkpath(companion);
        for (const QString &file : EditedFiles(photo))
            CopyReplacing(file, companion + QLatin1Char('/') + QFileInfo(file).fileName());
    }
    window.SetProjectFileName(path);
    return true;
}
