/*
 * Prepares the photo editor's run and takes its results back. The hand-off document lists every
 * photo, either by its edit script or by its source and a fresh edit-copy name. It is written
 * through QSaveFile to the work folder before the editor is started with arguments naming it. When
 * the editor reports a save, the photo switches to its edited copy: it gets a new thumbnail, a new
 * preview image when it is near the front, and loses its published copy.
 */
#include "UPhotoEdit.h"

#include "UPhotoList.h"
#include "platform/AppError.h"
#include "platform/Desktop.h"
#include "platform/FileLocations.h"
#include "platform/Prompts.h"
#include "project/UDataDef.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <climits>
#include <pugixml.hpp>
#include <sstream>

namespace {

constexpr int ThumbWidth = 240, ThumbHeight = 180;

QByteArray Utf8(const QString &text) { return text.toUtf8(); }

void appendText(pugi::xml_node parent, const char *name, const QString &text)
{
    parent.append_child(name).text().set(Utf8(text).constData());
}

// The edit script beside an edited copy: its path with the extension ".xml".
QString editScriptPath(const QString &editFile)
{
    const QFileInfo info(editFile);
    // For "/w/IMG_1_edt.jpeg" this gives "/w/IMG_1_edt.xml"; completeBaseName drops only the last
    // suffix.
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(".xml");
}

// Building the document also changes the project: photos whose script is gone lose their edited
// mark, and each unedited photo gets a new edit-copy name.
QByteArray handOffDocument(TProjItem &project, int def)
{
    pugi::xml_document document;
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node root = document.append_child("imagelist");
    root.append_attribute("def") = def;
    // Names given out in this list, so that two photos of the same name never share a copy.
    QSet<QString> given;
    TImageObjList &photos = *project.Images();
    for (int i = 0; i < photos.Count(); ++i) {
        TImageObj &photo = *photos.Items(i);
        pugi::xml_node entry = root.append_child("Photo");
        entry.append_attribute("notifyParam") = photo.ID();
        pugi::xml_attribute type = entry.append_attribute("type");
        if (photo.ISEdit()) {
            type = "xml";
            const QString script = editScriptPath(photo.EditFile());
            appendText(entry, "SrcXmlFile", script);
            // Without a script the entry continues below as a plain image, and its type attribute
            // is rewritten to "image".
            if (!QFileInfo(script).isFile())
                photo.SetISEdit(false);
        }
        if (!photo.ISEdit()) {
            photo.SetEditFile(MakeEditFileName(photo.SrcFile(), given));
            given.insert(photo.EditFile());
            type = "image";
            appendText(entry, "SrcFile", photo.SrcFile());
            appendText(entry, "DesFile", photo.EditFile());
        }
    }
    std::ostringstream text;
    // Raw format writes the XML with no indentation or line breaks.
    document.save(text, "", pugi::format_raw, pugi::encoding_utf8);
    return QByteArray::fromStdString(text.str());
}

// The published copy of a photo is removed only when it is a file of the work folder that is
// neither the photo nor its edited copy: a publish that could not re-encode a photo packs the
// photo's own file.
bool isPublishedCopy(const TImageObj &photo)
{
    const QString out = QFileInfo(photo.OutFile()).absoluteFilePath();
    const QString folder = QFileInfo(WorkFolder()).absoluteFilePath();
    // cleanPath removes the work folder's trailing separator, so it has the same form as
    // absolutePath gives.
    return QFileInfo(out).absolutePath() == QDir::cleanPath(folder)
           && out != QFileInfo(photo.SrcFile()).absoluteFilePath()
           && out != QFileInfo(photo.EditFile()).absoluteFilePath();
}

} // namespace

QString HandOffFilePath()
{
    return WorkFolder() + QStringLiteral("TempEdit.xml");
}

TEditorCommandLine PhotoEditorCommandLine(const QString &listFile, const QString &endpoint)
{
    TEditorCommandLine line;
    line.program = ProgramFolder() + QStringLiteral("Phototrim.exe");
    // The arguments go as a list, so the list path needs no quoting there. The quoted text is
    // built only for the failure message.
    line.arguments = {QStringLiteral("--type=imagelist"), QStringLiteral("--srcListXML=") + listFile,
                      QStringLiteral("--notifyHandle=") + endpoint};
    line.text = line.program + QStringLiteral(" --type=imagelist --srcListXML=\"") + listFile
                + QStringLiteral("\" --notifyHandle=") + endpoint;
    return line;
}

void WriteHandOffFile(TProjItem &project, int def)
{
    const QString path = HandOffFilePath();
    MakeWorkFolder(WorkFolder());
    const QByteArray bytes = handOffDocument(project, def);
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the old hand-off only on commit, so a
    // short write or a failed commit leaves the old file as it was before the error is raised.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw AppError(QStringLiteral("The list of photos for the photo editor could not be written to %1.")
                           .arg(QDir::toNativeSeparators(path)));
}

void EditPhoto(TProjItem &project, int def, const QString &endpoint, QWidget *parent)
{
    // With no photos, nothing is written and the editor is not started.
    if (project.Images()->Count() == 0)
        return;
    WriteHandOffFile(project, def);
    const TEditorCommandLine line = PhotoEditorCommandLine(HandOffFilePath(), endpoint);
    if (!Desktop().StartProgram(line.program, line.arguments))
        ShowMessage(parent, line.text + QStringLiteral(" run is failed!"), PromptIcon::Error);
}

void PhotoEdited(TProjItem &project, TPhotoEditUI &ui, qint64 wParam, qint64 lParam)
{
    // The range check comes before the cast, so an lParam beyond int cannot wrap onto another
    // photo's ID.
    if (wParam != 1 || lParam < INT_MIN || lParam > INT_MAX)
        return;
    TImageObj *photo = FindPhotoById(project, int(lParam));
    // A photo deleted meanwhile, or a report that names no edited copy (the project was replaced
    // since the hand-off), changes nothing.
    if (!photo || !QFileInfo(photo->EditFile()).isFile())
        return;
    photo->SetISEdit(true);
    const int position = project.Images()->IndexOf(photo);
    photo->SetThumbFile(MakeThumbnail(photo->EditFile(), ThumbWidth, ThumbHeight));
    // Preview numbers are 1-based, so the photo at position 0 writes preview 1.
    if (position < PreviewImageCount) {
        WritePreviewImage(photo->EditFile(), position + 1);
        ui.RequestReloadImages();
    }
    if (!photo->OutFile().isEmpty()) {
        // The out file name is cleared even when the file itself stays on disk.
        if (isPublishedCopy(*photo))
            QFile::remove(photo->OutFile());
        photo->SetOutFile(QString());
    }
    // The position goes to the UI as text, together with the new thumbnail path.
    ui.CallUI(QStringLiteral("UpdateThumbImg"), {photo->ThumbFile(), QString::number(position)});
}
