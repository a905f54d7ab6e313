/*
 * Reads the template catalogue XML afresh on each call and pulls one template's entry from it.
 * findEntry walks the children of ProjName/Templates for the first TemplateID that matches the
 * number in decimal. readEntry turns that entry into a range and four capability flags, and fails
 * as a whole if any field is missing or out of range. The file and in-memory variants differ only
 * in how the document is loaded, and the range lookups build on the file variant.
 */
#include "TemplateCatalog.h"

#include "platform/FileLocations.h"
#include "platform/XmlFile.h"

#include <QFileInfo>

namespace {

// The catalogue stores offsets and sizes with this amount added.
constexpr qint64 storedBias = 515;

std::optional<uint32_t> packNumber(const pugi::xml_node &entry, const char *name)
{
    const pugi::xml_node field = entry.child(name);
    if (!field)
        return std::nullopt;
    bool ok = false;
    // Example: stored text "615" gives 100. Text that is not a whole number, a value below the
    // bias, or a result above what 32 bits hold gives no result.
    const qint64 value = XmlTextContent(field).toLongLong(&ok) - storedBias;
    if (!ok || value < 0 || value > qint64(UINT32_MAX))
        return std::nullopt;
    return uint32_t(value);
}

std::optional<bool> capability(const pugi::xml_node &entry, const char *name)
{
    const pugi::xml_node field = entry.child(name);
    if (!field)
        return std::nullopt;
    // Only "True", in any letter case, is true; any other text, including empty text, is false. A
    // missing field gives no result instead.
    return XmlTextContent(field).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

std::optional<TemplateCatalogEntry> readEntry(const pugi::xml_node &entry)
{
    const auto offset = packNumber(entry, "MD5O");
    const auto size = packNumber(entry, "CRTS");
    const auto mousedrag = capability(entry, "mousedrag");
    const auto autocursor = capability(entry, "autocursor");
    const auto autoscroll = capability(entry, "autoscroll");
    const auto usespotlight = capability(entry, "usespotlight");
    // One missing or unreadable field rejects the whole entry.
    if (!offset || !size || !mousedrag || !autocursor || !autoscroll || !usespotlight)
        return std::nullopt;
    TemplateCatalogEntry result;
    result.Range = {*offset, *size};
    result.mousedrag = *mousedrag;
    result.autocursor = *autocursor;
    result.autoscroll = *autoscroll;
    result.usespotlight = *usespotlight;
    return result;
}

// The first entry of `templateId` in a catalogue read.
std::optional<TemplateCatalogEntry> findEntry(const pugi::xml_document &document, int templateId)
{
    const QString wanted = QString::number(templateId);
    const pugi::xml_node templates = document.child("ProjName").child("Templates");
    for (const pugi::xml_node entry : templates.children()) {
        // Matching compares text, so a TemplateID of "07" does not match 7, and children without a
        // TemplateID are skipped. The first match is final: if it is damaged, no later entry with
        // the same ID is tried.
        if (const pugi::xml_node id = entry.child("TemplateID"); id && XmlTextContent(id) == wanted)
            return readEntry(entry);
    }
    return std::nullopt;
}

} // namespace

QString TemplateCatalogPath()
{
    return ProgramFile(QStringLiteral("Res/TemplateXML.xml"));
}

std::optional<TemplateCatalogEntry> FindTemplateEntry(const QString &catalogPath, int templateId)
{
    // A missing path, or one that names a folder, gives no result before any parsing.
    if (!QFileInfo(catalogPath).isFile())
        return std::nullopt;
    pugi::xml_document document;
    if (!LoadXmlFile(catalogPath, document).wellFormed)
        return std::nullopt;
    return findEntry(document, templateId);
}

std::optional<TemplateCatalogEntry> FindTemplateEntryInText(const QByteArray &catalog, int templateId)
{
    pugi::xml_document document;
    if (!LoadXmlText(catalog, document).wellFormed)
        return std::nullopt;
    return findEntry(document, templateId);
}

std::optional<TemplateCatalogEntry> FindTemplateEntry(int templateId)
{
    return FindTemplateEntry(TemplateCatalogPath(), templateId);
}

std::optional<TemplateRange> LookupTemplateRange(int templateId)
{
    // The capability flags are dropped; only the range is returned.
    if (const auto entry = FindTemplateEntry(templateId))
        return entry->Range;
    return std::nullopt;
}

TemplateRange StartTemplateRange()
{
    return LookupTemplateRange(0).value_or(TemplateRange{});
}
