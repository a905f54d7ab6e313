// Picture files that change under the reader, special files in place of pictures, pictures
// whose data is missing, and pictures far larger than the copies made of them.

#include "MemoryUse.h"
#include "PictureFile.h"
#include "PictureFixtures.h"
#include "PngReducer.h"
#include "VexaImageProcessing.h"
#include "ZeroPng.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <cstdio>
#include <cstdlib>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A picture that compresses badly, so its file spans many pages.
QImage NoisePicture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    return image;
}

int SetSize(const QString &source, const QString &dest)
{
    return VexaSetImageSize(reinterpret_cast<const char16_t *>(source.utf16()),
                            reinterpret_cast<const char16_t *>(dest.utf16()), 64, 48, VEXA_OUT_JPEG, 80);
}

TEST(PictureFileTest, FileShortenedWhileReadIsAtWorstUnreadable)
{
    QTemporaryDir dir;
    const QImage picture = NoisePicture(600, 400);
    const struct {
        const char *name;
        QByteArray bytes;
        double keep; // fraction of the file left once it was opened
    } cases[] = {
        {"emptied.jpg", Encoded(picture, "jpeg", 100), 0.0},
        {"cut.jpg", Encoded(picture, "jpeg", 100), 0.3},
        {"emptied.png", Encoded(picture, "png"), 0.0},
        {"cut.png", Encoded(picture, "png"), 0.3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 64 * 1024);
        const QString path = dir.filePath(c.name);
        WriteTestFile(path, c.bytes);
        CPictureFile file(path);
        EXPECT_EQ(file.Size(), picture.size());
        ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), off_t(c.bytes.size() * c.keep)), 0);
        const QImage read = file.Read();
        if (!read.isNull()) {
            EXPECT_EQ(read.size(), picture.size());
        }
    }
}

// Runs `call` and tells whether it returned within a few seconds. A FIFO's reader that waits for a
// writer is woken by opening the FIFO for writing once the time is up, so a failing case ends.
template <typename Call>
bool ReturnsPromptly(const QString &fifo, Call call)
{
    std::mutex lock;
    std::condition_variable changed;
    bool returned = false;
    std::thread watchdog([&] {
        std::unique_lock guard(lock);
        if (!changed.wait_for(guard, std::chrono::seconds(3), [&] { return returned; })) {
            QFile writer(fifo);
            writer.open(QIODevice::WriteOnly); // ends the reader's wait with an empty stream
        }
    });
    const auto start = std::chrono::steady_clock::now();
    call();
    const auto took = std::chrono::steady_clock::now() - start;
    {
        std::lock_guard guard(lock);
        returned = true;
    }
    changed.notify_all();
    watchdog.join();
    return took < std::chrono::seconds(2);
}

TEST(PictureFileTest, ASmallPictureIsReadWithMemoryForItsSizeOnly)
{
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer's shadow memory leaves no room for an address space limit";
    QTemporaryDir dir;
    for (const char *format : {"png", "jpeg"}) {
        SCOPED_TRACE(format);
        const QString path = dir.filePath(QString::fromLatin1(format));
        WriteTestFile(path, Encoded(NoisePicture(40, 30), format));
        // Read once here, so that the image plugins are mapped before the limit.
        ASSERT_FALSE(CPictureFile(path).Read().isNull());
        EXPECT_TRUE(RunsWithinAddressSpace(256LL << 20, [&] {
            CPictureFile file(path);
            return file.Size() == QSize(40, 30) && !file.Read().isNull();
        }));
    }
}

TEST(PictureFileTest, SpecialFilesAreRefusedWithoutWaiting)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("photo.jpg");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(ReturnsPromptly(fifo, [&] { EXPECT_EQ(SetSize(fifo, dir.filePath("out.jpeg")), 0); }));
    EXPECT_TRUE(ReturnsPromptly(fifo, [&] { EXPECT_FALSE(CPictureFile(fifo).Size().isValid()); }));
    EXPECT_EQ(SetSize(QStringLiteral("/dev/zero"), dir.filePath("out.jpeg")), 0);
    EXPECT_EQ(SetSize(dir.path(), dir.filePath("out.jpeg")), 0);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out.jpeg")));
}

TEST(PictureFileTest, BmpWithRowsBeyondTheEndIsUnreadable)
{
    QTemporaryDir dir;
    const QByteArray bmp = Encoded(SplitPicture(64, 48), "bmp");
    QByteArray farData = bmp;
    farData[10] = char(0x00); // the rows start 1 MiB into a file that is far shorter
    farData[11] = char(0x00);
    farData[12] = char(0x10);
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"one-row.bmp", bmp.left(54 + 64 * 3)},
        {"all-but-one-row.bmp", bmp.left(bmp.size() - 64 * 3)},
        {"far.bmp", farData},
        {"header-only.bmp", bmp.left(30)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        WriteTestFile(path, c.bytes);
        EXPECT_TRUE(CPictureFile(path).Read().isNull());
        EXPECT_EQ(SetSize(path, dir.filePath("out.jpeg")), 0);
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("out.jpeg")));
    }
    const QString whole = dir.filePath("whole.bmp");
    WriteTestFile(whole, bmp);
    EXPECT_EQ(CPictureFile(whole).Read().size(), QSize(64, 48));
}

