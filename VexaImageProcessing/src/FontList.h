#pragma once
// The installed font families, listed once per process, on the first request once text works.

#include <string>

// The number of families, 0 while text cannot work (see StartTextPlatform).
int InstalledFontCount();
// The family at index; false before the list is made or for an index outside it.
bool InstalledFontName(int index, std::u16string *name);
