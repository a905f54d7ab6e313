/*
 * Holds every kind's traits in one constant table: KindTraits reads its row by the kind's number,
 * and KindOfCommandName searches it for a command name.
 */
#include "publish/PublishKindTraits.h"

#include <iterator>

namespace {

// In the order of the kinds' numbers.
constexpr TPublishKindTraits Table[] = {
    {PublishKind::Movie, "swf", ".swf", true, MadeGallery::None, Packaging::None},
    {PublishKind::Program, "exe", ".exe", false, MadeGallery::None, Packaging::Program},
    {PublishKind::WebPage, "html", ".html", false, MadeGallery::None, Packaging::WebPage},
    {PublishKind::Email, "email", ".swf", true, MadeGallery::OneFileBesideMovie, Packaging::None},
    {PublishKind::ScreenSaver, "scr", ".scr", false, MadeGallery::None, Packaging::ScreenSaver},
    {PublishKind::Preview, nullptr, ".swf", false, MadeGallery::PreviewWebGallery, Packaging::None},
    {PublishKind::WebGallery, "web", "", false, MadeGallery::WebGalleryAtOutput, Packaging::None},
    {PublishKind::SingleFile, "single", ".html", false, MadeGallery::OneFileAtOutput, Packaging::None},
};

} // namespace

const TPublishKindTraits &KindTraits(PublishKind kind)
{
    // The kind's numeric value is the row index, so a lookup is correct only while the rows keep
    // the enum's order.
    const auto index = static_cast<size_t>(kind);
    // A kind number from outside the table (a damaged caller) is published as a movie.
    return index < std::size(Table) ? Table[index] : Table[0];
}

std::optional<PublishKind> KindOfCommandName(const QString &name)
{
    for (const TPublishKindTraits &traits : Table) {
        // Rows without a command name are skipped, so the preview is never matched; the comparison
        // is case-sensitive and the first matching row wins, so "SWF" gives nothing.
        if (traits.CommandName && name == QLatin1String(traits.CommandName))
            return traits.Kind;
    }
    return std::nullopt;
}
