// Clips through the pull interface, sample for sample: a clip begins with the file's sample at
// its clip start and ends with the one before its clip end, alone and after a whole element, over
// PCM and MP3 sources. The MP3 is compared with the whole file decoded in one run.

#include "MixTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <sstream>

using namespace mixtest;

namespace {

constexpr int Rate = 44100;
constexpr int64_t BytesPerSecond = Rate * 2 * 2;
constexpr int64_t Ms = Second / 1000;
constexpr size_t Block = 2048;

// Timeline time of block k, as the engine reckons it.
int64_t BlockTime(int64_t k)
{
    return k * 4096 * Second / BytesPerSecond;
}

// Interleaved samples of a span (at 44 100 Hz stereo).
size_t SamplesOf(int64_t ticks)
{
    return size_t(ticks * BytesPerSecond / 2 / Second);
}

std::filesystem::path Mp3Fixture()
{
    const char *root = std::getenv("LUMIVUE_TEST_DATA");
    return std::filesystem::path(root ? root : "tests") / "VexaCodecs" / "fixtures" / "tone.mp3";
}

// The whole file as the mixer delivers it from its beginning.
std::vector<int16_t> WholeFile(const std::filesystem::path &path)
{
    Component c = NewComponent();
    EXPECT_NE(Add(c.get(), path), nullptr);
    return PullAll(c.get());
}

// Empty when `got` from `at` holds `want`; else where and how they first differ.
std::string Difference(const std::vector<int16_t> &got, size_t at, const std::vector<int16_t> &want,
                       size_t from, size_t count)
{
    std::ostringstream out;
    if (at + count > got.size() || from + count > want.size()) {
        out << "too short: " << got.size() << " samples mixed, " << want.size() << " in the file";
        return out.str();
    }
    for (size_t i = 0; i < count; ++i)
        if (got[at + i] != want[from + i]) {
            out << "sample " << i << " of " << count << ": mixed " << got[at + i] << ", file " << want[from + i];
            // Where the mixed run does begin in the file, if near.
            for (int shift = -3000; shift <= 3000; ++shift) {
                const ptrdiff_t other = ptrdiff_t(from) + shift * 2;
                if (other >= 0 && size_t(other) + 64 <= want.size()
                    && std::memcmp(&got[at], &want[size_t(other)], 64 * 2) == 0) {
                    out << "; the mix begins " << shift << " frames from the clip start";
                    break;
                }
            }
            return out.str();
        }
    return {};
}

bool Silent(const std::vector<int16_t> &v, size_t from)
{
    for (size_t i = from; i < v.size(); ++i)
        if (v[i] != 0)
            return false;
    return true;
}

struct Source {
    const char *what;
    std::filesystem::path path;
    std::vector<int16_t> samples; // what the file holds, decoded in one run
};

std::vector<Source> Sources()
{
    const std::vector<int16_t> pattern = Pattern(size_t(Rate) * 2 * 3);
    return {
        {"wav", WriteWav("clips.wav", Rate, 2, pattern), pattern},
        {"mp3", Mp3Fixture(), WholeFile(Mp3Fixture())},
    };
}

struct Clip {
    int64_t start, length;
};
// Starts inside packets (WAV packets hold 1024 frames, MP3 ones 1152) and in the first packet;
// 441 samples are 10 ms, so each falls on a sample.
const Clip kClips[] = {{1270 * Ms, 500 * Ms}, {10 * Ms, 300 * Ms}, {2000 * Ms, 700 * Ms}};

} // namespace

TEST(ClipSamples, AClipAloneIsExactlyItsPartOfTheFile)
{
    for (const Source &source : Sources()) {
        for (const Clip &clip : kClips) {
            SCOPED_TRACE(testing::Message() << source.what << " clip from " << clip.start / Ms << " ms");
            Component c = NewComponent();
            MusicElement *e = Add(c.get(), source.path);
            ASSERT_NE(e, nullptr);
            e->clipEnabled = 1;
            e->clipStart = clip.start;
            e->clipLength = clip.length;
            e->start = 3 * Second;

            const std::vector<int16_t> mix = PullAll(c.get());
            const size_t count = SamplesOf(clip.length);
            ASSERT_EQ(mix.size(), (count + Block - 1) / Block * Block);
            EXPECT_EQ(Difference(mix, 0, source.samples, SamplesOf(clip.start), count), "");
            EXPECT_TRUE(Silent(mix, count)) << "after the clip's end";
        }
    }
}

TEST(ClipSamples, AClipAfterAWholeElementBeginsAtItsStart)
{
    const auto other = WriteWav("before.wav", Rate, 2, std::vector<int16_t>(size_t(Rate) * 2 * 2, 1111));
    for (const Source &source : Sources()) {
        for (const Clip &clip : kClips) {
            SCOPED_TRACE(testing::Message() << source.what << " clip from " << clip.start / Ms << " ms");
            Component c = NewComponent();
            // The whole element ends where block 43 begins, so the clip enters there.
            MusicElement first{};
            other.u16string().copy(first.path, 259);
            first.length = BlockTime(43);
            first.volume = 100;
            ASSERT_TRUE(VexaAddMusicElementEx(&first, c.get()));
            MusicElement *e = Add(c.get(), source.path);
            ASSERT_NE(e, nullptr);
            e->clipEnabled = 1;
            e->clipStart = clip.start;
            e->clipLength = clip.length;
            e->start = first.length;

            const std::vector<int16_t> mix = PullAll(c.get());
            const size_t at = 43 * Block, count = SamplesOf(clip.length);
            ASSERT_GE(mix.size(), at + count);
            EXPECT_EQ(mix[at - 1], 1111);
            EXPECT_EQ(Difference(mix, at, source.samples, SamplesOf(clip.start), count), "");
            EXPECT_TRUE(Silent(mix, at + count)) << "after the clip's end";
        }
    }
}
