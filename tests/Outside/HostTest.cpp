// The parts of the stand-alone player and the screen-saver host: finding what a program file
// carries, writing it out, the cache of galleries, and the screen saver's pictures.
#include "AttachedMovie.h"
#include "GalleryFolder.h"
#include "HostCommand.h"
#include "SlideImage.h"
#include "GalleryBundleFormat.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

using namespace attached;

// Gives four bytes, least significant first, or most significant first when bigEndian is set, as
// the screen-saver layout stores the movie's length. 0x01020304 gives 04 03 02 01 by default.
std::string Number(uint32_t value, bool bigEndian = false)
{
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[size_t(bigEndian ? 3 - i : i)] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

// This is a bundle entry: name length, name, data length, data, with lengths as 32-bit
// little-endian numbers.
std::string Entry(const std::string &name, const std::string &data)
{
    return Number(uint32_t(name.size())) + name + Number(uint32_t(data.size())) + data;
}

// An entry whose data is `length` bytes of the movie from `offset`.
std::string MovieEntry(const std::string &name, uint32_t offset, uint32_t length)
{
    // MovieRangeMark stands where the data length would be, followed by an offset and a length
    // into the movie instead of the data.
    return Number(uint32_t(name.size())) + name + Number(gallery_bundle::MovieRangeMark) + Number(offset) + Number(length);
}

std::string Footed(const std::string &entries)
{
    // Entries followed by BundleMagic and their own size, the trailer from which Locate finds
    // where the bundle starts.
    return entries + Number(gallery_bundle::BundleMagic) + Number(uint32_t(entries.size()));
}

std::string ProgramFile(const std::string &host, const std::string &bundle, const std::string &movie)
{
    // The program layout: host, bundle with its trailer, movie, then 0xFA123456 and the movie's
    // length.
    return host + Footed(bundle) + movie + Number(0xFA123456u) + Number(uint32_t(movie.size()));
}

std::string SaverFile(const std::string &host, const std::string &bundle, const std::string &movie)
{
    const std::string front = host + Footed(bundle);
    // The movie's length is big-endian. The last four bytes are the little-endian offset of that
    // length, which is the size of host plus bundle.
    return front + Number(uint32_t(movie.size()), true) + movie + Number(uint32_t(front.size()));
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // An unreadable or missing file reads as empty, so it compares equal to "".
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString &path, const QByteArray &bytes)
{
    // Parent folders are made first. A failed ASSERT here returns only from this helper.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

void SetAge(const QString &path, time_t seconds)
{
    // Access and modification times are both set `seconds` into the past. These ages are what
    // ClearOldGalleries judges by.
    const utimbuf times{time(nullptr) - seconds, time(nullptr) - seconds};
    ASSERT_EQ(utime(path.toUtf8().constData(), &times), 0);
}

TEST(AttachedMovie, BothLayoutsGiveTheGalleryAndTheMovie)
{
    // The photo is not carried twice: its entry names where the movie holds it.
    const std::string bundle = Entry("index.html", "<html>") + MovieEntry("photos/0001.jpg", 4, 5);
    for (const Layout layout : {Layout::Program, Layout::ScreenSaver}) {
        SCOPED_TRACE(int(layout));
        const std::string file = layout == Layout::Program ? ProgramFile("HOST", bundle, "the movie")
                                                           : SaverFile("HOST", bundle, "the movie");
        Attachment found;
        ASSERT_TRUE(Locate(file, layout, found));
        EXPECT_EQ(found.Movie, "the movie");
        // Bundle holds the entries only, without the BundleMagic trailer.
        EXPECT_EQ(found.Bundle, bundle);
        std::vector<BundleEntry> entries;
        ASSERT_TRUE(ReadBundle(found.Bundle, found.Movie, entries));
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0].Data, "<html>");
        EXPECT_EQ(entries[1].Name, "photos/0001.jpg");
        EXPECT_EQ(entries[1].Data, "movie");
    }
}

