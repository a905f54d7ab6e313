// libFuzzer harness: any bytes as a media file, loaded, decoded (audio under a conversion target,
// and a few pictures), seeked inside, before and past the file, decoded again and unloaded.

#include "VexaCodecs.h"

extern "C" {
#include <libavutil/log.h>
}

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The scratch path made once in LLVMFuzzerInitialize and overwritten by every input; g_widePath
// holds the same characters as char16_t for the loader, widened one byte each, which keeps them
// intact because the mkstemp template is ASCII.
std::string g_path;
std::u16string g_widePath;
std::unique_ptr<AudioFrame> g_frame;

// Log sink given to VexaInitializeCodecs that drops every line.
void IgnoreLog(const char16_t *) {}

// `seconds` × `ticksPerSecond`, saturating: a damaged file may claim any duration.
int64_t Ticks(int64_t seconds, int64_t ticksPerSecond)
{
    int64_t ticks;
    // On overflow the sign of `seconds` picks the bound, since both callers pass a positive rate:
    // a claimed duration of INT64_MAX / 2 times 5000000 gives INT64_MAX.
    if (__builtin_mul_overflow(seconds, ticksPerSecond, &ticks))
        return seconds < 0 ? INT64_MIN : INT64_MAX;
    return ticks;
}

// Asks for up to `blocks` audio frames into the shared g_frame, stopping at the first one
// VexaGetNextAudioFrame does not deliver.
void Decode(MediaDecoder *decoder, int blocks)
{
    for (int i = 0; i < blocks; ++i) {
        VexaFlushVideo(decoder);
        if (!VexaGetNextAudioFrame(g_frame.get(), decoder))
            break;
    }
}

void DecodePictures(MediaDecoder *decoder, int pictures)
{
    // Pictures of absurd claimed sizes are left alone: the buffer is the caller's to provide.
    const int32_t size = VexaGetVideoBuffersize(decoder);
    // 16 << 20 is 16 MiB; sizes of zero, negative or above that skip picture decoding.
    if (size <= 0 || size > (16 << 20))
        return;
    std::vector<uint8_t> buffer(static_cast<size_t>(size));
    VideoFrame frame{buffer.data(), 0, 0, 0, size, 0, 0};
    // The loop condition does all the work: it stops after `pictures` frames or at the first
    // failure.
    for (int i = 0; i < pictures && VexaGetNextVideoFrame(&frame, decoder); ++i) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    av_log_set_level(AV_LOG_QUIET);
    VexaInitializeCodecs(&IgnoreLog);
    // mkstemp fills in the X's and creates the file; the descriptor is closed at once because each
    // input reopens the file by path.
    char name[] = "/tmp/vexacodecs-fuzz-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        std::abort();
    close(fd);
    g_path = name;
    g_widePath.assign(g_path.begin(), g_path.end());
    g_frame = std::make_unique<AudioFrame>();
    std::atexit([] { std::remove(g_path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Each input replaces the scratch file's contents; if it cannot be opened, the input is
    // skipped.
    FILE *file = std::fopen(g_path.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // Rows are {sample rate, bits, channels}; the all-zero last row means no resampling.
    static const int kTargets[][3] = {{44100, 16, 2}, {48000, 16, 2}, {22050, 8, 1}, {8000, 32, 6}, {0, 0, 0}};
    FileFormatInfo *info = VexaMallocFileFormatInfo(nullptr);
    if (MediaDecoder *decoder = VexaLoadMediaFile(g_widePath.c_str(), info)) {
        // The last input byte modulo 5 picks the row, and empty input picks the first: a last byte
        // of 9 gives row 4, so no resample.
        const int *target = kTargets[size ? data[size - 1] % 5 : 0];
        if (target[0])
            VexaResample(target[0], target[1], target[2], decoder);
        Decode(decoder, 24);
        DecodePictures(decoder, 4);
        int32_t width = 64, height = 48;
        VexaResizeVideoSize(&width, &height, decoder);
        DecodePictures(decoder, 2);
        // Duration of the last stream listed, or 1 with no streams; the three seeks go to that
        // many seconds at 5000000 ticks, to zero, then 10 seconds past it at 10000000 ticks.
        const int64_t length = info->count ? info->streams[info->count - 1]->duration : 1;
        VexaSeekMediaFile(Ticks(length, 5000000), decoder);
        Decode(decoder, 8);
        VexaSeekMediaFile(0, decoder);
        Decode(decoder, 8);
        // The guard keeps length + 10 from overflowing.
        VexaSeekMediaFile(Ticks(length > INT64_MAX - 10 ? length : length + 10, 10000000), decoder);
        Decode(decoder, 4);
        VexaUnloadMediaFile(decoder);
    }
    // Freed whether or not the load succeeded.
    VexaFreeFileFormatInfo(info);
    return 0;
}
