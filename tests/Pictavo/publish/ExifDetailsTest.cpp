// The photo details read from EXIF blocks made by code: what is read and how it is worded, in
// both byte orders, and blocks that are cut short or point where they should not.
#include "ExifFixtures.h"
#include "TestFiles.h"
#include "photos/ExifDetails.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Made on first use: the JPEG writer is there once the test's application is.
const QByteArray &PlainPicture()
{
    static const QByteArray picture = PlainJpeg(16, 12);
    return picture;
}

TPhotoDetails Read(const ExifBuilder &exif)
{
    return ReadPhotoDetails(ExifBuilder::Jpeg(exif.Tiff(), PlainPicture()));
}

void ExpectCamera(const TPhotoDetails &details)
{
    EXPECT_EQ(details.Taken, "2024-06-01T14:03:00");
    EXPECT_EQ(details.Camera, "Canon EOS 5D");
    EXPECT_EQ(details.Lens, "EF 35mm f/2");
    EXPECT_EQ(details.Exposure, QString::fromUtf8("1/250 s · f/5.6 · ISO 200 · 35 mm"));
}

TEST(ExifDetails, ReadsACamerasBlockInBothByteOrders)
{
    for (bool little : {false, true}) {
        SCOPED_TRACE(little ? "little-endian" : "big-endian");
        ExpectCamera(Read(CameraExif(little)));
    }
    // After other segments, and from a file.
    const QByteArray withJfif = ExifBuilder::Jpeg(CameraExif().Tiff(), PlainPicture());
    EXPECT_TRUE(withJfif.mid(2).startsWith("\xFF\xE1"));
    QTemporaryDir folder;
    WriteTestFile(folder.filePath("a.jpg"), PlainPicture().left(2) + QByteArray("\xFF\xE0\x00\x04xy", 6) + withJfif.mid(2));
    ExpectCamera(ReadPhotoDetailsFile(folder.filePath("a.jpg")));
    EXPECT_TRUE(ReadPhotoDetailsFile(folder.filePath("missing.jpg")).IsEmpty());
}

TEST(ExifDetails, WordsEachValueAsPeopleReadIt)
{
    struct Case {
        const char *name;
        std::vector<ExifEntry> main, settings;
        TPhotoDetails expected;
    };
    ExifBuilder e;
    const Case cases[] = {
        {"long exposure, wide aperture, phone lens", {}, {e.Rational(0x829A, 2, 1), e.Rational(0x829D, 18, 10), e.Rational(0x920A, 42, 10)},
         {{}, {}, {}, QString::fromUtf8("2 s · f/1.8 · 4.2 mm")}},
        {"fraction of a second over one", {}, {e.Rational(0x829A, 13, 10)}, {{}, {}, {}, "1.3 s"}},
        {"a maker that the model repeats", {e.Ascii(0x010F, "NIKON CORPORATION"), e.Ascii(0x0110, "NIKON D750")}, {}, {{}, "NIKON D750", {}, {}}},
        {"a model without its maker", {e.Ascii(0x010F, "Apple"), e.Ascii(0x0110, "iPhone 12")}, {}, {{}, "Apple iPhone 12", {}, {}}},
        {"only a maker", {e.Ascii(0x010F, "Fujifilm  ")}, {}, {{}, "Fujifilm", {}, {}}},
        {"a clock that was never set", {}, {e.Ascii(0x9003, "0000:00:00 00:00:00")}, {}},
        {"a date of blanks", {}, {e.Ascii(0x9003, "                   ")}, {}},
        {"a zero denominator and a zero value", {}, {e.Rational(0x829A, 1, 0), e.Rational(0x829D, 0, 1), e.Short(0x8827, 100)}, {{}, {}, {}, "ISO 100"}},
        {"control characters in a name", {e.Ascii(0x0110, "EOS\n<5D>\t")}, {}, {{}, "EOS <5D>", {}, {}}},
        {"a number where a text belongs", {{0x010F, 3, 1, e.U16(7)}}, {}, {}},
        {"several sensitivities", {}, {{0x8827, 3, 2, e.U16(400) + e.U16(800)}}, {{}, {}, {}, "ISO 400"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExifBuilder exif;
        exif.Main = c.main;
        exif.Settings = c.settings;
        const TPhotoDetails read = Read(exif);
        EXPECT_EQ(read.Taken, c.expected.Taken);
        EXPECT_EQ(read.Camera, c.expected.Camera);
        EXPECT_EQ(read.Lens, c.expected.Lens);
        EXPECT_EQ(read.Exposure, c.expected.Exposure);
    }
}

// Every prefix of a file gives what it holds in full, or nothing, never something else.
TEST(ExifDetails, FilesCutShortGiveWhatTheyHoldOrNothing)
{
    for (bool little : {false, true}) {
        const QByteArray full = ExifBuilder::Jpeg(CameraExif(little).Tiff(), PlainPicture());
        const TPhotoDetails whole = ReadPhotoDetails(full);
        for (qsizetype length = 0; length <= full.size(); ++length) {
            const TPhotoDetails part = ReadPhotoDetails(QByteArrayView(full).first(length));
            // The camera may be its maker alone, when the model lies past the cut.
            for (const auto &[got, want] : {std::pair{part.Taken, whole.Taken}, {part.Camera, whole.Camera},
                                            {part.Lens, whole.Lens}})
                EXPECT_TRUE(want.startsWith(got)) << length << ": " << got.toStdString();
        }
    }
}

TEST(ExifDetails, BlocksThatPointAnywhereAreReadWithinTheirBounds)
{
    ExifBuilder e;
    const QByteArray camera = CameraExif().Tiff();
    const auto patched = [&](qsizetype at, const QByteArray &bytes) { return QByteArray(camera).replace(at, bytes.size(), bytes); };
    // The main directory starts at 8: two entries, then the settings pointer at 8 + 2 + 24.
    const qsizetype pointerValue = 8 + 2 + 2 * 12 + 8;
    const struct {
        const char *name;
        QByteArray tiff;
    } cases[] = {
        {"settings pointing at the main directory", patched(pointerValue, e.U32(8))},
        {"settings pointing past the end", patched(pointerValue, e.U32(0xFFFFFFF0))},
        {"main directory past the end", patched(4, e.U32(0x7FFFFFFF))},
        {"more entries than the block holds", patched(8, e.U16(0xFFFF))},
        {"a text of four billion characters", patched(8 + 2 + 4, e.U32(0xFFFFFFFF))},
        {"a text whose value lies past the end", patched(8 + 2 + 8, e.U32(0xFFFFFFFE))},
        {"not a TIFF header", patched(2, e.U16(43))},
        {"no byte order", patched(0, "XX")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TPhotoDetails read = ReadPhotoDetails(ExifBuilder::Jpeg(c.tiff, PlainPicture()));
        EXPECT_TRUE(read.Taken.isEmpty() || read.Taken == "2024-06-01T14:03:00");
    }
    // A segment whose length runs past the file, no JPEG at all, and a JPEG without the block.
    for (const QByteArray &bytes : {QByteArray("\xFF\xD8\xFF\xE1\xFF\xFF" "Exif\0\0MM", 14), QByteArray("GIF89a"), PlainPicture(), QByteArray()})
        EXPECT_TRUE(ReadPhotoDetails(bytes).IsEmpty());
}

} // namespace
