// Audio and video pulled from one decoder on two threads at once: each consumer must be woken for
// its own packets, whatever the other one does, over many loads.

#include "CodecTestSupport.h"

#include <chrono>
#include <future>
#include <thread>

using namespace codectest;

namespace {

struct Pulled {
    double audioSeconds = 0;
    int pictures = 0;
};

// Loads av.avi, pulls all its audio on one thread and all its pictures on another, and unloads it.
Pulled PullBothStreams()
{
    LoadedFile file(Fixture("av.avi"));
    if (!file.decoder)
        return {};
    VexaResample(44100, 16, 2, file.decoder);
    Pulled pulled;
    std::thread audio([&] {
        auto frame = std::make_unique<AudioFrame>();
        size_t bytes = 0;
        while (VexaGetNextAudioFrame(frame.get(), file.decoder))
            bytes += frame->size;
        pulled.audioSeconds = bytes / 4 / 44100.0;
    });
    std::thread video([&] {
        std::vector<uint8_t> pixels(VexaGetVideoBuffersize(file.decoder));
        VideoFrame frame{pixels.data(), 0, 0, 0, int32_t(pixels.size()), 0, 0};
        while (VexaGetNextVideoFrame(&frame, file.decoder))
            ++pulled.pictures;
    });
    audio.join();
    video.join();
    return pulled;
}

} // namespace

TEST(ConsumerThreads, AudioAndVideoOnTwoThreadsBothReachTheEnd)
{
    constexpr int kCycles = 60;
    auto run = std::async(std::launch::async, [] {
        std::vector<Pulled> results;
        for (int i = 0; i < kCycles; ++i)
            results.push_back(PullBothStreams());
        return results;
    });
    if (run.wait_for(std::chrono::seconds(120)) != std::future_status::ready) {
        ADD_FAILURE() << "a consumer never woke for its packets";
        std::_Exit(1);
    }
    const std::vector<Pulled> results = run.get();
    for (int i = 0; i < kCycles; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(results[i].audioSeconds, 4.0, 0.1);
        EXPECT_EQ(results[i].pictures, 400);
    }
}