// A 16000 x 16000 PNG (a gigabyte as 32-bit pixels) made into a 1600 x 1200 copy, in a child
// process whose peak memory tells what the decoding took: a PNG is averaged row by row while it
// is decoded, an interlaced one (whose rows come in passes over the whole picture) is refused.
TEST(PictureFileTest, HugePicturesAreDecodedReducedOrRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char *name;
        QByteArray bytes;
        const char *expected; // what the child prints
    } cases[] = {
        {"rgb.png", ZeroPng(16000, 16000, 2), "copy 1200x1200 #000000"},
        {"interlaced.png", ZeroPng(16000, 16000, 2, true), "no copy"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto copyAndMeasure = [&] {
            QTemporaryDir dir;
            const QString path = dir.filePath(c.name), copy = dir.filePath("copy.jpeg");
            WriteTestFile(path, c.bytes);
            const int result = VexaSetImageSize(reinterpret_cast<const char16_t *>(path.utf16()),
                                                reinterpret_cast<const char16_t *>(copy.utf16()), 1600, 1200,
                                                VEXA_OUT_JPEG, 95);
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            const long peakMiB = usage.ru_maxrss >> 10;
            const QImage written = ReadBack(copy);
            if (result == 1)
                std::fprintf(stderr, "copy %dx%d %s, ", written.width(), written.height(),
                             qPrintable(written.pixelColor(600, 600).name()));
            else
                std::fprintf(stderr, "no copy, ");
            std::fprintf(stderr, "peak memory %ld MiB\n", peakMiB);
            dir.remove();
            std::exit(peakMiB < 256 ? 0 : 1);
        };
        EXPECT_EXIT(copyAndMeasure(), testing::ExitedWithCode(0), c.expected);
    }
}

// Each pixel of a reduced PNG is the mean of its block, blocks at the edges being smaller; the
// factor is the largest that keeps the picture at least the size asked for.
TEST(PictureFileTest, ReducedPngIsTheMeanOfItsBlocks)
{
    QImage picture(105, 61, QImage::Format_ARGB32);
    picture.fill(qRgb(200, 0, 0));
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 100; x < 105; ++x)
            picture.setPixel(x, y, x % 2 ? qRgb(0, 0, 200) : qRgb(0, 0, 100));
    for (int x = 0; x < 10; ++x)
        picture.setPixel(x, 0, qRgba(0, 0, 0, 0)); // a tenth of the first block is clear
    const QImage opaque = DecodePngReduced(Encoded(picture.convertToFormat(QImage::Format_RGB32), "png"), QSize(10, 6));
    ASSERT_EQ(opaque.size(), QSize(11, 7));
    EXPECT_EQ(opaque.format(), QImage::Format_RGB32);
    EXPECT_EQ(opaque.pixel(5, 3), qRgb(200, 0, 0));
    EXPECT_EQ(opaque.pixel(10, 6), qRgb(0, 0, 140)); // 3 columns of 100 and 2 of 200
    const QImage clear = DecodePngReduced(Encoded(picture, "png"), QSize(10, 6)).convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(clear.pixel(0, 0)), 230); // nine tenths opaque, the colour kept
    EXPECT_TRUE(Near(clear.pixel(0, 0), qRgb(200, 0, 0), 1));
    EXPECT_EQ(clear.pixel(1, 0), qRgb(200, 0, 0));
    EXPECT_EQ(DecodePngReduced(Encoded(picture, "png"), QSize(200, 6)).size(), QSize(105, 61));
    const QByteArray png = Encoded(picture, "png");
    EXPECT_TRUE(DecodePngReduced(png.left(png.size() / 2), QSize(10, 6)).isNull());
    EXPECT_TRUE(DecodePngReduced(Encoded(picture, "bmp"), QSize(10, 6)).isNull());

    // Indexed and grey pictures come out in colour like any other.
    QImage indexed(40, 30, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(200, 40, 20), qRgb(0, 0, 0)});
    indexed.fill(0);
    const QImage grey = SplitPicture(40, 30).convertToFormat(QImage::Format_Grayscale8);
    EXPECT_EQ(DecodePngReduced(Encoded(indexed, "png"), QSize(4, 3)).pixel(2, 1), qRgb(200, 40, 20));
    EXPECT_EQ(DecodePngReduced(Encoded(grey, "png"), QSize(4, 3)).pixel(0, 0), grey.pixel(0, 0));
}

} // namespace
