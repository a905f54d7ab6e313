#pragma once
// The screen saver's pictures: JPEG decoding at the smallest size that still fills the screen,
// fitting into a frame, and the cross-fade between two frames. Pixels are 0x00RRGGBB.

#include <cstdint>
#include <string_view>
#include <vector>

namespace saver {

struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels; // row after row, top first
};

// Decodes a JPEG picture, at 1/2, 1/4 or 1/8 of its size where that still covers what fits into
// boxWidth × boxHeight. False when the data is not a JPEG picture that can be read.
bool DecodeJpeg(std::string_view data, int boxWidth, int boxHeight, Picture &picture);

// A width × height frame, black, holding `source` scaled to fit (its shape kept) in the middle.
Picture FitInto(const Picture &source, int width, int height);

// `out` = `from` and `to` mixed, `weight` (0..256) parts of 256 of `to`. All three the same size.
void Blend(const Picture &from, const Picture &to, int weight, Picture &out);

// Halves the brightness of the rows top ≤ y < bottom (the band behind a caption).
void DarkenRows(Picture &picture, int top, int bottom);

} // namespace saver
