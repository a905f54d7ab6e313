#pragma once
// The gallery bundle: the prepared gallery that a stand-alone program or screen saver carries
// between its host code and its movie, so that the host can show the gallery without reading the
// movie itself (no XML, JPEG encoder or toolkit in the host). Plain C++, shared by the gallery
// maker that writes it and the hosts that read it.
//
// A bundle is a run of entries followed by an 8-byte footer:
//   entry:  4 bytes name length (little-endian), the name (UTF-8, a relative path with '/'),
//           4 bytes data length (little-endian), the data; or, for a file the movie holds as it
//           is (a photo, the music), MovieRangeMark and then its offset and length in the movie
//           (4 bytes each, little-endian), so that the program does not carry it twice
//   footer: 4 bytes BundleMagic, 4 bytes the length of the entries (both little-endian)
// The footer ends where the movie's own block begins, so a host finds it from the movie's
// trailer. Entries whose name starts with '.' are for the host alone; the others are the files
// of the web gallery folder (index.html, player/, photos/, thumbs/ …).

#include <cstdint>

namespace gallery_bundle {

constexpr uint32_t BundleMagic = 0x4E42564Cu; // "LVBN" in the file
constexpr int FooterSize = 8;
constexpr uint32_t MovieRangeMark = 0xFFFFFFFFu;

// The slide list of the screen saver: one line per photo, "NAME<TAB>CAPTION\n", NAME being the
// entry of a baseline JPEG picture; captions hold no tab or line break.
constexpr const char *SlideListName = ".slides";

} // namespace gallery_bundle