TEST(AttachedMovie, DamagedFilesAreRefused)
{
    const std::string bundle = Entry("index.html", "<html>");
    const std::string program = ProgramFile("HOST", bundle, "movie");
    const std::string saver = SaverFile("HOST", bundle, "movie");
    // Each file is cut, padded or mislabelled so that a length or offset in it points outside the
    // file, or the wrong layout is read. "saver cut inside the movie" drops the movie's last two
    // bytes but keeps the final offset.
    const struct {
        const char *what;
        std::string file;
        Layout layout;
    } cases[] = {
        {"empty", "", Layout::Program},
        {"only a host", "HOST PROGRAM", Layout::Program},
        {"movie longer than the file", "HOST" + Number(0xFA123456u) + Number(100), Layout::Program},
        {"movie without a gallery", "HOST" + std::string("movie") + Number(0xFA123456u) + Number(5), Layout::Program},
        {"gallery longer than the file", "H" + Number(gallery_bundle::BundleMagic) + Number(1000) + "movie" +
                                             Number(0xFA123456u) + Number(5),
         Layout::Program},
        {"cut at the end", program.substr(0, program.size() - 1), Layout::Program},
        {"program read as a screen saver", program, Layout::ScreenSaver},
        {"screen saver read as a program", saver, Layout::Program},
        {"saver offset past the end", saver.substr(0, saver.size() - 4) + Number(1u << 30), Layout::ScreenSaver},
        {"saver cut inside the movie", saver.substr(0, saver.size() - 6) + saver.substr(saver.size() - 4),
         Layout::ScreenSaver},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Attachment found;
        EXPECT_FALSE(Locate(c.file, c.layout, found));
    }
}

TEST(AttachedMovie, EntriesThatCouldLeaveTheFolderAreRefused)
{
    // ReadBundle must refuse absolute names, "..", "." and empty path parts, a trailing slash,
    // empty names, NUL bytes, and lengths that overrun the bundle. An empty bundle is valid with
    // no entries. Movie ranges are checked against the 10-byte movie "0123456789": a range may end
    // exactly at its end, even with length 0.
    const struct {
        std::string bundle;
        bool valid;
    } cases[] = {
        {Entry("player/player.js", "x"), true},
        {Entry(".slides", "x"), true},
        {"", true},
        {Entry("../outside", "x"), false},
        {Entry("/etc/passwd", "x"), false},
        {Entry("photos/../../x", "x"), false},
        {Entry("photos//x", "x"), false},
        {Entry("photos/./x", "x"), false},
        {Entry("photos/", "x"), false},
        {Entry("", "x"), false},
        {Entry(std::string("a\0b", 3), "x"), false},
        {Entry("ok", "data").substr(0, 9), false}, // cut inside the data
        {Number(1000) + "name", false},
        {MovieEntry("photo", 0, 10), true},
        {MovieEntry("photo", 10, 0), true},
        {MovieEntry("photo", 5, 6), false}, // past the movie's end
        {MovieEntry("photo", 11, 0), false},
        {MovieEntry("photo", 0xFFFFFFF0u, 0x20), false},
        {MovieEntry("photo", 0, 10).substr(0, 17), false},
    };
    // 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so that case is refused only if the range check
    // does not wrap.
    for (const auto &c : cases) {
        std::vector<BundleEntry> entries;
        EXPECT_EQ(ReadBundle(c.bundle, "0123456789", entries), c.valid) << c.bundle;
    }
}

class GalleryFolderTest : public ::testing::Test {
protected:
    QString Path(const QString &name) const { return dir.filePath(name); }
    std::vector<BundleEntry> Entries()
    {
        // No entry here names a movie range, so an empty movie is enough.
        ReadBundle(bundle, {}, entries);
        return entries;
    }
    // ".slides" is the slide list the host uses itself, as the first test expects when it finds it
    // missing from the written folder.
    std::string bundle = Entry("index.html", "<html>page</html>") + Entry("photos/0001.jpg", "photo one") +
                         Entry("player/deep/x.js", "js") + Entry(".slides", "photos/0001.jpg\tcaption\n");
    std::vector<BundleEntry> entries;
    QTemporaryDir dir;
};

