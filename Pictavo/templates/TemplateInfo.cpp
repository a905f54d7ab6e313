/*
 * Writes a template's settings as TemplateInfo XML text, and converts the background colour
 * between the number the template stores and the QColor the dialog shows. Each setting becomes one
 * element in a fixed order, with flags as 1 or 0 and the scrolling type as text.
 */
#include "TemplateInfo.h"

#include "project/UDataDef.h"
#include "platform/UPublicFunction.h"

namespace {

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString dragTypeText(TDragType type)
{
    switch (type) {
    case st_Drag:
        return QStringLiteral("drag move");
    case st_Auto:
        return QStringLiteral("auto move");
    default:
        // Any type other than st_Drag and st_Auto, including st_Influence, is written as
        // "influence move".
        return QStringLiteral("influence move");
    }
}

QString element(const char *name, const QString &content)
{
    // Produces <name>content</name>; the content goes in without escaping.
    return QStringLiteral("<%1>%2</%1>").arg(QLatin1String(name), content);
}

// The platform colour form: red in the lowest byte, blue in the third.
uint32_t platformColor(const QColor &color)
{
    // Example: QColor(0x12, 0x34, 0x56) packs to 0x563412.
    return uint32_t(color.red()) | uint32_t(color.green()) << 8 | uint32_t(color.blue()) << 16;
}

} // namespace

QString MakeTemplateInfoXml(const TTemplate &settings)
{
    // The thumbnail path goes in unescaped, as the UI expects it.
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TemplateInfo>") +
           element("usebgimage", flag(settings.UseBgImage())) +
           element("colorvalue", QString::number(settings.BgColor())) +
           element("bgimage", settings.ThumbImg()) +
           element("useframe", flag(settings.UseFrame())) +
           element("uselight", flag(settings.UseLight())) +
           element("usefill", flag(settings.UseFill())) +
           element("autodelay", QString::number(settings.AutoDelay())) +
           element("dragtype", dragTypeText(settings.DragType())) +
           QStringLiteral("</TemplateInfo>");
}

int StoredBgColor(const QColor &shown)
{
    return int(ColorToRGB(platformColor(shown), 0));
}

QColor ShownBgColor(int bgColor)
{
    uint8_t alpha = 0;
    const uint32_t color = RGBToColor(uint32_t(bgColor), alpha);
    // Unpacks in the same byte order that platformColor packs; the alpha is not used.
    return QColor(int(color & 0xFF), int(color >> 8 & 0xFF), int(color >> 16 & 0xFF));
}
