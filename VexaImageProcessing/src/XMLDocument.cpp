/*
 * Saves and loads a document's editing script as XML. The script holds the output path and type,
 * the background (either a picture path or a sized colour canvas), the crop, the rotation and
 * flip, the text layers and the filter list. Write builds the tree with pugixml, formats every
 * number without the locale and writes the text through QSaveFile. Read reads the file under a
 * size cap and parses it, then fills the bound document in a fixed order: output settings,
 * background, crop, turns, texts and filters. Numbers that do not parse read as 0 throughout.
 */
#include "XMLDocument.h"

#include "FileAccess.h"
#include "ImageDocument.h"
#include "ImageLog.h"

#include <QSaveFile>
#include <QString>

#include <pugixml.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>

namespace {

// Far beyond any script the editor writes (a few kilobytes), but a bound on what one file costs.
constexpr qint64 kMaxScriptBytes = 64LL << 20;

std::string Utf8(const std::u16string &text)
{
    return QString::fromStdU16String(text).toStdString();
}

std::u16string Utf16(const char *text)
{
    return QString::fromUtf8(text).toStdU16String();
}

// Numbers are written and read without the locale: "." always separates the decimals.
std::string Decimal(long long value)
{
    char text[32];
    // 32 bytes hold any long long in decimal (at most 20 characters with its sign), so to_chars
    // cannot run out of room here.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

std::string Fixed10(double value)
{
    // 400 bytes cover the largest finite double in fixed form: 309 integer digits plus the sign,
    // the point and 10 decimals. Example: 0.25 is written as 0.2500000000.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 10);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0.0000000000");
}

std::string Shortest(double value)
{
    char text[64];
    // This is the shortest text that reads back to the same double, so 0.1 is written as 0.1.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return result.ec == std::errc() ? std::string(text, result.ptr) : std::string("0");
}

// The integer part of a size, kept in range.
long long Truncated(float value)
{
    // NaN and infinities become 0, and other values are clamped before the cast so it cannot
    // overflow. Example: 12.7 gives 12, and -3e12 gives -1000000000.
    return std::isfinite(value) ? (long long)std::clamp(value, -1e9f, 1e9f) : 0;
}

std::string_view Trimmed(const char *text)
{
    std::string_view view(text);
    const auto first = view.find_first_not_of(" \t\r\n");
    // Empty or all-blank text gives an empty view, which the parsers below read as 0.
    if (first == std::string_view::npos)
        return {};
    return view.substr(first, view.find_last_not_of(" \t\r\n") - first + 1);
}

// A decimal integer; what does not parse reads as 0.
long long ParseInteger(const char *text)
{
    const std::string_view view = Trimmed(text);
    long long value = 0;
    // from_chars takes a leading number even when text follows it, so "12px" reads 12. A leading
    // "+" does not parse, so "+5" reads 0.
    if (std::from_chars(view.data(), view.data() + view.size(), value).ec != std::errc())
        return 0;
    return value;
}

int ParseInt(const char *text)
{
    const long long value = ParseInteger(text);
    // Out-of-range values read as 0 rather than being clamped: "3000000000" gives 0.
    return value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max() ? 0 : int(value);
}

double ParseDouble(const char *text)
{
    const std::string_view view = Trimmed(text);
    double value = 0;
    // from_chars also accepts "inf" and "nan", which the isfinite test turns into 0; out-of-range
    // values fail and read 0 too.
    if (std::from_chars(view.data(), view.data() + view.size(), value).ec != std::errc() ||
        !std::isfinite(value))
        return 0;
    return value;
}

void AddText(pugi::xml_node parent, const char *name, const std::string &text)
{
    parent.append_child(name).append_child(pugi::node_pcdata).set_value(text.c_str());
}

void AddAttribute(pugi::xml_node node, const char *name, const std::string &value)
{
    node.append_attribute(name).set_value(value.c_str());
}

void WriteBackground(pugi::xml_node document, const CImageDocument &image)
{
    pugi::xml_node background = document.append_child("Background");
    if (image.backgroundIsPicture) {
        AddAttribute(background, "type", "image");
        AddText(background, "srcPath", Utf8(image.sourcePath));
        return;
    }
    AddAttribute(background, "type", "color");
    AddText(background, "Width", Decimal(image.canvasWidth));
    AddText(background, "Height", Decimal(image.canvasHeight));
    // The colour is written signed, so 0xFFFFFFFF appears as -1; ReadBackground accepts both
    // forms.
    AddText(background, "Color", Decimal(int32_t(image.canvasColor)));
}

void WriteCrop(pugi::xml_node document, VexaRect crop)
{
    pugi::xml_node node = document.append_child("Crop");
    // A written crop always has validate set to 1, so reading it back always applies the crop,
    // even one covering the whole picture.
    AddAttribute(node, "validate", "1");
    AddText(node, "x", Fixed10(crop.x));
    AddText(node, "y", Fixed10(crop.y));
    AddText(node, "w", Fixed10(crop.width));
    AddText(node, "h", Fixed10(crop.height));
}

void WriteText(pugi::xml_node list, const CTextLayer &layer)
{
    pugi::xml_node text = list.append_child("Text");
    AddText(text, "Caption", Utf8(layer.caption));
    pugi::xml_node font = text.append_child("Font");
    AddAttribute(font, "name", Utf8(FaceName(layer.font)));
    // The size is truncated to a whole number, which matches ReadText's integer parse: 12.5 is
    // saved as 12.
    AddAttribute(font, "size", Decimal(Truncated(layer.font.size)));
    AddAttribute(font, "alpha", Decimal(layer.font.alpha));
    AddAttribute(font, "color", Decimal(int32_t(layer.font.color)));
    AddAttribute(font, "style", Decimal(layer.font.style));
    AddAttribute(font, "alignment", Decimal(layer.font.alignment));
    pugi::xml_node rect = text.append_child("Rect");
    AddAttribute(rect, "x", Shortest(layer.x));
    AddAttribute(rect, "y", Shortest(layer.y));
    AddAttribute(rect, "w", Shortest(layer.width));
    AddAttribute(rect, "h", Shortest(layer.height));
    AddText(text, "Rotate", Decimal(layer.rotation));
    AddText(text, "Flip", Decimal(layer.flipFlags));
}

void WriteFilter(pugi::xml_node list, const EffectParams &record)
{
    pugi::xml_node filter = list.append_child("Filter");
    AddAttribute(filter, "id", Decimal(record.id));
    AddText(filter, "Param1", Decimal(record.param1));
    AddText(filter, "Param2", Decimal(record.param2));
    AddText(filter, "Param3", Decimal(record.param3));
}

void ReadBackground(pugi::xml_node background, CImageDocument &image)
{
    const std::string_view type = background.attribute("type").value();
    // A missing Background node, or an unknown type, leaves the background as it was.
    if (type == "color") {
        image.backgroundIsPicture = false;
        // Only what this script gives: a size or colour left from an earlier script would make a
        // canvas that neither script describes.
        image.canvasWidth = image.canvasHeight = 0;
        image.canvasColor = 0;
        if (pugi::xml_node width = background.child("Width"))
            image.canvasWidth = ParseInt(width.child_value());
        if (pugi::xml_node height = background.child("Height"))
            image.canvasHeight = ParseInt(height.child_value());
        if (pugi::xml_node color = background.child("Color")) // signed or unsigned form
            image.canvasColor = uint32_t(ParseInteger(color.child_value()));
        image.MakeCanvas();
    } else if (type == "image") {
        image.backgroundIsPicture = true;
        image.sourcePath = Utf16(background.child("srcPath").child_value());
        image.MakePicture();
    }
}

void ReadCrop(pugi::xml_node node, CImageDocument &image)
{
    const pugi::xml_attribute validate = node.attribute("validate");
    // Without validate the crop is kept. A validate of 0 resets it to the whole picture. Any other
    // value reads the listed coordinates over the current crop, so a missing coordinate keeps its
    // current value.
    if (!validate)
        return;
    if (ParseInteger(validate.value()) == 0) {
        image.SetScriptCrop(kWholePicture);
        return;
    }
    VexaRect crop = image.Crop();
    const std::pair<const char *, double *> values[] = {
        {"x", &crop.x}, {"y", &crop.y}, {"w", &crop.width}, {"h", &crop.height}};
    for (const auto &[name, value] : values)
        if (pugi::xml_node child = node.child(name))
            *value = ParseDouble(child.child_value());
    image.SetScriptCrop(crop);
}

void ReadText(pugi::xml_node text, CTextList &texts)
{
    pugi::xml_node caption = text.child("Caption");
    if (!caption)
        return;
    CTextLayer layer;
    layer.caption = Utf16(caption.child_value());
    // A font without a size gets 10. A missing Font or Rect node yields empty attributes, so x and
    // y read as 0.
    layer.font.size = 10.0f;
    pugi::xml_node font = text.child("Font");
    if (pugi::xml_attribute name = font.attribute("name"))
        SetFaceName(layer.font, Utf16(name.value()));
    if (pugi::xml_attribute size = font.attribute("size"))
        layer.font.size = float(ParseInt(size.value()));
    if (pugi::xml_attribute alpha = font.attribute("alpha"))
        layer.font.alpha = ParseInt(alpha.value());
    if (pugi::xml_attribute color = font.attribute("color"))
        layer.font.color = uint32_t(ParseInteger(color.value()));
    if (pugi::xml_attribute style = font.attribute("style"))
        layer.font.style = ParseInt(style.value());
    if (pugi::xml_attribute alignment = font.attribute("alignment"))
        layer.font.alignment = ParseInt(alignment.value());
    pugi::xml_node rect = text.child("Rect");
    layer.x = ParseDouble(rect.attribute("x").value());
    layer.y = ParseDouble(rect.attribute("y").value());
    // Rotation is kept to quarter turns 0..3: 5 gives 1, and -1 gives 3. Flip keeps only the two
    // flip bits.
    layer.rotation = ParseInt(text.child("Rotate").child_value()) & 3;
    layer.flipFlags = ParseInt(text.child("Flip").child_value()) & (kFlipHorizontal | kFlipVertical);
    texts.Append(std::move(layer));
}

void ReadFilter(pugi::xml_node filter, CFilterList &filters)
{
    pugi::xml_attribute id = filter.attribute("id");
    // A filter without an id is skipped; missing parameters read as 0.
    if (!id)
        return;
    filters.Add(EffectParams{ParseInt(id.value()), ParseInt(filter.child("Param1").child_value()),
                             ParseInt(filter.child("Param2").child_value()),
                             ParseInt(filter.child("Param3").child_value())});
}

} // namespace

bool CXMLDocument::Write(const std::u16string &path) const
{
    pugi::xml_document xml;
    pugi::xml_node declaration = xml.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    declaration.append_attribute("encoding").set_value("UTF-8");
    pugi::xml_node root = xml.append_child("ImageProcess");
    AddAttribute(root, "version", "1.0.0.0");
    pugi::xml_node document = root.append_child("Document");
    AddAttribute(document, "outpath", Utf8(m_document.outputPath));
    AddAttribute(document, "type", Decimal(m_document.outputType));
    WriteBackground(document, m_document);
    WriteCrop(document, m_document.Crop());
    AddText(document, "Rotate", Decimal(m_document.Rotation()));
    AddText(document, "Flip", Decimal(m_document.FlipFlags()));
    pugi::xml_node texts = document.append_child("TextList");
    for (const CTextLayer &layer : m_document.Texts().Layers())
        WriteText(texts, layer);
    pugi::xml_node filters = document.append_child("FilterList");
    for (const CFilterList::Node &node : m_document.Filters().Nodes())
        WriteFilter(filters, node.record);

    std::ostringstream text;
    // The whole text is formatted in memory before the file is opened.
    xml.save(text, "\t", pugi::format_default, pugi::encoding_utf8);
    const std::string bytes = text.str();
    QSaveFile file(QString::fromStdU16String(path));
    // An empty path fails before anything is written. QSaveFile replaces the target only on
    // commit, so a failed or short write leaves an existing script as it was.
    if (path.empty() || !file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()) || !file.commit()) {
        ImageLog("cannot write the edit script %s", Utf8(path).c_str());
        return false;
    }
    return true;
}

