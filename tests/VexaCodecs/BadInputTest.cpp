// Bad input: files that cannot be opened, damaged files, files changed while open, and
// unloading while the reader waits. None may crash or hang.

#include "CodecTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

using namespace codectest;

namespace {

std::filesystem::path ScratchCopy(const char *fixture, const std::string &name)
{
    const std::filesystem::path copy = ScratchFolder() / name;
    std::filesystem::copy_file(Fixture(fixture), copy, std::filesystem::copy_options::overwrite_existing);
    return copy;
}

} // namespace

TEST(BadInput, FilesThatCannotBeOpened)
{
    const std::filesystem::path empty = ScratchFolder() / "empty.mp3";
    std::ofstream(empty).close();
    const std::filesystem::path missing = ScratchFolder() / "no such file.wav";
    const std::filesystem::path garbage = Fixture("garbage.bin");
    const std::string invalidData = "-1094995529"; // FFmpeg's "invalid data" code
    const std::filesystem::path fifo = ScratchFolder() / "music.mp3";
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0); // opened, it would wait for a writer for ever
    const struct {
        std::filesystem::path path;
        std::string reason;
    } cases[] = {
        {missing, "media file(" + missing.string() + ")don't exist.."},
        {empty, "Failed to open media file(" + empty.string() + "), Error code: -22"},
        {garbage, "Failed to open media file(" + garbage.string() + "), Error code: " + invalidData},
        {ScratchFolder(), "media file(" + ScratchFolder().string() + ") is not a regular file"},
        {fifo, "media file(" + fifo.string() + ") is not a regular file"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture::Clear();
        FileFormatInfo *info = VexaMallocFileFormatInfo(nullptr);
        EXPECT_EQ(VexaLoadMediaFile(Wide(c.path).c_str(), info), nullptr);
        EXPECT_EQ(info->count, 0);
        VexaFreeFileFormatInfo(info);
        EXPECT_TRUE(LogCapture::Has("Vexa Codecs: " + c.reason));
        EXPECT_TRUE(LogCapture::Has("Vexa Codecs: failed to load media file(" + c.path.string() + ")"));
    }
    LogCapture::Clear();
    EXPECT_EQ(VexaLoadMediaFile(nullptr, nullptr), nullptr);
    EXPECT_TRUE(LogCapture::Has("Vexa Codecs: media file()don't exist.."));
}

// A 192-byte WAV whose header claims 1.7 GHz: refused at once instead of resampled from there.
TEST(BadInput, AbsurdSampleRateIsRefused)
{
    std::string wav = "RIFF";
    const auto put = [&wav](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            wav += char(value >> (8 * i));
    };
    put(184, 4);
    wav += "WAVEfmt ";
    put(16, 4), put(1, 2), put(1, 2), put(1700000000, 4), put(3400000000u, 4), put(2, 2), put(16, 2);
    wav += "data";
    put(148, 4);
    wav += std::string(148, '\x11');
    ASSERT_EQ(wav.size(), 192u);
    const std::filesystem::path path = ScratchFolder() / "fast.wav";
    std::ofstream(path, std::ios::binary) << wav;
    LogCapture::Clear();
    FileFormatInfo *info = VexaMallocFileFormatInfo(nullptr);
    EXPECT_EQ(VexaLoadMediaFile(Wide(path).c_str(), info), nullptr);
    VexaFreeFileFormatInfo(info);
    EXPECT_TRUE(LogCapture::Has("Vexa Codecs: audio sample rate 1700000000 is out of range"));
}

TEST(BadInput, LongAndNonAsciiPathsOpenTheirOwnFile)
{
    // Longer than 260 bytes, with characters outside ASCII: handed over whole, never cut.
    std::filesystem::path folder = ScratchFolder();
    for (int i = 0; i < 3; ++i)
        folder /= std::u16string(90, u'\u00e9');
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / u"t\u00f6ne \u97f3.mp3";
    std::filesystem::copy_file(Fixture("tone.mp3"), path);
    ASSERT_GT(path.string().size(), 520u);
    LoadedFile file(path);
    ASSERT_NE(file.decoder, nullptr);
    EXPECT_EQ(file.Audio()->duration, 4);
}