TEST_F(GalleryFolderTest, GalleryIsWrittenWithoutTheHostsOwnEntries)
{
    // WriteGalleryFolder returns "" on success and a message otherwise.
    ASSERT_EQ(WriteGalleryFolder(Entries(), Path("web").toStdString()), "");
    EXPECT_EQ(ReadAll(Path("web/index.html")), "<html>page</html>");
    EXPECT_EQ(ReadAll(Path("web/player/deep/x.js")), "js");
    EXPECT_FALSE(QFileInfo::exists(Path("web/.slides")));
    // An empty folder is filled; nothing is left beside it.
    QDir().mkpath(Path("empty"));
    ASSERT_EQ(WriteGalleryFolder(Entries(), Path("empty").toStdString()), "");
    EXPECT_EQ(ReadAll(Path("empty/photos/0001.jpg")), "photo one");
    // Hidden files are listed too, so any leftover temporary folder beside the two would fail this
    // check.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"empty", "web"}));
}

TEST_F(GalleryFolderTest, WritingNeverHarmsWhatIsThere)
{
    Write(Path("mine/notes.txt"), "mine");
    const std::string problem = WriteGalleryFolder(Entries(), Path("mine").toStdString());
    // The folder's own file must survive the refusal.
    EXPECT_NE(problem.find("not an empty folder"), std::string::npos) << problem;
    EXPECT_EQ(QDir(Path("mine")).entryList(QDir::Files), QStringList({"notes.txt"}));
    Write(Path("file"), "a file");
    EXPECT_NE(WriteGalleryFolder(Entries(), Path("file").toStdString()), "");
    EXPECT_EQ(ReadAll(Path("file")), "a file");

    // A bundle whose files clash ("a" a file and a folder) fails and leaves no partial folder.
    const std::string clash = Entry("a", "file") + Entry("a/b", "below");
    std::vector<BundleEntry> clashing;
    ASSERT_TRUE(ReadBundle(clash, {}, clashing));
    EXPECT_NE(WriteGalleryFolder(clashing, Path("clash").toStdString()), "");
    // After the clash, no "clash" folder or partial copy remains beside the earlier two.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"file", "mine"}));
}

