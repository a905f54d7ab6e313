#pragma once
// Turns an effect request into its effect object and runs it over a picture.

#include "CPixBase.h"

namespace vexa_effect {

// Makes the effect object of a request from its parameters and runs it over the picture.
using EffectRunner = void (*)(const EffectParams &params, PixelImage &image);

// The runner of effect `id`, or null when the id names no effect. Runners may throw std::bad_alloc.
EffectRunner FindEffect(int32_t id);

// Rows of a caller's buffer for a plain copy: `first` is the pixel address, row i lies stride * i
// bytes from it (upward in memory for a negative stride) and is |stride| bytes long.
struct RowRun {
    uint8_t *first = nullptr;
    std::ptrdiff_t stride = 0;
    int rows = 0;
};

// The rows of a descriptor, or nothing when it could not be used safely (as ViewOf, except that
// a negative stride is accepted).
std::optional<RowRun> RowsOf(const EffectImage *image);

// Copies target-row-count rows of |target stride| bytes, row i to row i, bounded by the rows and
// row length that the source holds.
void CopyRows(const RowRun &source, const RowRun &target);

} // namespace vexa_effect