bool CXMLDocument::Read(const std::u16string &path)
{
    std::string why;
    // The read is bounded by kMaxScriptBytes, and why receives the reason when it fails.
    const std::optional<QByteArray> read = ReadRegularFile(QString::fromStdU16String(path), kMaxScriptBytes, why);
    if (!read) {
        ImageLog("cannot read the edit script %s: %s", NameBytes(QString::fromStdU16String(path)).c_str(), why.c_str());
        return false;
    }
    const QByteArray &bytes = *read;
    pugi::xml_document xml;
    // parse_ws_pcdata keeps text made only of whitespace, so a caption of spaces is read as
    // written instead of being dropped.
    const pugi::xml_parse_result parsed =
        xml.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default | pugi::parse_ws_pcdata);
    // The root element's name is not checked; only its Document child is required.
    const pugi::xml_node document = xml.document_element().child("Document");
    if (!parsed || !document) {
        ImageLog("not an edit script: %s", Utf8(path).c_str());
        return false;
    }
    // The output path and type change only when their attributes are present.
    if (pugi::xml_attribute outPath = document.attribute("outpath"))
        m_document.outputPath = Utf16(outPath.value());
    if (pugi::xml_attribute type = document.attribute("type"))
        m_document.outputType = ParseInt(type.value());
    ReadBackground(document.child("Background"), m_document);
    ReadCrop(document.child("Crop"), m_document);
    // A missing Rotate or Flip reads as 0.
    m_document.SetScriptTurns(ParseInt(document.child("Rotate").child_value()),
                              ParseInt(document.child("Flip").child_value()));
    // Text layers are added in file order.
    for (pugi::xml_node text : document.child("TextList").children("Text"))
        ReadText(text, m_document.Texts());
    for (pugi::xml_node filter : document.child("FilterList").children("Filter"))
        ReadFilter(filter, m_document.Filters());
    return true;
}