TEST_F(GalleryFolderTest, MovieIsExtractedButNeverOverTheProgramOrAnOddFile)
{
    Write(Path("program"), "the program");
    const std::string program = Path("program").toStdString();
    // The third argument is the program's own path. An existing regular file may be overwritten
    // (723), but the program itself, a link to it, a FIFO or a folder may not.
    ASSERT_EQ(WriteFileSafely("movie", Path("out.swf").toStdString(), program), "");
    EXPECT_EQ(ReadAll(Path("out.swf")), "movie");
    EXPECT_EQ(WriteFileSafely("movie 2", Path("out.swf").toStdString(), program), "");
    EXPECT_EQ(ReadAll(Path("out.swf")), "movie 2");

    ASSERT_TRUE(QFile::link(Path("program"), Path("link-to-program")));
    ASSERT_EQ(mkfifo(Path("fifo").toUtf8().constData(), 0600), 0);
    QDir().mkpath(Path("folder"));
    for (const char *name : {"program", "link-to-program", "fifo", "folder"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(WriteFileSafely("movie", Path(name).toStdString(), program), "");
    }
    EXPECT_EQ(ReadAll(Path("program")), "the program");
    // The FIFO still exists and was not replaced by a regular file.
    EXPECT_TRUE(QFileInfo(Path("fifo")).isFile() == false && QFileInfo::exists(Path("fifo")));
}

TEST_F(GalleryFolderTest, CachedGalleryIsReusedAndMendedWhenDamaged)
{
    const std::string cache = dir.path().toStdString();
    std::string error;
    const Attachment carried{bundle, "movie"};
    const std::string folder = CachedGallery(cache, carried, Entries(), error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(folder, cache + "/" + CachedGalleryName(carried));
    const QString page = QString::fromStdString(folder) + "/index.html";
    struct stat first {};
    ASSERT_EQ(stat(page.toUtf8().constData(), &first), 0);

    // The same movie: the same folder, its files left as they were.
    EXPECT_EQ(CachedGallery(cache, carried, Entries(), error), folder);
    struct stat again {};
    ASSERT_EQ(stat(page.toUtf8().constData(), &again), 0);
    // The same inode shows that the cached page was not written again.
    EXPECT_EQ(again.st_ino, first.st_ino);

    // A file cut short is written anew.
    Write(QString::fromStdString(folder) + "/photos/0001.jpg", "photo");
    // A file whose content no longer matches is written again on the next call.
    EXPECT_EQ(CachedGallery(cache, carried, Entries(), error), folder);
    EXPECT_EQ(ReadAll(QString::fromStdString(folder) + "/photos/0001.jpg"), "photo one");

    // Another movie has another folder, even where only the movie differs.
    EXPECT_NE(CachedGalleryName({Entry("index.html", "other"), "movie"}), CachedGalleryName(carried));
    // The folder name depends on both the bundle and the movie.
    EXPECT_NE(CachedGalleryName({bundle, "movie 2"}), CachedGalleryName(carried));
}

TEST_F(GalleryFolderTest, OldGalleriesAreClearedAndNothingElse)
{
    const time_t day = 24 * 3600;
    const QString current = "gallery-00000000000000aa";
    const struct {
        QString name;
        time_t age;
        // Only folders named "gallery-" plus 16 hex digits, or their ".partial-" forms, are
        // candidates. The folder being opened is kept at any age. Old galleries go after 30 days;
        // partial ones go after two hours but not after one minute.
        bool kept;
    } cases[] = {
        {current, 100 * day, true},                           // the one being opened
        {"gallery-00000000000000b1", 30 * day, false},        // not played for a month
        {"gallery-00000000000000b2", 2 * day, true},          // played lately
        {"gallery-00000000000000b3.partial-123", 2 * 3600, false}, // a run killed while writing
        {"gallery-00000000000000b4.partial-456", 60, true},   // perhaps still being written
        {"gallery-notes", 300 * day, true},                   // not our name pattern
        {"gallery-00000000000000ZZ", 300 * day, true},
        {"my photos", 300 * day, true},
    };
    for (const auto &c : cases) {
        Write(Path(c.name + "/index.html"), "x");
        SetAge(Path(c.name), c.age);
    }
    // A link of our pattern to a folder of the user's is neither followed nor removed.
    Write(Path("elsewhere/keep.txt"), "keep");
    // The link has the pattern's name but points to a user folder. Neither the link nor the file
    // behind it may be removed.
    ASSERT_TRUE(QFile::link(Path("elsewhere"), Path("gallery-00000000000000c1")));

    ClearOldGalleries(dir.path().toStdString(), current.toStdString(), time(nullptr));
    for (const auto &c : cases)
        EXPECT_EQ(QFileInfo::exists(Path(c.name)), c.kept) << c.name.toStdString();
    EXPECT_EQ(ReadAll(Path("elsewhere/keep.txt")), "keep");
    EXPECT_TRUE(QFileInfo(Path("gallery-00000000000000c1")).isSymLink());
}

TEST_F(GalleryFolderTest, OnlyTheMostRecentlyUsedGalleriesStay)
{
    const size_t count = KeptGalleries + 3;
    for (size_t i = 0; i < count; ++i) {
        // Zero-padded 16-digit hexadecimal: i = 10 gives "gallery-000000000000000a".
        const QString name = QString("gallery-%1").arg(i, 16, 16, QChar('0'));
        Write(Path(name + "/index.html"), "x");
        SetAge(Path(name), time_t(i) * 60); // gallery 0 the latest
    }
    // All galleries are recent and the current name matches none of them, so only the count limit
    // removes any: the KeptGalleries newest stay.
    ClearOldGalleries(dir.path().toStdString(), "gallery-ffffffffffffffff", time(nullptr));
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(QFileInfo::exists(Path(QString("gallery-%1").arg(i, 16, 16, QChar('0')))), i < KeptGalleries) << i;
}

TEST(HostCommand, PageAddressesArePercentEncoded)
{
    EXPECT_EQ(FileUrl("/home/ann/.cache/lumivue/gallery-1/index.html"),
              "file:///home/ann/.cache/lumivue/gallery-1/index.html");
    // Space, "#", "?" and each UTF-8 byte are percent-encoded, and slashes are kept.
    EXPECT_EQ(FileUrl("/tmp/My Trip #1/\xC3\xA9t\xC3\xA9?.html"), "file:///tmp/My%20Trip%20%231/%C3%A9t%C3%A9%3F.html");
}

// A JPEG of `size`, red on the left half and blue on the right.
std::string HalvesJpeg(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // The temporary QPainter finishes painting at the end of the statement, before the image is
    // saved.
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height(), Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes.toStdString();
}

bool Near(uint32_t pixel, uint32_t expected)
{
    for (int shift = 0; shift <= 16; shift += 8)
        if (std::abs(int((pixel >> shift) & 0xFF) - int((expected >> shift) & 0xFF)) > 24)
            return false;
    return true;
}

TEST(SlideImage, PhotoIsDecodedSmallerOnlyWhereItStillFills)
{
    const std::string jpeg = HalvesJpeg({800, 600});
    const struct {
        int boxWidth, boxHeight;
        int decodedWidth;
    } cases[] = {{1600, 1200, 800}, {800, 600, 800}, {400, 300, 400}, {399, 1000, 400}, {100, 75, 100}, {90, 60, 100}};
    for (const auto &c : cases) {
        saver::Picture picture;
        ASSERT_TRUE(saver::DecodeJpeg(jpeg, c.boxWidth, c.boxHeight, picture));
        EXPECT_EQ(picture.Width, c.decodedWidth) << c.boxWidth << "x" << c.boxHeight;
        // Pixel (2, 5) lies in the red left half at every scale.
        EXPECT_TRUE(Near(picture.Pixels[size_t(picture.Width) * 5 + 2], 0xFF0000));
    }
    saver::Picture picture;
    // Empty data, data that is not a JPEG, and a JPEG cut after 20 bytes must all return false.
    for (const std::string &bad : {std::string(), std::string("not a picture"), jpeg.substr(0, 20)})
        EXPECT_FALSE(saver::DecodeJpeg(bad, 100, 100, picture)) << bad.size();
}

TEST(SlideImage, FittedPhotoIsCentredOnBlack)
{
    saver::Picture photo;
    ASSERT_TRUE(saver::DecodeJpeg(HalvesJpeg({400, 300}), 400, 300, photo));
    // 400 × 300 into 200 × 100: 133 × 100 in the middle, black on both sides.
    const saver::Picture frame = saver::FitInto(photo, 200, 100);
    ASSERT_EQ(frame.Pixels.size(), 200u * 100u);
    const auto at = [&](int x, int y) { return frame.Pixels[size_t(y) * 200 + size_t(x)]; };
    EXPECT_EQ(at(10, 50), 0u);
    EXPECT_EQ(at(190, 50), 0u);
    EXPECT_TRUE(Near(at(40, 50), 0xFF0000));
    EXPECT_TRUE(Near(at(160, 50), 0x0000FF));
    // The photo spans columns 33 to 165, so these are its first pixel inside and its last.
    EXPECT_NE(at(34, 50), 0u);
    EXPECT_NE(at(165, 50), 0u);
    // Into a tall frame: full width, black above and below.
    const saver::Picture tall = saver::FitInto(photo, 100, 300);
    // 400×300 into 100×300 is 100×75 from row (300−75)/2 = 112, so row 10 is black and row 150 is
    // inside.
    EXPECT_EQ(tall.Pixels[10 * 100 + 20], 0u);
    EXPECT_TRUE(Near(tall.Pixels[150 * 100 + 20], 0xFF0000));
}

TEST(SlideImage, BlendMixesEachChannel)
{
    const saver::Picture from{2, 1, {0xFF0000, 0x102030}};
    const saver::Picture to{2, 1, {0x0000FF, 0x102030}};
    saver::Picture out{2, 1, {0, 0}};
    const struct {
        int weight;
        uint32_t first;
    } cases[] = {{0, 0xFF0000}, {256, 0x0000FF}, {128, 0x7F007F}};
    for (const auto &c : cases) {
        saver::Blend(from, to, c.weight, out);
        EXPECT_EQ(out.Pixels[0], c.first) << c.weight;
        EXPECT_EQ(out.Pixels[1], 0x102030u) << c.weight;
    }
}

} // namespace
