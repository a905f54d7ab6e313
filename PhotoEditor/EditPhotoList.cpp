#include "EditPhotoList.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <pugixml.hpp>
#include <algorithm>
#include <string_view>

namespace {

QString textOf(const pugi::xml_node &parent, const char *name)
{
    return QString::fromUtf8(parent.child(name).text().get()).trimmed();
}

// Far beyond any hand-off file or edit script, but a bound on what one file costs.
constexpr qint64 MaxListBytes = 64LL << 20;

// Parses an XML file that must be a regular file: a FIFO in its place would block the editor
// before its window shows. False with `why` telling the reason in plain words.
bool loadXmlFile(const QString &path, pugi::xml_document &document, QString &why)
{
    QFile file(path);
    if (!OpenRegularFile(file, &why))
        return false;
    const QByteArray bytes = ReadAtMost(file, MaxListBytes);
    if (bytes.size() > MaxListBytes) {
        why = QStringLiteral("larger than %1 bytes").arg(MaxListBytes);
        return false;
    }
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.constData(), size_t(bytes.size()));
    if (!parsed)
        why = QStringLiteral("%1 (at byte %2)").arg(QString::fromUtf8(parsed.description())).arg(parsed.offset);
    return bool(parsed);
}

// What an edit script names: the picture it was made from and where it writes its result. The
// strip shows the result when it exists, else the source.
void readScriptFiles(TEditPhoto &photo)
{
    pugi::xml_document document;
    QString why;
    if (!loadXmlFile(photo.scriptFile, document, why))
        return;
    const pugi::xml_node edit = document.child("ImageProcess").child("Document");
    photo.srcFile = QString::fromUtf8(edit.child("Background").child("srcPath").text().get());
    photo.desFile = QString::fromUtf8(edit.attribute("outpath").value());
    photo.shownFile = QFileInfo(photo.desFile).isFile() ? photo.desFile : photo.srcFile;
    photo.turns = std::clamp(edit.child("Rotate").text().as_int(), 0, 3);
}

TEditPhoto scriptPhoto(const QString &script)
{
    TEditPhoto photo;
    photo.kind = TEditPhoto::Script;
    photo.scriptFile = script;
    readScriptFiles(photo);
    return photo;
}

TEditPhoto picturePhoto(const QString &source, const QString &destination)
{
    TEditPhoto photo;
    photo.srcFile = source;
    photo.desFile = destination;
    photo.scriptFile = ScriptBeside(destination);
    photo.shownFile = source;
    return photo;
}

QString editedNameBeside(const QString &picture)
{
    const QFileInfo info(picture);
    const QString base = info.path() + u'/' + info.completeBaseName() + QStringLiteral("_edited");
    QString candidate = base + QStringLiteral(".jpeg");
    for (int n = 1; QFileInfo::exists(candidate) || QFileInfo::exists(ScriptBeside(candidate)); ++n)
        candidate = base + QStringLiteral("(%1).jpeg").arg(n);
    return candidate;
}

} // namespace

void MarkSaved(TEditPhoto &photo)
{
    photo.saved = true;
    photo.kind = TEditPhoto::Script;
    readScriptFiles(photo);
}

QString DisplayName(const TEditPhoto &photo)
{
    return QFileInfo(photo.srcFile.isEmpty() ? photo.scriptFile : photo.srcFile).fileName();
}

QString ScriptBeside(const QString &picture)
{
    const QFileInfo info(picture);
    return info.path() + u'/' + info.completeBaseName() + QStringLiteral(".xml");
}

QString OriginalWrittenOver(const TEditPhoto &photo, const QList<TEditPhoto> &photos)
{
    // The library writes the picture under its output type's extension, whatever the name says.
    QStringList written{photo.scriptFile, photo.desFile};
    if (!photo.desFile.isEmpty()) {
        const QFileInfo picture(photo.desFile);
        for (const char *extension : {".jpeg", ".png", ".bmp"})
            written << picture.path() + u'/' + picture.completeBaseName() + QLatin1String(extension);
    }
    QList<QString> originals{photo.srcFile};
    for (const TEditPhoto &other : photos)
        originals << other.srcFile;
    for (const QString &original : originals) {
        for (const QString &file : written) {
            if (SameFile(file, original))
                return original;
        }
    }
    return {};
}

std::optional<THandOffList> ReadHandOffFile(const QString &path, QString &error)
{
    const QString shown = ShownFileName(QDir::toNativeSeparators(path));
    if (!PathExists(path)) {
        error = QStringLiteral("The list of photos to edit, %1, does not exist.").arg(shown);
        return std::nullopt;
    }
    pugi::xml_document document;
    QString why;
    if (!loadXmlFile(path, document, why)) {
        error = QStringLiteral("The list of photos to edit, %1, cannot be read: %2.").arg(shown, why);
        return std::nullopt;
    }
    const pugi::xml_node root = document.child("imagelist");
    if (!root) {
        error = QStringLiteral("The list of photos to edit, %1, is not a list of photos.").arg(shown);
        return std::nullopt;
    }
    THandOffList list;
    list.def = root.attribute("def").as_int(0);
    for (const pugi::xml_node node : root.children("Photo")) {
        // Every entry keeps its place, since "def" counts them; one that names no usable file
        // fails when it is opened.
        TEditPhoto photo = std::string_view(node.attribute("type").value()) == "xml"
                               ? scriptPhoto(textOf(node, "SrcXmlFile"))
                               : picturePhoto(textOf(node, "SrcFile"), textOf(node, "DesFile"));
        if (const pugi::xml_attribute id = node.attribute("notifyParam"))
            photo.notifyParam = id.as_int();
        list.photos << photo;
    }
    return list;
}

QList<TEditPhoto> PhotosFromFiles(const QStringList &files)
{
    QList<TEditPhoto> photos;
    for (const QString &file : files) {
        const QString path = QFileInfo(file).absoluteFilePath();
        if (path.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive))
            photos << scriptPhoto(path);
        else
            photos << picturePhoto(path, editedNameBeside(path));
    }
    return photos;
}
