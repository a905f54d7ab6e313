/*
 * Turns XML bytes or files into pugixml documents and gathers an element's text. declaredEncoding
 * reads the encoding name from a leading declaration. LoadXmlText gives pugixml the bytes
 * unchanged when pugixml can handle that encoding itself; otherwise it decodes them with Qt into
 * UTF-16 first. LoadXmlFile checks that the file opens and is small enough, then calls
 * LoadXmlText. XmlTextContent walks a node's subtree in document order without recursion.
 */
#include "XmlFile.h"

#include "RegularFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// The encoding named by an ASCII-compatible declaration, lower-cased; empty when none.
QByteArray declaredEncoding(const QByteArray &bytes)
{
    // Only a declaration at the very first byte counts, so a byte-order mark or a blank before
    // "<?xml" means no name is found.
    if (!bytes.startsWith("<?xml"))
        return {};
    const qsizetype end = bytes.indexOf("?>");
    static const QRegularExpression pattern(
        QStringLiteral("encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    // The search stops at "?>", or at the first 200 bytes when there is none. Example:
    // encoding="Windows-1252" gives "windows-1252".
    const auto match = pattern.match(QString::fromLatin1(bytes.left(end < 0 ? 200 : end)));
    return match.hasMatch() ? match.captured(1).toLower().toLatin1() : QByteArray();
}

bool pugixmlReadsDirectly(const QByteArray &encoding)
{
    // pugixml's own detection is used when no name is declared, for any name starting with "utf",
    // and for the two Latin-1 names.
    return encoding.isEmpty() || encoding.startsWith("utf") || encoding == "iso-8859-1" ||
           encoding == "latin1";
}

} // namespace

XmlLoadResult LoadXmlText(const QByteArray &bytes, pugi::xml_document &document, unsigned options)
{
    XmlLoadResult result;
    result.opened = true;
    options |= pugi::parse_declaration;
    const QByteArray encoding = declaredEncoding(bytes);
    pugi::xml_parse_result parsed;
    if (pugixmlReadsDirectly(encoding)) {
        parsed = document.load_buffer(bytes.constData(), size_t(bytes.size()), options,
                                      pugi::encoding_auto);
    } else {
        // A name Qt does not know is reported with opened true and wellFormed false.
        QStringDecoder decoder(encoding.constData());
        if (!decoder.isValid()) {
            result.error = QStringLiteral("unknown encoding %1").arg(QString::fromLatin1(encoding));
            return result;
        }
        const QString text = decoder.decode(bytes);
        // The decoded text goes in as UTF-16 with the encoding forced, so the old encoding name,
        // still in the declaration, is not used to read it a second time.
        parsed = document.load_buffer(text.utf16(), size_t(text.size()) * sizeof(char16_t),
                                      options, pugi::encoding_utf16);
    }
    result.wellFormed = bool(parsed);
    if (!parsed)
        result.error = QStringLiteral("%1 at offset %2")
                           .arg(QString::fromUtf8(parsed.description()))
                           .arg(qlonglong(parsed.offset));
    // Every result from here has opened true, and wellFormed only when pugixml succeeded; the
    // error gives pugixml's description and byte offset.
    return result;
}

XmlLoadResult LoadXmlFile(const QString &path, pugi::xml_document &document, unsigned options)
{
    XmlLoadResult result;
    QFile file(path);
    if (!OpenRegularFile(file, &result.error))
        return result;
    // Checked before reading, and again by what was read, in case the file grows meanwhile.
    const QByteArray bytes = file.size() > MaxXmlFileSize ? QByteArray() : ReadAtMost(file, MaxXmlFileSize);
    // Example: with the limit of 256 << 20 bytes, the message says 256 MB.
    if (file.size() > MaxXmlFileSize || bytes.size() > MaxXmlFileSize) {
        result.error = QStringLiteral("the file is larger than %1 MB, more than any such file can be").arg(MaxXmlFileSize >> 20);
        return result;
    }
    return LoadXmlText(bytes, document, options);
}

QString XmlTextContent(const pugi::xml_node &node)
{
    const auto isText = [](const pugi::xml_node &n) {
        return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata;
    };
    if (isText(node))
        return QString::fromUtf8(node.value());
    // Walked without recursion: element nesting in a file has no depth limit.
    QByteArray text;
    pugi::xml_node current = node.first_child();
    while (current) {
        if (isText(current))
            text += current.value();
        if (current.first_child()) {
            current = current.first_child();
            continue;
        }
        // The walk climbs until it reaches an ancestor that has a next sibling. Reaching `node`
        // ends it, so siblings of `node` itself are never read. Example: <a>x<b>y</b>z</a> gives
        // "xyz".
        while (current != node && !current.next_sibling())
            current = current.parent();
        if (current == node)
            break;
        current = current.next_sibling();
    }
    return QString::fromUtf8(text);
}
