#include "UWorkFiles.h"

#include "UPhotoList.h"
#include "platform/FileLocations.h"
#include "platform/RegularFile.h"
#include "platform/XmlFile.h"
#include "project/ProjectFile.h"
#include "project/UDataDef.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace {

constexpr int BackgroundWidth = 960, BackgroundHeight = 540;

QString FileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

// Copies a regular file (never waiting on a FIFO) over any file of the target's name; false with
// `why` telling the reason.
bool CopyRegularFile(const QString &source, const QString &target, QString &why)
{
    if (SameFile(source, target))
        return true;
    QFile in(source);
    if (!OpenRegularFile(in, &why))
        return false;
    QFile out(target);
    if (!OpenNewFile(out, &why))
        return false;
    while (!in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() && in.error() != QFileDevice::NoError) {
            why = in.errorString();
            return false;
        }
        if (out.write(block) != block.size()) {
            why = out.errorString();
            return false;
        }
    }
    if (!out.flush()) {
        why = out.errorString();
        return false;
    }
    return true;
}

// Whether `path` lies in this run's work folder.
bool InWorkFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).absolutePath() == QDir::cleanPath(QFileInfo(WorkFolder()).absoluteFilePath());
}

// The work files a saved project keeps: the three files of each edited photo, and the background
// picture's reduced copy when it was made in the work folder (a picture elsewhere is the user's own
// and is found again by its path).
QStringList KeptFiles(const TProjItem &project)
{
    QStringList files;
    for (int i = 0; i < project.Images()->Count(); ++i) {
        const TImageObj &photo = *project.Images()->Items(i);
        if (photo.ISEdit())
            files << photo.EditFile() << EditScriptPath(photo.EditFile()) << photo.ThumbFile();
    }
    const TTemplate &templ = *project.Template();
    if (templ.UseBgImage() && InWorkFolder(templ.ThumbImg()))
        files << templ.ThumbImg();
    files.removeAll(QString());
    files.removeDuplicates();
    return files;
}

// The companion folder's file of that name when it is there (what was saved with the project),
// else the file where the project points; empty when neither is a regular file.
QString FoundCopy(const QString &companion, const QString &pointed)
{
    const QString kept = companion + QLatin1Char('/') + FileName(pointed);
    if (IsRegularFile(kept))
        return kept;
    return IsRegularFile(pointed) ? pointed : QString();
}

// Points an edit script at its edited copy's place in this run and at its photo's source, which
// may have been located elsewhere since. The rest of the script stays byte for byte.
void RepointEditScript(const QString &script, const QString &editFile, const QString &source)
{
    pugi::xml_document document;
    if (!LoadXmlFile(script, document, pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_declaration).wellFormed)
        return;
    pugi::xml_node edit = document.document_element().child("Document");
    if (!edit)
        return;
    edit.attribute("outpath").set_value(editFile.toUtf8().constData());
    pugi::xml_node background = edit.child("Background");
    if (QByteArray(background.attribute("type").value()) == "image")
        background.child("srcPath").text().set(source.toUtf8().constData());
    document.save_file(EncodedFileName(script).constData(), "", pugi::format_raw, pugi::encoding_utf8);
}