TEST(BadInput, DamagedFilesDecodeWhatTheyHold)
{
    const struct {
        const char *name;
        double minSeconds, maxSeconds;
    } cases[] = {
        {"truncated.mp3", 0.9, 1.2},  // 9000 of 32619 bytes: about a quarter of 4 s
        {"corrupt.mp3", 3.0, 4.1},    // 8000 bytes of PCM pasted over the middle
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LoadedFile file(Fixture(c.name));
        ASSERT_NE(file.decoder, nullptr);
        const double seconds = DecodedSeconds(file.decoder, 44100, 2);
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
    }
}

// A WAV header whose channel count times sample rate is beyond any int (found by fuzzing the mixing
// library): the file opens or is refused, with no arithmetic overflow on the way.
TEST(BadInput, HeaderWithAbsurdAudioFormat)
{
    const uint32_t rate = 704651008, dataBytes = 1600;
    const uint16_t pcm = 1, channels = 256, blockAlign = 1, bits = 8;
    const uint32_t chunk = 16, byteRate = 8000, riffBytes = 36 + dataBytes;
    std::string bytes = "RIFF";
    const auto put = [&bytes](const auto value) { bytes.append(reinterpret_cast<const char *>(&value), sizeof value); };
    put(riffBytes);
    bytes += "WAVEfmt ";
    put(chunk), put(pcm), put(channels), put(rate), put(byteRate), put(blockAlign), put(bits);
    bytes += "data";
    put(dataBytes);
    bytes.append(dataBytes, char(0x80));
    const std::filesystem::path path = ScratchFolder() / "absurd.wav";
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    LogCapture::Clear();
    LoadedFile file(path);
    EXPECT_TRUE(file.decoder || LogCapture::Has("Vexa Codecs: failed to load media file(" + path.string() + ")"));
}

TEST(BadInput, FileChangedWhileOpen)
{
    // The reader stops ahead of the consumer once the video queue is full, so these changes land
    // while the file is still being read.
    const std::filesystem::path deleted = ScratchCopy("av.avi", "deleted.avi");
    LoadedFile stillThere(deleted);
    ASSERT_NE(stillThere.decoder, nullptr);
    std::filesystem::remove(deleted);
    EXPECT_NEAR(DecodedSeconds(stillThere.decoder, 44100, 2), 4.0, 0.1);

    const std::filesystem::path truncated = ScratchCopy("av.avi", "truncated.avi");
    LoadedFile cut(truncated);
    ASSERT_NE(cut.decoder, nullptr);
    std::filesystem::resize_file(truncated, 20000);
    LogCapture::Clear();
    EXPECT_LE(DecodedSeconds(cut.decoder, 44100, 2), 4.1);
    EXPECT_TRUE(LogCapture::Has("Vexa Codecs: finish decode...."));
    // Into the cut part the seek may fail (the index points past the end); either way decoding
    // goes on, and the start is still there.
    VexaSeekMediaFile(2 * kTicksPerSecond, cut.decoder);
    DecodeBlocks(cut.decoder);
    ASSERT_EQ(VexaSeekMediaFile(0, cut.decoder), 1);
    EXPECT_GT(DecodedSeconds(cut.decoder, 44100, 2), 0.5);
}

TEST(BadInput, UnloadWhileTheReaderWaits)
{
    // Waiting for queue space (a video queue nobody empties), at end of input, or not yet started.
    for (const char *name : {"av.avi", "stereo16.wav", "tone.mp3"}) {
        for (int waitMs : {0, 100}) {
            SCOPED_TRACE(testing::Message() << name << " after " << waitMs << " ms");
            FileFormatInfo *info = nullptr;
            VexaMallocFileFormatInfo(&info);
            MediaDecoder *decoder = VexaLoadMediaFile(Wide(Fixture(name)).c_str(), info);
            ASSERT_NE(decoder, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
            EXPECT_EQ(VexaUnloadMediaFile(decoder), 1);
            VexaFreeFileFormatInfo(info);
        }
    }
}
