/*
 * Reads one timeline element's audio into the mix. Load opens the file and finds an audio stream,
 * Prepare sets the decoder's output format and turns the record's tick values into sample counts,
 * SeekTo places both the decoder and the delivered count, and ReadBlock decodes into a pending
 * buffer and hands out at most a block at a time through ApplyGain. Delivered is the shared
 * position: ApplyGain advances it per sample, the fades are measured against it, and Unplayed uses
 * it to cut a clip at its end.
 */
#include "MixElement.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The decode loop stops once a block's worth is pending, so at most BlockSamples − 1 leftover
// samples plus one frame of VEXA_AUDIO_FRAME_BYTES (half as many samples) are held.
constexpr size_t PendingSamples = VEXA_AUDIO_FRAME_BYTES / 2 + BlockSamples;

int16_t Clamp16(int64_t v)
{
    return int16_t(std::clamp<int64_t>(v, -32768, 32767));
}

int64_t SaturatingSum(int64_t a, int64_t b)
{
    int64_t sum;
    // Addition overflows only when both operands share a sign, so the sign of `b` tells which end
    // to saturate to.
    if (__builtin_add_overflow(a, b, &sum))
        return b < 0 ? INT64_MIN : INT64_MAX;
    return sum;
}

// `ticks` as a count of units of which there are `perSecond` in a second, saturating: a record's
// values may be anything the host wrote.
int64_t TicksToCount(int64_t ticks, int64_t perSecond)
{
    int64_t product;
    // Multiplying first keeps the sub-second part: 5,000,000 ticks at 88,200 samples per second
    // gives 441,000,000,000 / 10,000,000 = 44,100. Only when that product overflows are whole
    // seconds multiplied instead.
    if (!__builtin_mul_overflow(ticks, perSecond, &product))
        return product / TicksPerSecond;
    const int64_t seconds = ticks / TicksPerSecond;
    if (__builtin_mul_overflow(seconds, perSecond, &product))
        return seconds < 0 ? INT64_MIN : INT64_MAX;
    return product;
}

} // namespace

// Both buffers are written before they are read, so they are not cleared: clearing would take
// their full size in memory for every element added, long before any of it plays.
CMixElement::CMixElement()
    : Frame(std::make_unique_for_overwrite<AudioFrame>()), Pending(std::make_unique_for_overwrite<int16_t[]>(PendingSamples))
{
}

CMixElement::~CMixElement()
{
    Unload();
}

void CMixElement::Unload()
{
    VexaUnloadMediaFile(Decoder);
    Decoder = nullptr;
    VexaFreeFileFormatInfo(Info);
    Info = nullptr;
}

bool CMixElement::Load(bool byPath)
{
    // Releases any decoder and format info from an earlier load before opening again.
    Unload();
    if (!VexaMallocFileFormatInfo(&Info))
        return false;
    Decoder = VexaLoadMediaFile(Record.path, Info);
    if (!Decoder)
        return false;
    const StreamInfo *audio = nullptr;
    // Takes the first non-null stream whose type is 1.
    for (int i = 0; i < Info->count && !audio; ++i)
        if (Info->streams[i] && Info->streams[i]->type == 1)
            audio = Info->streams[i];
    if (!audio)
        return false;
    // Length comes from the stream's duration scaled by TicksPerSecond; the clip covers it all,
    // and a volume of 100 is the one ApplyGain passes through unscaled.
    if (byPath) {
        Record.clipEnabled = 0;
        Record.fadeIn = 0;
        Record.fadeOut = 0;
        Record.length = audio->duration * TicksPerSecond;
        Record.clipStart = 0;
        Record.clipLength = Record.length;
        Record.volume = 100;
    }
    // A default format so the counts are set; StartEngine prepares again for the format actually
    // mixed.
    Prepare(44100, 2);
    return true;
}

void CMixElement::Prepare(int rate, int channels)
{
    Rate = rate;
    Channels = channels;
    if (!Decoder)
        return;
    VexaResample(rate, 16, channels, Decoder);
    // Counts interleaved samples, the unit of Delivered: a 2 s span at 44,100 Hz stereo gives
    // Total 176,400.
    const int64_t perSecond = int64_t(rate) * channels;
    Total = TicksToCount(Span(), perSecond);
    FadeIn = std::max<int64_t>(TicksToCount(Record.fadeIn, perSecond), 0);
    FadeOut = std::max<int64_t>(TicksToCount(Record.fadeOut, perSecond), 0);
}