// Brings one edited photo's files back; its warnings are appended to `warnings`.
void RestoreEditedPhoto(TImageObj &photo, const QString &companion, QStringList &warnings)
{
    const QString work = WorkFolder();
    const QString edited = FoundCopy(companion, photo.EditFile());
    const QString script = FoundCopy(companion, EditScriptPath(photo.EditFile()));
    const QString thumbnail = FoundCopy(companion, photo.ThumbFile());
    const QString editFile = work + FileName(photo.EditFile());
    QString why;
    if (edited.isEmpty() || !CopyRegularFile(edited, editFile, why)) {
        warnings << QStringLiteral("The edited copy of %1 (%2) is not in the project folder %3%4; the original photo "
                                   "is used.")
                        .arg(ShownFileName(photo.SrcFile()), FileName(photo.EditFile()), ShownFileName(companion),
                             why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        photo.SetISEdit(false);
        return;
    }
    photo.SetEditFile(editFile);
    const QString scriptFile = EditScriptPath(editFile);
    if (!script.isEmpty() && CopyRegularFile(script, scriptFile, why))
        RepointEditScript(scriptFile, editFile, photo.SrcFile());
    else
        warnings << QStringLiteral("The edit script of %1 (%2) is not in the project folder %3; the edited photo is "
                                   "used, but editing it again starts from the original.")
                        .arg(ShownFileName(photo.SrcFile()), FileName(scriptFile), ShownFileName(companion));
    // A thumbnail that cannot be brought back is made again from the edited copy when shown.
    const QString thumbFile = work + FileName(photo.ThumbFile());
    if (!thumbnail.isEmpty() && !photo.ThumbFile().isEmpty())
        CopyRegularFile(thumbnail, thumbFile, why);
    if (!photo.ThumbFile().isEmpty())
        photo.SetThumbFile(thumbFile);
}

void RestoreBackground(TTemplate &templ, const QString &companion, QStringList &warnings)
{
    if (templ.ThumbImg().isEmpty())
        return;
    const QString kept = companion + QLatin1Char('/') + FileName(templ.ThumbImg());
    const QString copy = WorkFolder() + FileName(templ.ThumbImg());
    QString why;
    if (IsRegularFile(kept) && CopyRegularFile(kept, copy, why)) {
        templ.SetThumbImg(copy);
        return;
    }
    if (IsRegularFile(templ.ThumbImg()) || !templ.UseBgImage())
        return; // the user's own picture, or one not used
    if (IsRegularFile(templ.BgImage())) {
        templ.SetThumbImg(MakeThumbnail(templ.BgImage(), BackgroundWidth, BackgroundHeight));
        return;
    }
    warnings << QStringLiteral("The background picture %1 is gone, and its copy %2 is not in the project folder %3; "
                               "the gallery goes without a background picture.")
                    .arg(ShownFileName(templ.BgImage()), FileName(templ.ThumbImg()), ShownFileName(companion));
}

} // namespace

QString EditScriptPath(const QString &editFile)
{
    const QFileInfo info(editFile);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return editFile.left(editFile.size() - name.size()) + (dot >= 0 ? name.left(dot) : name) + QStringLiteral(".xml");
}

QStringList SaveWorkFiles(const TProjItem &project, const QString &projectPath)
{
    const QString companion = CompanionFolder(projectPath);
    const QString fresh = companion + QStringLiteral(".new");
    const QString old = companion + QStringLiteral(".old");
    RemoveTree(fresh);
    const QStringList files = KeptFiles(project);
    QStringList failures;
    const auto fail = [&failures](const QString &path, const QString &why) {
        failures << QStringLiteral("%1: %2").arg(ShownFileName(path), why);
    };
    if (!files.isEmpty() && !MakeFolders(fresh)) {
        fail(fresh, SystemErrorText(errno));
        RemoveTree(fresh);
        return failures;
    }
    for (const QString &file : files) {
        // The work folder holds the newest; the old companion folder what the project had.
        const QString kept = companion + QLatin1Char('/') + FileName(file);
        const QString source = IsRegularFile(file) ? file : IsRegularFile(kept) ? kept : QString();
        QString why = QStringLiteral("not found");
        if (source.isEmpty() || !CopyRegularFile(source, fresh + QLatin1Char('/') + FileName(file), why))
            fail(file, why);
    }
    // The old folder steps aside before the new one takes its name, so one of them is always whole.
    RemoveTree(old);
    const bool hadOld = QFileInfo(companion).isDir();
    bool replaced = false;
    if (hadOld && !RenamePath(companion, old)) {
        fail(companion, SystemErrorText(errno));
    } else if (!files.isEmpty() && !RenamePath(fresh, companion)) {
        fail(companion, SystemErrorText(errno));
        if (hadOld)
            RenamePath(old, companion);
    } else {
        replaced = true;
    }
    RemoveTree(replaced ? old : fresh);
    return failures;
}

QStringList RestoreWorkFiles(TProjItem &project, const QString &projectPath)
{
    const bool modified = project.Modified();
    const QString companion = CompanionFolder(projectPath);
    QStringList warnings;
    MakeWorkFolder(WorkFolder());
    for (int i = 0; i < project.Images()->Count(); ++i) {
        TImageObj &photo = *project.Images()->Items(i);
        if (photo.ISEdit())
            RestoreEditedPhoto(photo, companion, warnings);
    }
    RestoreBackground(*project.Template(), companion, warnings);
    project.SetModified(modified);
    return warnings;
}
