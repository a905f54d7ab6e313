/*
 * Lists the installed font families once per process, on the first InstalledFontCount call, and
 * serves them by index.
 */
#include "FontList.h"

#include "ImagingPlatform.h"

#include <QFontDatabase>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

std::once_flag g_listed;
std::atomic<bool> g_ready{false};
std::vector<std::u16string> g_families;

} // namespace

int InstalledFontCount()
{
    std::call_once(g_listed, [] {
        // A failed start still ends the call_once for good: the count stays 0 and the list is
        // never retried.
        if (!StartTextPlatform())
            return;
        for (const QString &family : QFontDatabase::families())
            g_families.push_back(family.toStdU16String());
        g_ready = true;
    });
    return int(g_families.size());
}

bool InstalledFontName(int index, std::u16string *name)
{
    if (!g_ready || index < 0 || size_t(index) >= g_families.size())
        return false;
    *name = g_families[size_t(index)];
    return true;
}