int64_t CMixElement::ClipStart() const
{
    return Record.clipEnabled ? std::max<int64_t>(Record.clipStart, 0) : 0;
}

int64_t CMixElement::Span() const
{
    if (!Record.clipEnabled)
        return std::max<int64_t>(Record.length, 0);
    int64_t span = std::max<int64_t>(Record.clipLength, 0);
    // A length of 0 or less counts as unknown and does not cap the clip; with length 10 s, clip
    // start 8 s and clip length 5 s the span is 2 s.
    if (Record.length > 0)
        span = std::min(span, std::max<int64_t>(Record.length - ClipStart(), 0));
    return span;
}

int64_t CMixElement::End() const
{
    return SaturatingSum(Start(), Span());
}

void CMixElement::SeekTo(int64_t offset)
{
    // The fades go on from the samples that lie before `offset`, as if they had been delivered.
    Delivered = TicksToCount(offset, int64_t(Rate) * Channels);
    PendingStart = PendingCount = 0;
    if (!Decoder)
        return;
    // The decoder's position is in the file, so the clip start is added to the offset within the
    // element.
    VexaSeekMediaFile(SaturatingSum(ClipStart(), offset), Decoder);
}

void CMixElement::ApplyGain(const int16_t *in, int16_t *out, int count)
{
    for (int i = 0; i < count; ++i) {
        // Counts from 1: the first sample of the element has n = 1.
        const int64_t n = ++Delivered;
        double v = Record.volume == 100 ? in[i] : std::trunc(Record.volume / 100.0 * in[i]);
        // With FadeIn 100, sample n = 25 keeps 1 − 75/100 = 0.25 of its value; from n = FadeIn on
        // it passes unchanged.
        if (FadeIn > n)
            v = std::trunc((1.0 - double(FadeIn - n) / double(FadeIn)) * v);
        // The last FadeOut samples scale by (Total − n) / FadeOut: with Total 1000 and FadeOut
        // 100, n = 950 keeps half, and n ≥ Total is silent.
        if (FadeOut > 0 && n > Total - FadeOut)
            v = n >= Total ? 0.0 : std::trunc(double(Total - n) / double(FadeOut) * v);
        // A volume above 100 can push a sample past the 16-bit range.
        out[i] = Clamp16(int64_t(v));
    }
}

int64_t CMixElement::Unplayed() const
{
    // Without a clip the element reads until the decoder gives no more frames.
    if (!Record.clipEnabled)
        return BlockSamples;
    // A clip ends with its last whole sample frame, not with the decoded block that holds it.
    return std::max<int64_t>(Total - Total % Channels - Delivered, 0);
}

bool CMixElement::ReadBlock(int16_t *out)
{
    // Zero once a clip has delivered all its samples.
    const size_t wanted = size_t(std::min<int64_t>(BlockSamples, Unplayed()));
    if (!Decoder || wanted == 0)
        return false;
    if (PendingCount < wanted) {
        // Moves the leftover samples to the front so decoded ones follow them.
        std::memmove(Pending.get(), Pending.get() + PendingStart, PendingCount * 2);
        PendingStart = 0;
        // A frame starting at or after the clip's end is not taken; one that straddles it is taken
        // whole and Unplayed trims it.
        const int64_t clipEnd = SaturatingSum(ClipStart(), Span());
        while (PendingCount < BlockSamples) {
            VexaFlushVideo(Decoder);
            if (!VexaGetNextAudioFrame(Frame.get(), Decoder))
                break;
            if (Record.clipEnabled && Frame->pts >= clipEnd)
                break;
            const size_t samples = size_t(Frame->size) / 2;
            std::memcpy(Pending.get() + PendingCount, Frame->data, samples * 2);
            PendingCount += samples;
        }
        if (PendingCount == 0)
            return false;
    }
    // Fewer than wanted only when decoding ran out; the rest of the block is silence.
    const int count = int(std::min(PendingCount, wanted));
    ApplyGain(Pending.get() + PendingStart, out, count);
    std::fill(out + count, out + BlockSamples, int16_t(0));
    PendingStart += size_t(count);
    PendingCount -= size_t(count);
    return true;
}
