// Seeking to times whose arithmetic leaves 64 bits: far past the end, and into a stream whose
// packets lie years apart.

#include "CodecTestSupport.h"

#include <cstdint>
#include <limits>

extern "C" {
#include <libavformat/avformat.h>
}

using namespace codectest;

namespace {

// Two packets of 0.1 s of silence (8 kHz mono 16-bit PCM) in NUT, the second `gap` seconds after
// the first, the first at `start` seconds. False when the muxer would not write it.
bool WriteTwoPackets(const std::filesystem::path &path, int64_t start, int64_t gap)
{
    AVFormatContext *out = nullptr;
    if (avformat_alloc_output_context2(&out, nullptr, "nut", path.c_str()) < 0)
        return false;
    AVStream *stream = avformat_new_stream(out, nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    stream->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    stream->codecpar->sample_rate = 8000;
    stream->codecpar->bits_per_coded_sample = 16;
    av_channel_layout_default(&stream->codecpar->ch_layout, 1);
    stream->time_base = AVRational{1, 8000};
    bool written = avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    for (const int64_t seconds : {start, start + gap}) {
        AVPacket *packet = av_packet_alloc();
        written = written && av_new_packet(packet, 1600) == 0;
        if (written) {
            std::fill_n(packet->data, 1600, 0);
            packet->pts = packet->dts = av_rescale_q(seconds, AVRational{1, 1}, stream->time_base);
            packet->duration = av_rescale_q(800, AVRational{1, 8000}, stream->time_base);
            packet->flags |= AV_PKT_FLAG_KEY;
            written = av_interleaved_write_frame(out, packet) == 0;
        }
        av_packet_free(&packet);
    }
    written = written && av_write_trailer(out) == 0;
    avio_closep(&out->pb);
    avformat_free_context(out);
    return written;
}

} // namespace

// A seek target is the time asked for in the stream's time base plus the stream's start, and
// the samples to drop after it are counted at the sample rate: 200 million seconds in are more
// samples than 64 bits hold once multiplied out. The counts saturate: a seek between the two
// packets delivers the second one whole, a seek past the end nothing.
TEST(SeekLimits, FarTargetsSaturate)
{
    constexpr int64_t kGap = 1000000000; // seconds, some 32 years
    for (const int64_t start : {int64_t(0), int64_t(1000000)}) {
        SCOPED_TRACE(start);
        const std::filesystem::path path = ScratchFolder() / "gap.nut";
        ASSERT_TRUE(WriteTwoPackets(path, start, kGap));
        LoadedFile gap(path);
        ASSERT_NE(gap.decoder, nullptr);
        ASSERT_EQ(VexaSeekMediaFile(200000000 * kTicksPerSecond, gap.decoder), 1);
        EXPECT_DOUBLE_EQ(DecodedSeconds(gap.decoder, 8000, 1), 0.1);
        VexaSeekMediaFile(std::numeric_limits<int64_t>::max(), gap.decoder);
        EXPECT_EQ(DecodedSeconds(gap.decoder, 8000, 1), 0.0);
    }
}
