// After a seek the first sample delivered is the file's sample at the target, whether the queue
// served the seek or the demuxer did, for PCM and compressed audio.

#include "CodecTestSupport.h"
#include "MediaDecoder.h"

#include <chrono>
#include <thread>

using namespace codectest;

namespace {

constexpr int64_t kMs = kTicksPerSecond / 1000;

struct Decoder {
    explicit Decoder(const char *name) : handle(MediaDecoder::Load(Wide(Fixture(name)).c_str(), nullptr))
    {
        if (handle)
            handle->SetAudioTarget(44100, 16, 2);
    }
    ~Decoder() { delete handle; }
    MediaDecoder *handle;
};

// Waits until the reader has read the whole (small) file into the queue.
void WaitUntilRead(MediaDecoder *decoder)
{
    for (int stable = 0, last = -1; stable < 10; std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
        const int count = decoder->Stats().audioCount;
        stable = count == last ? stable + 1 : 0;
        last = count;
    }
}

std::vector<int16_t> Decode(MediaDecoder *decoder, int64_t *firstPts = nullptr)
{
    std::vector<int16_t> samples;
    auto frame = std::make_unique<AudioFrame>();
    while (decoder->GetNextAudioFrame(frame.get())) {
        if (firstPts && samples.empty())
            *firstPts = frame->pts;
        const auto *data = reinterpret_cast<const int16_t *>(frame->data);
        samples.insert(samples.end(), data, data + frame->size / 2);
    }
    return samples;
}

} // namespace

TEST(ExactSeek, TheFirstSampleIsTheOneAtTheTarget)
{
    enum class Served { Queue, Demuxer };
    for (const char *name : {"stereo16.wav", "tone.flac", "tone.mp3"}) {
        std::vector<int16_t> whole;
        {
            Decoder d(name);
            ASSERT_NE(d.handle, nullptr) << name;
            whole = Decode(d.handle);
        }
        for (Served served : {Served::Queue, Served::Demuxer}) {
            // 441 samples are 10 ms, so every target falls on a sample; none on a packet boundary.
            for (int64_t target : {270 * kMs, 10 * kMs, 610 * kMs}) {
                SCOPED_TRACE(testing::Message() << name
                                                << (served == Served::Queue ? " from the queue" : " by the demuxer")
                                                << " to " << target / kMs << " ms");
                Decoder d(name);
                WaitUntilRead(d.handle);
                if (served == Served::Demuxer) {
                    // Taking packets past the target leaves it before the queue's head.
                    auto frame = std::make_unique<AudioFrame>();
                    while (d.handle->GetNextAudioFrame(frame.get()) && frame->pts < target + 200 * kMs) {
                    }
                }
                const int seeks = d.handle->Stats().fileSeeks;
                ASSERT_TRUE(d.handle->Seek(target));
                EXPECT_EQ(d.handle->Stats().fileSeeks, seeks + (served == Served::Demuxer ? 1 : 0));

                int64_t pts = -1;
                const std::vector<int16_t> after = Decode(d.handle, &pts);
                EXPECT_NEAR(double(pts), double(target), 1.0);
                const size_t from = size_t(target * 44100 / kTicksPerSecond) * 2;
                ASSERT_EQ(after.size(), whole.size() - from);
                size_t differing = 0;
                while (differing < after.size() && after[differing] == whole[from + differing])
                    ++differing;
                EXPECT_EQ(differing, after.size()) << "first difference at sample " << differing;
            }
        }
    }
}
