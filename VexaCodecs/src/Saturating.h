#pragma once
// 64-bit time arithmetic that holds at the type's limits instead of overflowing: times come from
// files and callers, and a far seek or a stream starting near the limit must not wrap around.

#include <cstdint>
#include <limits>

extern "C" {
#include <libavutil/mathematics.h>
}

// a + b, held at INT64_MIN or INT64_MAX.
inline int64_t SaturatingAdd(int64_t a, int64_t b)
{
    int64_t sum;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// a - b, held at INT64_MIN or INT64_MAX.
inline int64_t SaturatingSub(int64_t a, int64_t b)
{
    int64_t difference;
    if (!__builtin_sub_overflow(a, b, &difference))
        return difference;
    return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// `value` from time base `from` in time base `to`, rounded to nearest, held at the limits where
// av_rescale_q would give INT64_MIN for a result out of range.
inline int64_t SaturatingRescale(int64_t value, AVRational from, AVRational to)
{
    const int64_t rescaled = av_rescale_q(value, from, to);
    if (rescaled == std::numeric_limits<int64_t>::min() && value > 0)
        return std::numeric_limits<int64_t>::max();
    return rescaled;
}
