#pragma once
// The installed font families, listed once per process on first request.

#include <string>

// Lists the families on the first call; the number listed, 0 when text cannot work here.
int InstalledFontCount();
// The family at index; false before the list is made or for an index outside it.
bool InstalledFontName(int index, std::u16string *name);
