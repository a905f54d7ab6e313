// Picture files that change under the reader, special files in place of pictures, and pictures
// whose data is missing.

#include "PictureFile.h"
#include "PictureFixtures.h"
#include "VexaImageProcessing.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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

} // namespace
