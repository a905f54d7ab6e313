/*
 * Builds and runs the effect object an id names, and prepares caller buffers for a plain row copy.
 * FindEffect indexes a fixed runner table by id, and each runner maps percentage parameters into
 * its effect's own range. RowsOf checks a descriptor as ViewOf does but keeps a negative stride,
 * for use by CopyRows.
 */
#include "EffectRequest.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

#include "DirectEffects.h"
#include "FCPixelBilinearDistord.h"
#include "FCPixelLUTRoutine.h"

namespace vexa_effect {

namespace {

// clamp(trunc(value), low, high), computed without leaving the int range.
int TruncClamp(double value, int low, int high)
{
    // Comparing as double before casting keeps out-of-range values such as 3e9 from overflowing
    // the int conversion; they return high instead.
    return value <= low ? low : value >= high ? high : static_cast<int>(value);
}

// Percentage p to a level -100 to 100 (50 is neutral).
int SignedLevel(int32_t p)
{
    // Example: 75 gives 150 minus 100, which is 50; 150 is clamped to 200, giving 100.
    return TruncClamp(p / 100.0 * 200.0, 0, 200) - 100;
}

// Percentage p to a channel threshold 0 to 255.
int ChannelThreshold(int32_t p)
{
    // Example: 50 gives 127.5, truncated to 127.
    return TruncClamp(p / 100.0 * 255.0, 0, 255);
}

template <class Effect, class... Args>
void Run(PixelImage &image, Args &&...args)
{
    Effect effect(std::forward<Args>(args)...);
    ProcessImage(effect, image);
}

// Indexed by effect id; ids without an entry have no effect.
constexpr EffectRunner kRunners[] = {
    [](const EffectParams &, PixelImage &image) { Run<FCPixelGrayscale>(image); },
    [](const EffectParams &, PixelImage &image) { Run<FCPixelInvert>(image); },
    [](const EffectParams &p, PixelImage &image) { Run<FCPixelBrightness>(image, SignedLevel(p.param1)); },
    [](const EffectParams &p, PixelImage &image) { Run<FCPixelContrast>(image, SignedLevel(p.param1)); },
    [](const EffectParams &p, PixelImage &image) { Run<FCPixelGamma>(image, p.param1 / 10.0); },
    [](const EffectParams &, PixelImage &image) { Run<FCPixelColorTone>(image, 109, 90, 0); }, // sepia
    [](const EffectParams &p, PixelImage &image) { Run<FCPixelEmboss>(image, p.param1); },
    [](const EffectParams &, PixelImage &image) { Run<FCPixelFlipHorizontal>(image); },
    [](const EffectParams &, PixelImage &image) { Run<FCPixelFlipVertical>(image); },
    [](const EffectParams &p, PixelImage &image) {
        // Values below 2 in the first parameter become 1.
        Run<FCPixel3DGrid>(image, p.param1 < 2 ? 1 : p.param1, p.param2);
    },
    [](const EffectParams &p, PixelImage &image) { Run<FCPixelNoisify>(image, std::clamp(p.param1, 0, 100)); },
    [](const EffectParams &p, PixelImage &image) {
        // Example: 0 gives 2 levels and 100 gives 22; negative percentages are clamped up to 2.
        Run<FCPixelPosterize>(image, TruncClamp(p.param1 / 100.0 * 20.0 + 2.0, 2, std::numeric_limits<int>::max()));
    },
    [](const EffectParams &p, PixelImage &image) { Run<FCPixelSolarize>(image, ChannelThreshold(p.param1)); },
    [](const EffectParams &p, PixelImage &image) { Run<FCPixelThreshold>(image, ChannelThreshold(p.param1)); },
    [](const EffectParams &, PixelImage &image) { Run<FCPixelVideo>(image); },
    [](const EffectParams &p, PixelImage &image) {
        // The wavelength is twice the first parameter and the amplitude is the second, each first
        // raised to at least 1: 10 and 0 give 20.0 and 1.0.
        Run<FCPixelWave>(image, std::max(p.param1, 1) * 2.0, static_cast<double>(std::max(p.param2, 1)));
    },
    [](const EffectParams &, PixelImage &image) { Run<FCPixelHalftoneM3>(image); },
};

} // namespace

EffectRunner FindEffect(int32_t id)
{
    // Negative ids and ids past the table's end return null.
    return id >= 0 && id < static_cast<int32_t>(std::size(kRunners)) ? kRunners[id] : nullptr;
}

std::optional<RowRun> RowsOf(const EffectImage *image)
{
    if (image == nullptr || image->stride == 0)
        return std::nullopt;
    // The checks of an in-place effect hold for the row length whatever the direction.
    EffectImage upright = *image;
    // Widening to int64 before abs avoids overflow for the most negative int32 stride, which is
    // then capped at the int32 maximum.
    upright.stride = static_cast<int32_t>(std::min<int64_t>(std::abs(static_cast<int64_t>(image->stride)),
                                                            std::numeric_limits<int32_t>::max()));
    if (!ViewOf(&upright))
        return std::nullopt;
    // The signed stride is kept so that the rows of a negative-stride buffer are walked upward in
    // memory.
    return RowRun{image->pixels, image->stride, image->height};
}

void CopyRows(const RowRun &source, const RowRun &target)
{
    const int rows = std::min(source.rows, target.rows);
    // Each copied row is the shorter of the two row lengths.
    const std::size_t rowBytes = static_cast<std::size_t>(std::min(std::abs(source.stride), std::abs(target.stride)));
    // memmove: a caller may pass overlapping descriptors of one buffer.
    for (int i = 0; i < rows; ++i)
        std::memmove(target.first + target.stride * i, source.first + source.stride * i, rowBytes);
}

} // namespace vexa_effect
