#include "FontList.h"

#include "ImagingPlatform.h"

#include <QFontDatabase>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

std::mutex g_listing;
std::atomic<bool> g_ready{false};
std::vector<std::u16string> g_families;

} // namespace

int InstalledFontCount()
{
    std::lock_guard lock(g_listing);
    // Listed once the text platform is up; asked before that (on a thread where the library
    // makes no application), the list stays to be made.
    if (!g_ready && StartTextPlatform()) {
        for (const QString &family : QFontDatabase::families())
            g_families.push_back(family.toStdU16String());
        g_ready = true;
    }
    return g_ready ? int(g_families.size()) : 0;
}

bool InstalledFontName(int index, std::u16string *name)
{
    if (!g_ready || index < 0 || size_t(index) >= g_families.size())
        return false;
    *name = g_families[size_t(index)];
    return true;
}
