// The web gallery written from a published movie: the folder's files, the page's data block as
// the player reads it, escaping, what never travels into the folder, and failures that leave no
// half folder behind.
#include "ExifFixtures.h"
#include "MovieFixtures.h"
#include "TestFiles.h"
#include "platform/AppError.h"
#include "platform/RegularFile.h"
#include "publish/GalleryFolder.h"
#include "publish/WebGallery.h"
#include "publish/WebGalleryOutput.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

// Renames pass through to the system. A test that sets KillAtRenameOf in a child process has the
// child killed right after a rename moves something to or from that path: the moment between
// the steps of putting a gallery in place.
static std::string KillAtRenameOf;

// Acts only after a rename that succeeded and that names exactly this path as source or target,
// compared as bytes; SIGKILL cannot be caught, so the process ends with no destructor or cleanup
// run, as in a crash.
static void KillWhenInvolved(int result, const char *from, const char *to)
{
    if (result == 0 && !KillAtRenameOf.empty() && (KillAtRenameOf == from || KillAtRenameOf == to))
        ::raise(SIGKILL);
}

// With C linkage and the C library's name, this definition takes the place of the library's rename
// in the test program; it forwards to renameat, so it never calls itself.
extern "C" int rename(const char *from, const char *to) noexcept
{
    // renameat with AT_FDCWD on both sides resolves relative paths from the current directory, as
    // rename does.
    const int result = ::renameat(AT_FDCWD, from, AT_FDCWD, to);
    KillWhenInvolved(result, from, to);
    return result;
}

extern "C" int renameat2(int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags) noexcept
{
    // The raw system call is used because this definition stands in for the library's renameat2
    // wrapper; the flags pass through unchanged, and syscall returns -1 with errno set on failure,
    // as the wrapper does.
    const int result = int(::syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
    KillWhenInvolved(result, from, to);
    return result;
}

namespace {

// The stock player's folder, given at build time; Make uses it whenever a test sets no player
// folder.
const QString PlayerFolder = QStringLiteral(GALLERY_PLAYER_FOLDER);

// Most significant byte first, the order the published movie's length fields use: 0x00001234 gives
// 00 00 12 34. char() keeps only the low 8 bits of each shift.
QByteArray BigEndian32(quint32 value)
{
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(value >> (24 - 8 * i));
    return bytes;
}

// A solid colour saved as JPEG at quality 80, so each test photo is a real, decodable picture of
// known size.
QByteArray Jpeg(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

// Captions, descriptions and URLs go into the project XML escaped, so markup in them stays text
// when the gallery code parses that XML.
QString Escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Field order matters: photos are built by brace initialisation as data, caption, description,
// URL, then URL type.
struct Photo {
    QByteArray Data;
    QString Caption, Description, Url, UrlType = QStringLiteral("st_new");
};

// A published movie built the way the publish engine lays it out: a player movie, the marker, the
// project XML block and the data pack (a base movie copy, then the template, background picture,
// photos and music, each a 4-byte big-endian length and its data).
struct MovieBuilder {
    std::vector<Photo> Photos;
    QByteArray Background;     // packed right after the template when not empty
    // Written as True or False into the template's UseBgImage element; with False, a packed
    // picture must still not be published.
    bool UseBgImage = true;
    bool StaleBackground = false; // an earlier publish's picture offsets: now the first photo's place
    QByteArray Music;
    QString TemplateExtra;     // more property elements of the template
    // Further elements added inside the Seting element, such as MusicLoop.
    QString SetingExtra;
    // Makes the leading player movie compressed, so the reader must get past a deflated movie to
    // reach the marker after it.
    bool CompressedPlayer = false;

    // The pack opens with a whole uncompressed movie before any recorded block, so every offset
    // below counts from the start of the pack and is never 0 for a real block.
    QByteArray Build() const
    {
        QByteArray pack = MakeMovie(false, 8, Rect550x400(), 0x0C00, 1, SampleTags());
        // Returns the offset of the 4-byte length, taken before anything is appended, so recorded
        // offsets point at the length prefix and not at the data: after a base movie of N bytes,
        // the template is recorded at N and its data starts at N + 4.
        const auto append = [&pack](const QByteArray &data) {
            const qint64 at = pack.size();
            pack += BigEndian32(quint32(data.size())) + data;
            return at;
        };
        const QByteArray templ = MakeMovie(false, 8, Rect550x400(), 0x0C00, 1, SampleTags());
        const qint64 templAt = append(templ);
        // An offset and size of 0 stand for no background picture.
        qint64 pictureAt = 0;
        if (!Background.isEmpty())
            pictureAt = append(Background);
        QString images;
        bool first = true;
        for (const Photo &photo : Photos) {
            const qint64 at = append(photo.Data);
            // With StaleBackground the picture's offset lands on the first photo, and its size is
            // set to 5000 below, as if offsets were left over from an earlier publish.
            if (StaleBackground && first)
                pictureAt = at;
            first = false;
            // Each photo names source, thumbnail and output files under a home folder, so a later
            // test can look for those paths in the written files; the number in the source name is
            // the current length of images, only to keep the names apart. MD5O and CRTS carry the
            // photo's pack offset and size.
            images += QStringLiteral("<TImageObj><ID>1</ID><SrcFile>/home/someone/Secret Trip/raw/%1.jpg</SrcFile>"
                                     "<ThumbFile>/home/someone/.work/thumb.jpeg</ThumbFile>"
                                     "<OutFile>/home/someone/.work/out.jpeg</OutFile>"
                                     "<Description>%2</Description><URL>%3</URL><URLType>%4</URLType>"
                                     "<Caption>%5</Caption><MD5O>%6</MD5O><CRTS>%7</CRTS></TImageObj>")
                          .arg(images.size())
                          .arg(Escaped(photo.Description), Escaped(photo.Url), photo.UrlType, Escaped(photo.Caption))
                          .arg(at)
                          .arg(photo.Data.size());
        }
        qint64 musicAt = 0;
        if (!Music.isEmpty())
            musicAt = append(Music);
        // Each arg call fills the lowest placeholder still left, so the two-string calls fill %6
        // with %7 and %10 with %11. BgColor 1193046 is 0x123456, which the page data shows as
        // "#123456".
        const QString xml =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Plexo version=\"1\"><Images>%1</Images>"
                           "<Template><TemplateID>2</TemplateID><UseFrame>True</UseFrame><BgColor>1193046</BgColor>"
                           "<BgImage>/home/someone/Secret Trip/sky.png</BgImage>"
                           "<ThumbImg>/home/someone/Secret Trip/sky_thumb.jpeg</ThumbImg>"
                           "<MD5O>%2</MD5O><CRTS>%3</CRTS><ImgOffset>%4</ImgOffset><ImgSize>%5</ImgSize>"
                           "<DragType>st_Auto</DragType><UseLight>True</UseLight><UseFill>False</UseFill>"
                           "<AutoDelay>7</AutoDelay><UseBgImage>%6</UseBgImage><AutoPlay>True</AutoPlay>"
                           "<AutoLoop>False</AutoLoop><FullPlay>False</FullPlay>%7</Template>"
                           "<Audios><TAudio><FileName>/home/someone/Secret Trip/song.mp3</FileName></TAudio></Audios>"
                           "<Seting><Width>960</Width><Height>540</Height><OutPut>/home/someone/Secret Trip/out</OutPut>"
                           "<MD5O>%8</MD5O><CRTS>%9</CRTS><UseMusic>%10</UseMusic>%11</Seting></Plexo>")
                .arg(images)
                .arg(templAt)
                .arg(templ.size())
                .arg(pictureAt)
                .arg(StaleBackground ? 5000 : Background.size())
                .arg(UseBgImage ? "True" : "False", TemplateExtra)
                .arg(musicAt)
                .arg(Music.size())
                .arg(Music.isEmpty() ? "False" : "True", SetingExtra);
        const QByteArray xmlBytes = xml.toUtf8();
        // Layout: the 960 × 540 player movie, the five-asterisk marker, the XML's length and the
        // XML, then the pack's length and the pack, each length big-endian.
        return MakeMovie(CompressedPlayer, 8, Rect960x540(), 0x0C00, 1, SampleTags()) + "*****" +
               BigEndian32(quint32(xmlBytes.size())) + xmlBytes + BigEndian32(quint32(pack.size())) + pack;
    }
};

std::vector<Photo> ThreePhotos()
{
    // 800 × 600 must shrink for its thumbnail, 200 × 100 already fits 320 × 240, and 600 × 900 is
    // taller than wide; only the first has a description, and the second has no URL.
    return {{Jpeg(800, 600, Qt::red), "Beach", "The first morning.", "http://example.com/a", "st_new"},
            {Jpeg(200, 100, Qt::green), "Small", "", "", "st_current"},
            {Jpeg(600, 900, Qt::blue), "Tall", "", "http://example.com/c", "st_current"}};
}

// Three photos, a background picture and music.
MovieBuilder WholeGallery()
{
    MovieBuilder builder;
    builder.Photos = ThreePhotos();
    builder.Background = Jpeg(64, 48, Qt::gray);
    builder.Music = "ID3 not really an mp3";
    return builder;
}

// The page's data block, parsed.
QJsonObject PageData(const QString &folder)
{
    // Takes the text from the end of the opening tag to the next </script>, so a caption that put
    // </script> into the block would cut the JSON short and the parsed object would come back
    // empty or wrong.
    const QByteArray page = ReadTestFile(folder + "/index.html");
    const QByteArray open = "<script type=\"application/json\" id=\"gallery-data\">";
    const qsizetype start = page.indexOf(open) + open.size();
    const qsizetype end = page.indexOf("</script>", start);
    return QJsonDocument::fromJson(page.mid(start, end - start)).object();
}

QStringList FilesBelow(const QString &folder)
{
    QStringList files;
    // Files only, hidden ones included, with relative and sorted paths; folders themselves do not
    // appear, so an empty folder leaves no trace here.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Everything below `folder` with its bytes, to tell that nothing was touched.
QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    QMap<QString, QByteArray> tree;
    // Folders, links and special files are listed as well as files; a link is recorded by its
    // target without being followed and a file by its bytes, so two equal snapshots mean nothing
    // was added, removed, changed or pointed elsewhere.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        tree.insert(QDir(folder).relativeFilePath(path),
                    info.isSymLink() ? "link to " + info.symLinkTarget().toUtf8() : info.isDir() ? "folder" : ReadTestFile(path));
    }
    return tree;
}

class WebGalleryTest : public ::testing::Test {
protected:
    // Fills in the stock player and the title "Trip" when the options carry none, and keeps the
    // built movie in `movie` for tests that look inside it.
    QString Make(const MovieBuilder &builder, const QString &name = "gallery", TWebGalleryOptions options = {})
    {
        if (options.PlayerFolder.isEmpty())
            options.PlayerFolder = PlayerFolder;
        if (options.Title.isEmpty())
            options.Title = "Trip";
        const QString target = dir.filePath(name);
        movie = builder.Build();
        MakeWebGallery(movie, target, options);
        return target;
    }

    QTemporaryDir dir;
    QByteArray movie;
};

TEST_F(WebGalleryTest, WritesThePageThePlayerAndEveryFile)
{
    const MovieBuilder builder = WholeGallery();
    const QString folder = Make(builder);

    // The manifest, background, page and music, then a copy of each player script and style sheet,
    // and a numbered photo and thumbnail for each photo.
    QStringList expected = {".lumivue-gallery", "background.jpg", "index.html", "music.mp3"};
    for (const QString &player : QDir(PlayerFolder).entryList({"*.js", "*.css"}, QDir::Files)) {
        expected << "player/" + player;
        // Player files are copied byte for byte from the stock player folder.
        EXPECT_EQ(ReadTestFile(folder + "/player/" + player), ReadTestFile(PlayerFolder + "/" + player)) << player.toStdString();
    }
    for (const char *sub : {"photos/", "thumbs/"})
        for (const char *name : {"0001.jpg", "0002.jpg", "0003.jpg"})
            expected << QString(sub) + name;
    expected.sort();
    EXPECT_EQ(FilesBelow(folder), expected);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadTestFile(folder + QString("/photos/%1.jpg").arg(i + 1, 4, 10, QChar('0'))), builder.Photos[size_t(i)].Data);
    EXPECT_EQ(ReadTestFile(folder + "/background.jpg"), builder.Background);
    EXPECT_EQ(ReadTestFile(folder + "/music.mp3"), builder.Music);
    // Thumbnails fit 320 × 240 with the photo's shape; a photo that fits already is its own.
    EXPECT_EQ(QImageReader(folder + "/thumbs/0001.jpg").size(), QSize(320, 240));
    // 200 × 100 already fits, so its thumbnail is the packed bytes themselves, not a new encoding.
    EXPECT_EQ(ReadTestFile(folder + "/thumbs/0002.jpg"), builder.Photos[1].Data);
    EXPECT_EQ(QImageReader(folder + "/thumbs/0003.jpg").size(), QSize(160, 240));

    const QJsonObject data = PageData(folder);
    EXPECT_EQ(data["format"].toString(), "lumivue-gallery");
    EXPECT_EQ(data["version"].toInt(), 1);
    EXPECT_EQ(data["title"].toString(), "Trip");
    // The stage comes from the Seting width and height, 960 × 540, not from the player movie's
    // rectangle.
    EXPECT_EQ(data["stage"].toObject(), (QJsonObject{{"width", 960}, {"height", 540}}));
    EXPECT_EQ(data["template"].toObject(),
              (QJsonObject{{"id", 2}, {"useFrame", true}, {"bgColor", "#123456"}, {"background", "background.jpg"},
                           {"useLight", true}, {"useFill", false}, {"autoPlay", true}, {"autoDelay", 7},
                           {"autoLoop", false}, {"fullPlay", false}, {"dragType", "st_Auto"}}));
    // The movie has no MusicLoop element, and the music loops.
    EXPECT_EQ(data["music"].toObject(), (QJsonObject{{"src", "music.mp3"}, {"loop", true}}));
    const QJsonArray photos = data["photos"].toArray();
    ASSERT_EQ(photos.size(), 3);
    // Without source files a photo has a single size: the packed photo itself.
    EXPECT_EQ(photos[0].toObject(),
              (QJsonObject{{"src", "photos/0001.jpg"}, {"thumb", "thumbs/0001.jpg"}, {"width", 800}, {"height", 600},
                           {"caption", "Beach"}, {"description", "The first morning."}, {"url", "http://example.com/a"},
                           {"urlType", "st_new"},
                           {"sizes", QJsonArray{QJsonObject{{"src", "photos/0001.jpg"}, {"width", 800}, {"height", 600}}}}}));
    EXPECT_EQ(photos[2].toObject()["urlType"].toString(), "st_current");
    EXPECT_EQ(photos[2].toObject()["height"].toInt(), 900);
    EXPECT_TRUE(ReadTestFile(folder + "/index.html").contains("<title>Trip</title>"));
    // The finished folder is recognised as a web gallery.
    EXPECT_TRUE(IsWebGalleryFolder(folder));
}

// The browser finds the scripts and the first thumbnail in the page's own markup, so it loads
// them at once; the movie reader stays out, since a gallery page reads no movie.
TEST_F(WebGalleryTest, ThePageNamesThePlayersFilesAndTheFirstThumbnailInItsMarkup)
{
    const QString folder = Make(WholeGallery());
    const QString page = QString::fromUtf8(ReadTestFile(folder + "/index.html"));
    QStringList named;
    // Collects every src or href value in page order; meta tags use content and are not collected.
    static const QRegularExpression reference(QStringLiteral(R"re((?:src|href)="([^"]*)")re"));
    for (const QRegularExpressionMatch &match : reference.globalMatch(page))
        named << match.captured(1);
    // The preload hint for the first thumbnail comes first, then the style sheet, then sixteen
    // scripts in a fixed order, then each photo's link and thumbnail from the list.
    QStringList expected{"thumbs/0001.jpg", "player/player.css"};
    for (const char *script : {"events", "gallery", "layouts", "elements", "opener", "loading", "scene", "motion", "autoplay",
                               "controls", "music", "fullscreen", "address", "viewer", "input", "player"})
        expected << QStringLiteral("player/%1.js").arg(QLatin1String(script));
    expected << QStringList{"photos/0001.jpg", "thumbs/0001.jpg", "photos/0002.jpg", "thumbs/0002.jpg", "photos/0003.jpg", "thumbs/0003.jpg"};
    EXPECT_EQ(named, expected);
    // Every name the page gives must exist in the folder as a file.
    for (const QString &file : named)
        EXPECT_TRUE(QFileInfo(folder + "/" + file).isFile()) << file.toStdString();
    EXPECT_TRUE(page.contains(R"(<link rel="preload" as="image" fetchpriority="high" href="thumbs/0001.jpg">)"));
}

TEST_F(WebGalleryTest, MarkupAndNonAsciiTextsStayTextAndCannotCloseTheDataBlock)
{
    MovieBuilder builder;
    // Written as is, </script> would end the data block early, and U+2028 and U+2029 are line
    // terminators in JavaScript source.
    const QString caption = QString::fromUtf8("</script><script>alert(1)</script> & Café ☕ \u2028 line");
    const QString description = QString::fromUtf8("<!-- 日本の海 --> \"quoted\" 'single' \u2029");
    builder.Photos = {{Jpeg(40, 30, Qt::red), caption, description, "javascript:alert(1)"}};
    // Turns the music loop off; since no music is packed, the data gives src null and loop false.
    builder.SetingExtra = "<MusicLoop>False</MusicLoop>";
    TWebGalleryOptions options;
    options.Title = QString::fromUtf8("Ferien <b>am</b> Meer & \"Strand\" — été");
    // A folder name with an accent checks that such paths are written.
    const QString folder = Make(builder, QString::fromUtf8("Reise nach Sète"), options);

    const QByteArray page = ReadTestFile(folder + "/index.html");
    // Equal counts mean no text opened or closed a script element of its own.
    EXPECT_EQ(page.count("</script>"), page.count("<script")) << "every script element ends where it was opened";
    EXPECT_FALSE(page.contains(QString::fromUtf8("<!-- 日本の海").toUtf8())) << "the description opens no comment";
    // E2 80 A8 is U+2028 in UTF-8; since the data still gives the caption back exactly, the
    // character is written escaped, not dropped.
    EXPECT_FALSE(page.contains("\xE2\x80\xA8"));
    // The title element gets numeric references for <, >, & and the double quote, while é and the
    // dash stay as UTF-8.
    EXPECT_TRUE(page.contains(QString::fromUtf8("<title>Ferien &#60;b&#62;am&#60;/b&#62; Meer &#38; &#34;Strand&#34; — été</title>").toUtf8()));
    const QJsonObject data = PageData(folder);
    EXPECT_EQ(data["title"].toString(), options.Title);
    const QJsonObject photo = data["photos"].toArray()[0].toObject();
    EXPECT_EQ(photo["caption"].toString(), caption);
    EXPECT_EQ(photo["description"].toString(), description);
    EXPECT_EQ(photo["url"].toString(), "javascript:alert(1)") << "the player decides which links open";
    EXPECT_EQ(data["music"].toObject(), (QJsonObject{{"src", QJsonValue::Null}, {"loop", false}}));
}

TEST_F(WebGalleryTest, NoPathOfTheMakersMachineTravelsIntoTheFolder)
{
    // Every written file, the manifest included, is searched for the home user's name, the folder
    // name from the movie and the temporary folder's own path.
    const QString folder = Make(WholeGallery());
    ASSERT_TRUE(movie.contains("/home/someone/Secret Trip")) << "the movie itself names them";
    for (const QString &file : FilesBelow(folder)) {
        const QByteArray bytes = ReadTestFile(folder + "/" + file);
        EXPECT_FALSE(bytes.contains("someone") || bytes.contains("Secret") || bytes.contains(dir.path().toUtf8()))
            << file.toStdString();
    }
}

TEST_F(WebGalleryTest, TheBackgroundPictureOnlyWhenItIsUsedAndWasPacked)
{
    struct Case {
        const char *name;
        bool useBgImage, packed, stale;
        bool expected;
    };
    // Stale offsets point at the first photo with a size that does not match it, so no background
    // is taken from them and that photo stays one of the three.
    const Case cases[] = {
        {"used and packed", true, true, false, true},
        {"packed but not used", false, true, false, false},
        {"used, none packed", true, false, false, false},
        {"used, offsets of an earlier publish", true, false, true, false},
    };
    for (const Case &c : cases) {
        MovieBuilder builder;
        builder.Photos = ThreePhotos();
        builder.UseBgImage = c.useBgImage;
        builder.StaleBackground = c.stale;
        if (c.packed)
            builder.Background = Jpeg(64, 48, Qt::gray);
        // Each case writes its own folder, named after the case.
        const QString folder = Make(builder, c.name);
        EXPECT_EQ(QFileInfo::exists(folder + "/background.jpg"), c.expected) << c.name;
        // The page data gives a background name exactly when the file was written.
        EXPECT_EQ(PageData(folder)["template"].toObject()["background"].isString(), c.expected) << c.name;
        EXPECT_EQ(PageData(folder)["photos"].toArray().size(), 3) << c.name;
    }
}

TEST_F(WebGalleryTest, ReadsCompressedPlayersAndNamesWhatIsWrongWithOtherFiles)
{
    MovieBuilder builder;
    builder.Photos = ThreePhotos();
    builder.CompressedPlayer = true;
    // With the player compressed, the XML is still found, so the reader gets past the deflated
    // movie to the marker.
    const QByteArray compressed = builder.Build();
    ASSERT_TRUE(compressed.startsWith("CWS"));
    const TPublishedMovie blocks = ReadPublishedMovie(compressed);
    EXPECT_TRUE(blocks.Xml.startsWith("<?xml"));
    EXPECT_EQ(WebGalleryContent(blocks).Photos.size(), 3u);

    builder.CompressedPlayer = false;
    const QByteArray plain = builder.Build();
    // Each input must raise AppError with the given word in its message. "Other" has as many
    // letters as the root name it replaces, so every length field stays right and only the kind of
    // document differs.
    const struct {
        const char *name;
        QByteArray bytes;
        const char *message;
    } cases[] = {
        {"empty", {}, "empty"},
        {"a picture", Jpeg(10, 10, Qt::red), "not a gallery"},
        {"a movie without a gallery", MakeMovie(false, 8, Rect550x400(), 0x0C00, 1, SampleTags()), "incomplete"},
        {"cut in the pack", plain.left(plain.size() - 10), "incomplete"},
        {"cut in the player", plain.left(20), "incomplete"},
        {"compressed, cut", compressed.left(compressed.size() - 10), "incomplete"},
        {"another document", QByteArray(plain).replace("Plexo", "Other"), "not a gallery"},
    };
    for (const auto &c : cases) {
        try {
            // Either reading or interpreting may raise; reaching the next line means the input was
            // taken as a gallery.
            WebGalleryContent(ReadPublishedMovie(c.bytes));
            ADD_FAILURE() << c.name << " was read";
        } catch (const AppError &error) {
            EXPECT_TRUE(error.message().contains(c.message)) << c.name << ": " << error.message().toStdString();
        }
    }
    MovieBuilder noPhotos;
    // A well-formed movie with no photos is refused too.
    EXPECT_THROW(WebGalleryContent(ReadPublishedMovie(noPhotos.Build())), AppError);
}

TEST_F(WebGalleryTest, AFailedOrCancelledRunLeavesTheEarlierGalleryAndNoHalfFolder)
{
    MovieBuilder builder;
    builder.Photos = ThreePhotos();
    const QString folder = Make(builder);
    // Both the folder's contents and the parent's listing are taken before the failing runs, so a
    // working folder left beside the gallery would show.
    const QMap<QString, QByteArray> earlier = Snapshot(folder);
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    TWebGalleryOptions cancelled;
    // Answers true at the first check, so the run stops and raises "Cancel".
    cancelled.Cancelled = [] { return true; };
    try {
        Make(builder, "gallery", cancelled);
        ADD_FAILURE() << "not cancelled";
    } catch (const AppError &error) {
        EXPECT_EQ(error.message(), "Cancel");
    }
    TWebGalleryOptions noPlayer;
    // A player folder that does not exist.
    noPlayer.PlayerFolder = dir.filePath("no-player");
    EXPECT_THROW(Make(builder, "gallery", noPlayer), AppError);
    // No photos: the content is refused.
    builder.Photos.clear();
    EXPECT_THROW(Make(builder, "gallery"), AppError);
    // After all three failures the earlier gallery is unchanged and no working folder is left
    // beside it.
    EXPECT_EQ(Snapshot(folder), earlier);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);

    // Only a web gallery or an empty folder is replaced; other things of that name stay.
    builder.Photos = ThreePhotos();
    WriteTestFile(dir.filePath("letters/letter.txt"), "dear");
    WriteTestFile(dir.filePath("notes.txt"), "notes");
    // A folder of other files and a plain file of the target's name are both refused and left as
    // they were.
    EXPECT_THROW(Make(builder, "letters"), AppError);
    EXPECT_THROW(Make(builder, "notes.txt"), AppError);
    EXPECT_EQ(ReadTestFile(dir.filePath("letters/letter.txt")), "dear");
    EXPECT_EQ(ReadTestFile(dir.filePath("notes.txt")), "notes");
    QDir().mkpath(dir.filePath("empty"));
    // An empty folder counts as a place a gallery may take.
    EXPECT_TRUE(IsWebGalleryFolder(Make(builder, "empty")));
    // A gallery holding a file of its owner's is kept; without it, it is replaced whole, also
    // when its name ends with a slash.
    WriteTestFile(folder + "/mine.txt", "kept");
    // "gallery/" names the same folder as "gallery"; the extra file makes the run refuse it.
    EXPECT_THROW(Make(builder, "gallery/"), AppError);
    EXPECT_EQ(ReadTestFile(folder + "/mine.txt"), "kept");
    QFile::remove(folder + "/mine.txt");
    Make(builder, "gallery/");
    // Only the four names remain, so none of the replacements left a working folder behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"empty", "gallery", "letters", "notes.txt"}));
}

// Every entry, hidden and special files such as FIFOs included, sorted by name, for comparing what
// a folder holds.
QStringList Entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// Runs `work` in a child process and returns how it ended (waitpid's status). The child ends
// with exit code 0, or 1 when `work` raised.
int InChild(const std::function<void()> &work)
{
    // The child ends through _exit, so the fixture's QTemporaryDir and the other objects copied
    // into it are never destroyed there; destroying them would delete the parent's temporary
    // folder. _exit also skips flushing the child's copies of stdio buffers.
    const pid_t child = ::fork();
    if (child == 0) {
        try {
            work();
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    // Waits for this child only; the status is read with the W macros.
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

bool KilledBySigkill(int status)
{
    // True only when SIGKILL ended the child; a normal exit, even with code 1, gives false.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The manifest lists every file the gallery wrote, each with its size and SHA-256, and nothing else.
TEST_F(WebGalleryTest, TheManifestListsEveryFileWithItsSizeAndChecksum)
{
    const QString folder = Make(WholeGallery());
    const QList<QByteArray> lines = ReadTestFile(folder + "/.lumivue-gallery").split('\n');
    ASSERT_GE(lines.size(), 3);
    // The first line names the list and its format number; a line feed after the last line makes
    // the split end in an empty element.
    EXPECT_EQ(lines.first(), "lumivue-gallery-files 1");
    EXPECT_EQ(lines.last(), "") << "every line ends with a line feed";
    QStringList listed;
    // Each line in between holds the SHA-256 in lowercase hex, the size in bytes and the relative
    // path; the paths here have no spaces, so each line splits into exactly three fields.
    for (const QByteArray &line : lines.mid(1, lines.size() - 2)) {
        const QList<QByteArray> fields = line.split(' ');
        ASSERT_EQ(fields.size(), 3) << line.toStdString();
        const QByteArray bytes = ReadTestFile(folder + "/" + fields[2]);
        EXPECT_EQ(fields[0], QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()) << line.toStdString();
        EXPECT_EQ(fields[1].toLongLong(), bytes.size()) << line.toStdString();
        listed << QString::fromUtf8(fields[2]);
    }
    QStringList files = FilesBelow(folder);
    files.removeAll(".lumivue-gallery");
    // Comparing with the sorted file list checks that no file is missing or extra and that the
    // lines are ordered by path.
    EXPECT_EQ(listed, files);
}

// A folder is replaced only when it holds nothing but what its manifest lists, unchanged; anything
// added, changed or of unknown origin keeps it whole, and the run says what it found.
TEST_F(WebGalleryTest, AnEarlierGalleryIsReplacedOnlyWhenItHoldsNothingElse)
{
    MovieBuilder builder;
    builder.Photos = ThreePhotos();
    const struct {
        const char *name;
        std::function<void(const QString &folder)> change;
        const char *named; // what the message names; empty when the folder is replaced
    } cases[] = {
        {"a note added", [](const QString &f) { WriteTestFile(f + "/notes.txt", "mine"); }, "notes.txt"},
        {"a folder of files added", [](const QString &f) { WriteTestFile(f + "/my_raw/a.cr2", "raw"); }, "my_raw"},
        {"an empty folder added", [](const QString &f) { QDir().mkpath(f + "/my_raw"); }, "my_raw"},
        {"a hidden file added", [](const QString &f) { WriteTestFile(f + "/.htaccess", "Options -Indexes"); }, ".htaccess"},
        {"a photo changed", [](const QString &f) { WriteTestFile(f + "/photos/0002.jpg", "edited"); }, "photos/0002.jpg"},
        {"the page edited, same size",
         [](const QString &f) {
             QByteArray page = ReadTestFile(f + "/index.html");
             // Replaces the first letter of the title with X (7 is the length of "<title>"),
             // keeping the size, so only the checksum can show the change.
             page[page.indexOf("<title>") + 7] = 'X';
             WriteTestFile(f + "/index.html", page);
         },
         "index.html"},
        {"a link added", [](const QString &f) { QFile::link("/etc/hostname", f + "/photos/link.jpg"); }, "photos/link.jpg"},
        {"a site without a manifest",
         [](const QString &f) {
             QFile::remove(f + "/.lumivue-gallery");
             WriteTestFile(f + "/about.html", "<p id=\"gallery-data\">");
         },
         "without a valid list"},
        {"a manifest that reaches outside",
         [](const QString &f) {
             QByteArray manifest = ReadTestFile(f + "/.lumivue-gallery");
             // A line whose path climbs out of the folder; the whole list is then taken as
             // invalid, whatever the rest holds.
             manifest += QByteArray(64, '0') + " 4 ../outside.txt\n";
             WriteTestFile(f + "/.lumivue-gallery", manifest);
         },
         "without a valid list"},
        {"unchanged", [](const QString &) {}, ""},
        {"a photo removed by its owner", [](const QString &f) { QFile::remove(f + "/photos/0001.jpg"); }, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case publishes into its own folder, changes it, then publishes there again.
        const QString folder = Make(builder, c.name);
        c.change(folder);
        const QMap<QString, QByteArray> before = Snapshot(folder);
        // Cases that name nothing expect the second run to replace the folder.
        if (*c.named == '\0') {
            // The check made before the run must agree with what the run then does.
            EXPECT_TRUE(MayHoldWebGallery(folder));
            Make(builder, c.name);
            EXPECT_TRUE(IsReplaceableWebGallery(folder));
            // The photo its owner removed is written again by the replacement.
            EXPECT_TRUE(QFileInfo::exists(folder + "/photos/0001.jpg"));
        } else {
            EXPECT_FALSE(MayHoldWebGallery(folder));
            try {
                Make(builder, c.name);
                ADD_FAILURE() << "replaced";
            } catch (const AppError &error) {
                // The message starts with the folder's path and names what was found, or says the
                // list is not valid.
                EXPECT_TRUE(error.message().startsWith(folder)) << error.message().toStdString();
                EXPECT_TRUE(error.message().contains(c.named)) << error.message().toStdString();
            }
            // When refused, the folder is left exactly as it was, byte for byte.
            EXPECT_EQ(Snapshot(folder), before);
        }
    }
    QStringList names;
    for (const auto &c : cases)
        names << c.name;
    names.sort();
    // Only the case folders are left: no run left a working folder.
    EXPECT_EQ(Entries(dir.path()), names) << "no partial folder is left";
}

// Every file and folder of the gallery has the mode an ordinary new one gets under the umask.
TEST_F(WebGalleryTest, TheGalleryFollowsTheUmask)
{
    // umask applies to the whole process, so it is set for this one run and put back at once. With
    // 027, folders get 0777 & ~027 = 0750 and files get 0666 & ~027 = 0640.
    const mode_t saved = ::umask(027);
    const QString folder = Make(WholeGallery());
    ::umask(saved);
    const auto mode = [](const QString &path) {
        struct stat info {};
        ::stat(QFile::encodeName(path).constData(), &info);
        return info.st_mode & 07777;
    };
    EXPECT_EQ(mode(folder), 0750u);
    for (const char *sub : {"player", "photos", "thumbs"})
        EXPECT_EQ(mode(folder + "/" + sub), 0750u) << sub;
    for (const QString &file : FilesBelow(folder))
        EXPECT_EQ(mode(folder + "/" + file), 0640u) << file.toStdString();
}

// The player's page is the list of its files: the gallery gets what the page names and nothing
// else lying beside it, and a named file that is missing fails the publish with its name.
TEST_F(WebGalleryTest, ThePlayersPageListsTheFilesTheGalleryGets)
{
    const QString player = dir.filePath("player");
    // The player's page is the template: its link and script references say which files the
    // gallery copies, and its @@ places take the title and the data.
    const QByteArray page = "<!DOCTYPE html><html><head><title>@@GALLERY_TITLE@@</title>\n"
                            "<link rel=\"stylesheet\" href=\"look.css\">\n"
                            "<script defer src=\"first.js\"></script>\n<script defer src=\"second.js\"></script>\n"
                            "<script type=\"application/json\" id=\"gallery-data\">@@GALLERY_DATA@@</script>\n"
                            "</head><body></body></html>\n";
    WriteTestFile(player + "/index.html", page);
    WriteTestFile(player + "/look.css", "body {}");
    WriteTestFile(player + "/first.js", "var first;");
    WriteTestFile(player + "/second.js", "var second;");
    // The page does not name it, so it must not be copied.
    WriteTestFile(player + "/draft.js", "not published");
    TWebGalleryOptions options;
    options.PlayerFolder = player;
    MovieBuilder builder;
    builder.Photos = ThreePhotos();
    const QString folder = Make(builder, "gallery", options);
    EXPECT_EQ(QDir(folder + "/player").entryList(QDir::Files, QDir::Name), (QStringList{"first.js", "look.css", "second.js"}));
    EXPECT_EQ(ReadTestFile(folder + "/player/second.js"), "var second;");

    // Now a file the page names is missing.
    QFile::remove(player + "/second.js");
    try {
        Make(builder, "other", options);
        ADD_FAILURE() << "published without second.js";
    } catch (const AppError &error) {
        EXPECT_EQ(error.message(), "File Not Found " + player + "/second.js");
    }
    // The failed run leaves no folder under the new name.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("other")));
}

// A FIFO in place of the player's page is refused at once rather than waited on.
TEST_F(WebGalleryTest, AFifoInPlaceOfThePlayersPageIsRefused)
{
    const QString player = dir.filePath("player");
    QDir().mkpath(player);
    for (const QString &name : QDir(PlayerFolder).entryList({"*.js", "*.css"}, QDir::Files))
        WriteTestFile(player + "/" + name, ReadTestFile(PlayerFolder + "/" + name));
    const QByteArray page = QFile::encodeName(player + "/index.html");
    // Opening a FIFO for reading blocks until a writer opens it, so a run that opened this as the
    // page would hang.
    ASSERT_EQ(::mkfifo(page.constData(), 0600), 0);
    TWebGalleryOptions options;
    options.PlayerFolder = player;
    MovieBuilder builder;
    builder.Photos = ThreePhotos();
    // The run goes on another thread, so a hang can time out instead of stopping the test program.
    auto run = std::async(std::launch::async, [&] {
        try {
            Make(builder, "gallery", options);
        } catch (const AppError &error) {
            return error.message();
        }
        return QString();
    });
    if (run.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ::close(::open(page.constData(), O_WRONLY)); // lets the reader go, to end the test
        run.wait();
        FAIL() << "the publish waited on the FIFO";
    }
    const QString message = run.get();
    // The message names the path and says it is not a regular file.
    EXPECT_TRUE(message.contains(player + "/index.html") && message.contains("not a regular file")) << message.toStdString();
    // Only the player folder exists: the refusal came before any gallery folder was made.
    EXPECT_EQ(Entries(dir.path()), QStringList{"player"});
}

// Killed right after the gallery took the target's place, a run leaves a whole gallery there
// (never nothing); the earlier gallery it swapped out is cleared by the next run.
TEST_F(WebGalleryTest, AKilledReplacementLeavesAGalleryInPlace)
{
    MovieBuilder builder;
    builder.Photos = ThreePhotos();
    const QString folder = Make(builder);
    // The second publish has two photos, so the page data tells the new gallery from the earlier
    // one.
    builder.Photos.pop_back();
    const QByteArray second = builder.Build();
    TWebGalleryOptions options;
    options.PlayerFolder = PlayerFolder;
    const int status = InChild([&] {
        // Set in the child only; after fork the parent's copy stays empty, so the parent's own
        // renames never kill it.
        KillAtRenameOf = QFile::encodeName(folder).toStdString();
        MakeWebGallery(second, folder, options);
    });
    // The child must die of SIGKILL; an exit would mean the run ended without any rename touching
    // the gallery's path.
    ASSERT_TRUE(KilledBySigkill(status)) << "the gallery was not put in place by a rename: " << status;
    EXPECT_TRUE(IsWebGalleryFolder(folder));
    // The kill comes right after the first rename that touches the path, and the new two-photo
    // gallery is already there, so that one rename put it in place.
    EXPECT_EQ(PageData(folder)["photos"].toArray().size(), 2) << "the new gallery is in place";
    EXPECT_EQ(Entries(dir.path()).size(), 2) << "the earlier gallery lies beside it";
    // The next run, with the same two photos, clears the earlier gallery left beside it.
    Make(builder);
    EXPECT_EQ(Entries(dir.path()), QStringList{"gallery"});
}

// What a killed run left beside the gallery is cleared by the next run to the same gallery, and
// only that: a look-alike without the marker, one holding a file the marker does not list, one
// whose maker still runs, and another gallery's stay.
TEST_F(WebGalleryTest, WhatAKilledRunLeftIsClearedAndNothingElse)
{
    MovieBuilder builder;
    builder.Photos = ThreePhotos();
    const QString target = dir.filePath("gallery");
    // A working folder for the same target, made by this process, which is still alive when the
    // next run clears up; its name must survive.
    TPartialFolder running(target);
    TWebGalleryOptions options;
    options.PlayerFolder = PlayerFolder;
    // Kills the child at its first progress report above zero, when the working folder has been
    // filled only in part.
    options.Progress = [](int percent) {
        if (percent > 0)
            ::raise(SIGKILL);
    };
    const QByteArray movie = builder.Build();
    ASSERT_TRUE(KilledBySigkill(InChild([&] { MakeWebGallery(movie, target, options); })));
    QStringList left = Entries(dir.path());
    // Apart from the live one, exactly one entry must remain: the killed run's working folder.
    left.removeAll(QFileInfo(running.Path()).fileName());
    ASSERT_EQ(left.size(), 1);
    const QString killed = dir.filePath(left.first());
    EXPECT_TRUE(left.first().startsWith(".gallery.partial-")) << left.first().toStdString();
    // The killed run had already copied the player.
    EXPECT_TRUE(QFileInfo::exists(killed + "/player/player.js"));

    // Look-alikes: a working-folder name without the marker; one with a copied marker but a file
    // the marker does not list; a plain file of such a name; and a marked folder for another
    // gallery's name.
    WriteTestFile(dir.filePath(".gallery.partial-User01/notes.txt"), "no marker");
    WriteTestFile(dir.filePath(".gallery.partial-Extra1/.lumivue-partial"), ReadTestFile(killed + "/.lumivue-partial"));
    WriteTestFile(dir.filePath(".gallery.partial-Extra1/extra.txt"), "not listed");
    WriteTestFile(dir.filePath(".gallery.partial-Plain1"), "a file");
    WriteTestFile(dir.filePath(".other.partial-Other1/.lumivue-partial"), "lumivue partial folder 1\n");
    const QStringList kept = {".gallery.partial-Extra1", ".gallery.partial-Plain1", ".gallery.partial-User01",
                              QFileInfo(running.Path()).fileName(), ".other.partial-Other1"};
    // The next run clears only the killed run's folder; every planted entry and the live one stay.
    Make(builder);
    QStringList expected = kept;
    expected << "gallery";
    expected.sort();
    EXPECT_EQ(Entries(dir.path()), expected);
}

// A full disk (a small file system of its own, where one can be mounted): the run names the
// gallery and the system's reason, and leaves nothing behind.
TEST_F(WebGalleryTest, AFullDiskNamesTheGalleryAndTheReason)
{
    const QString disk = dir.filePath("disk");
    QDir().mkpath(disk);
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    MovieBuilder builder;
    // A 1600 × 1200 photo padded with 200000 zero bytes, more than the 96 KiB file system can
    // hold.
    builder.Photos = {{Jpeg(1600, 1200, Qt::red), "Big", "", "", "st_new"}};
    builder.Photos[0].Data += QByteArray(200000, '\0');
    const QByteArray movie = builder.Build();
    const int status = InChild([&] {
        // A new mount namespace with private propagation keeps the small tmpfs out of the parent's
        // view; if any step fails, as where mounting is not allowed, the child exits with 2 and
        // the test is skipped.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=96k") != 0)
            ::_exit(2);
        QByteArray report;
        try {
            TWebGalleryOptions options;
            options.PlayerFolder = PlayerFolder;
            MakeWebGallery(movie, disk + "/gallery", options);
        } catch (const AppError &error) {
            report = error.message().toUtf8();
        }
        // The error message, a line feed, then the names left on the disk joined by spaces; with
        // nothing left, the report ends with the line feed.
        report += "\n" + Entries(disk).join(' ').toUtf8();
        (void)::write(pipe[1], report.constData(), size_t(report.size()));
    });
    ::close(pipe[1]);
    QByteArray report;
    char buffer[4096];
    // The parent has closed its own write end, so read returns end of file once the child has
    // exited.
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, got);
    ::close(pipe[0]);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        GTEST_SKIP() << "no file system can be mounted here";
    // The message starts with the gallery's path, then gives the system's text for a full device.
    EXPECT_TRUE(report.startsWith(("Cannot write " + disk + "/gallery: No space left on device (").toUtf8()))
        << report.toStdString();
    EXPECT_TRUE(report.endsWith("\n")) << "nothing is left on the disk: " << report.toStdString();
}

TEST(WebGallerySizes, StandardSizesUpToTheSourcesOwn)
{
    // Standard long sides are 640, 1280, 1920 and 2560, capped at 2560 even for 6000; the source's
    // own side is added below that, and a standard side just under it gives way, as 1920 does for
    // 2000, 1280 for 1300 and 640 for 700, while 640 stays for 1000. A side of 0 gives no sizes.
    const struct {
        int longSide;
        std::vector<int> sides;
    } cases[] = {
        {6000, {640, 1280, 1920, 2560}}, {2560, {640, 1280, 1920, 2560}}, {2000, {640, 1280, 2000}},
        {1300, {640, 1300}},              {1000, {640, 1000}},              {700, {700}},
        {640, {640}},                     {100, {100}},                     {0, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PublishedLongSides(c.longSide), c.sides) << c.longSide;
}

QByteArray Png(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds the expected "sizes" array from source, width and height triples, in the given order.
QJsonArray Sizes(std::initializer_list<std::tuple<const char *, int, int>> sizes)
{
    QJsonArray list;
    for (const auto &[src, width, height] : sizes)
        list.append(QJsonObject{{"src", src}, {"width", width}, {"height", height}});
    return list;
}

// The APP1 segments holding EXIF blocks in a JPEG file, before its picture data.
int ExifSegments(const QByteArray &jpeg)
{
    int count = 0;
    // Starts after the two-byte start-of-image marker and walks the marker segments up to start of
    // scan (0xDA), after which compressed picture data follows.
    for (qsizetype at = 2; at + 4 <= jpeg.size() && quint8(jpeg[at]) == 0xFF && quint8(jpeg[at + 1]) != 0xDA;) {
        // The big-endian length counts its own two bytes but not the marker, so the next segment
        // lies at at + 2 + length: a segment at 2 with length 16 leads to 20.
        const qsizetype length = quint8(jpeg[at + 2]) << 8 | quint8(jpeg[at + 3]);
        // Counts APP1 segments (0xE1) whose payload begins with "Exif".
        count += quint8(jpeg[at + 1]) == 0xE1 && jpeg.mid(at + 4, 4) == "Exif";
        at += 2 + length;
    }
    return count;
}

// The movie packs small copies; the project's photos lie on disk in their own sizes.
class WebGallerySourcesTest : public WebGalleryTest {
protected:
    // Writes the bytes under sources/ in the temporary folder and returns the path.
    QString Source(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir.filePath("sources/" + name);
        WriteTestFile(path, bytes);
        return path;
    }
    // Packs one 80 × 60 red photo for each source, captioned by its number, and passes each
    // source's path with the details read from it, so the run writes sizes from the source while
    // the movie holds only the small copy.
    QString MakeFrom(const std::vector<QString> &sources, TWebGalleryOptions options = {})
    {
        MovieBuilder builder;
        for (size_t i = 0; i < sources.size(); ++i)
            builder.Photos.push_back({Jpeg(80, 60, Qt::red), QString("Photo %1").arg(i + 1), "", ""});
        for (const QString &source : sources)
            options.Sources.push_back({source, ReadPhotoDetailsFile(source)});
        options.ScalePhoto = PublishedPhotoScaler(80);
        return Make(builder, "gallery", options);
    }
};

TEST_F(WebGallerySourcesTest, PhotosAreWrittenInEachSizeUpToTheirSourcesAndListed)
{
    ExifBuilder turned;
    // EXIF orientation 6 stores the picture turned a quarter, so 1200 × 800 stored is shown as 800
    // × 1200.
    turned.Main = {turned.Short(0x0112, 6)}; // stored on its side, shown 800 × 1200
    const QString folder =
        MakeFrom({Source("wide.jpg", PlainJpeg(3000, 2000)), Source("mid.jpg", PlainJpeg(1000, 750)),
                  Source("small.png", Png(600, 400)), Source("turned.jpg", ExifBuilder::Jpeg(turned.Tiff(), PlainJpeg(1200, 800)))});
    const QJsonArray photos = PageData(folder)["photos"].toArray();
    ASSERT_EQ(photos.size(), 4);
    // Folders are named after the size slot, not the written width: the 1000 × 750 source goes
    // into photos/1280 at its own size, and the 600 × 400 PNG goes into photos/640 as a JPEG.
    const QJsonArray expected[] = {
        Sizes({{"photos/640/0001.jpg", 640, 426}, {"photos/1280/0001.jpg", 1280, 853}, {"photos/1920/0001.jpg", 1920, 1279},
               {"photos/2560/0001.jpg", 2560, 1706}}),
        Sizes({{"photos/640/0002.jpg", 640, 480}, {"photos/1280/0002.jpg", 1000, 750}}),
        Sizes({{"photos/640/0003.jpg", 600, 400}}),
        Sizes({{"photos/640/0004.jpg", 426, 640}, {"photos/1280/0004.jpg", 800, 1200}}),
    };
    // The shown size is the 1280 slot when there is one, else the only size.
    const char *shown[] = {"photos/1280/0001.jpg", "photos/1280/0002.jpg", "photos/640/0003.jpg", "photos/1280/0004.jpg"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QJsonObject photo = photos[i].toObject();
        EXPECT_EQ(photo["sizes"].toArray(), expected[i]);
        for (const QJsonValue &size : expected[i]) {
            const QJsonObject file = size.toObject();
            QImageReader written(folder + "/" + file["src"].toString());
            EXPECT_EQ(written.format(), "jpeg");
            EXPECT_EQ(written.size(), QSize(file["width"].toInt(), file["height"].toInt()));
        }
        // One size for players that know one, neither the smallest nor the heaviest.
        EXPECT_EQ(photo["src"].toString(), shown[i]);
        EXPECT_EQ(QImageReader(folder + "/" + photo["src"].toString()).size(), QSize(photo["width"].toInt(), photo["height"].toInt()));
        EXPECT_FALSE(photo.contains("details") || photo.contains("download")) << "neither unless the author chose";
        // The scene's thumbnail is still made from the packed photo.
        EXPECT_EQ(QImageReader(folder + "/" + photo["thumb"].toString()).size(), QSize(80, 60));
    }
    EXPECT_FALSE(QFileInfo::exists(folder + "/photos/0001.jpg")) << "the packed photo is not published beside its sizes";
}

TEST_F(WebGallerySourcesTest, ASourceThatCannotBeReadGivesThePackedPhoto)
{
    // One source path does not exist and the other holds text, not a picture.
    const QString folder = MakeFrom({dir.filePath("sources/gone.jpg"), Source("noise.jpg", "not a picture")});
    const QJsonArray photos = PageData(folder)["photos"].toArray();
    ASSERT_EQ(photos.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString packed = QString("photos/%1.jpg").arg(i + 1, 4, 10, QChar('0'));
        // Each falls back to the packed photo at its numbered path, with no size folder.
        EXPECT_EQ(photos[i].toObject()["sizes"].toArray(), Sizes({{packed.toUtf8().constData(), 80, 60}}));
        EXPECT_EQ(QImageReader(folder + "/" + packed).size(), QSize(80, 60));
    }
}

// A camera's block carries a position; the details the author chose go out, the position never.
TEST_F(WebGallerySourcesTest, DetailsAndDownloadsAsChosenAndNoPositionAnywhere)
{
    const QString source = Source("camera.jpg", ExifBuilder::Jpeg(CameraExif().Tiff(), PlainJpeg(1400, 1000)));
    // The source does hold one EXIF segment, so finding none in the output shows it was left out.
    ASSERT_EQ(ExifSegments(ReadTestFile(source)), 1);
    TWebGalleryOptions options;
    options.PhotoDetails = true;
    options.AllowDownload = true;
    const QString folder = MakeFrom({source, Source("plain.jpg", PlainJpeg(300, 200))}, options);
    const QJsonArray photos = PageData(folder)["photos"].toArray();
    ASSERT_EQ(photos.size(), 2);
    EXPECT_EQ(photos[0].toObject()["details"].toObject(),
              (QJsonObject{{"taken", "2024-06-01T14:03:00"}, {"camera", "Canon EOS 5D"}, {"lens", "EF 35mm f/2"},
                           {"exposure", QString::fromUtf8("1/250 s · f/5.6 · ISO 200 · 35 mm")}}));
    EXPECT_EQ(photos[0].toObject()["download"].toString(), "photos/1920/0001.jpg") << "the largest size, 1400 wide";
    EXPECT_FALSE(photos[1].toObject().contains("details")) << "a photo without EXIF has none to show";
    // The 300 × 200 photo has only the 640 slot, so that is its download.
    EXPECT_EQ(photos[1].toObject()["download"].toString(), "photos/640/0002.jpg");
    for (const QString &file : FilesBelow(folder)) {
        const QByteArray bytes = ReadTestFile(folder + "/" + file);
        if (file.endsWith(".jpg")) {
            // Every published JPEG is written without an EXIF segment.
            EXPECT_EQ(ExifSegments(bytes), 0) << file.toStdString();
        }
        // No file mentions GPS in any letter case.
        EXPECT_FALSE(bytes.toLower().contains("gps")) << file.toStdString();
    }
}

QString PageOf(const QString &folder)
{
    return QString::fromUtf8(ReadTestFile(folder + "/index.html"));
}

TEST_F(WebGalleryTest, ThePageListsThePhotosAndDescribesItselfForSearchAndPreviews)
{
    const QString folder = Make(WholeGallery());
    const QString page = PageOf(folder);
    // The description joins the title, the photo count and the captions in order.
    const QString description = QString::fromUtf8("Trip: a gallery of 3 photos \u2014 Beach, Small, Tall");
    EXPECT_EQ(PageData(folder)["description"].toString(), description);
    // Each tag must appear exactly once; og:image is the first photo's packed file, with its width
    // of 800.
    for (const QString &tag : {"<meta name=\"description\" content=\"" + description + "\">",
                               QString("<meta property=\"og:type\" content=\"website\">"),
                               QString("<meta property=\"og:title\" content=\"Trip\">"),
                               "<meta property=\"og:description\" content=\"" + description + "\">",
                               QString("<meta property=\"og:image\" content=\"photos/0001.jpg\">"),
                               QString("<meta property=\"og:image:width\" content=\"800\">")})
        EXPECT_EQ(page.count(tag), 1) << tag.toStdString();
    EXPECT_LT(page.indexOf("og:image"), page.indexOf("</head>"));
    // Each photo's full file is the link, and its thumbnail is shown at the thumbnail's real size:
    // 320 × 240, 200 × 100 and 160 × 240.
    const QString list = "<main class=\"gallery-page\" id=\"gallery-page\">\n<h1>Trip</h1>\n"
                         "<p class=\"gallery-description\">" + description + "</p>\n<ul class=\"photo-list\">\n"
                         "<li><a href=\"photos/0001.jpg\"><img src=\"thumbs/0001.jpg\" alt=\"Beach\" width=\"320\" height=\"240\" loading=\"lazy\"></a>Beach</li>\n"
                         "<li><a href=\"photos/0002.jpg\"><img src=\"thumbs/0002.jpg\" alt=\"Small\" width=\"200\" height=\"100\" loading=\"lazy\"></a>Small</li>\n"
                         "<li><a href=\"photos/0003.jpg\"><img src=\"thumbs/0003.jpg\" alt=\"Tall\" width=\"160\" height=\"240\" loading=\"lazy\"></a>Tall</li>\n"
                         "</ul>";
    EXPECT_TRUE(page.contains(list)) << page.toStdString();
    // No @@ place of the page template is left unfilled.
    EXPECT_FALSE(page.contains("@@"));
}

TEST_F(WebGalleryTest, EveryTextInTheListAndTagsIsEscaped)
{
    MovieBuilder builder;
    const QString caption = QString::fromUtf8("<img src=x onerror=alert(1)> \"Sète\" & 'co'");
    builder.Photos = {{Jpeg(40, 30, Qt::red), caption, "d", ""}, {Jpeg(40, 30, Qt::red), "", "<b>bold</b>", ""},
                      {Jpeg(40, 30, Qt::red), "", "", ""}};
    TWebGalleryOptions options;
    options.Title = "A <title> & \"quotes\"";
    const QString page = PageOf(Make(builder, "gallery", options));
    // Page text uses numeric references (&#60;, &#62;, &#38;, &#34;, &#39;) for each special
    // character, in attributes and content alike.
    const QString escapedCaption = QString::fromUtf8("&#60;img src=x onerror=alert(1)&#62; &#34;Sète&#34; &#38; &#39;co&#39;");
    const QString escapedTitle = "A &#60;title&#62; &#38; &#34;quotes&#34;";
    EXPECT_TRUE(page.contains("<meta property=\"og:title\" content=\"" + escapedTitle + "\">"));
    EXPECT_TRUE(page.contains("<h1>" + escapedTitle + "</h1>"));
    EXPECT_TRUE(page.contains("alt=\"" + escapedCaption + "\" width=\"40\" height=\"30\" loading=\"lazy\"></a>" + escapedCaption + "</li>"));
    // The meta description carries the escaped title and the escaped first caption.
    EXPECT_TRUE(page.contains("content=\"" + escapedTitle + ": a gallery of 3 photos \u2014 " + escapedCaption + "\""));
    // A photo without a caption is named by its description, else by its number.
    EXPECT_TRUE(page.contains("alt=\"&#60;b&#62;bold&#60;/b&#62;\""));
    // The third photo has neither caption nor description, so it is named by its position,
    // counting from 1.
    EXPECT_TRUE(page.contains("alt=\"Photo 3\""));
    EXPECT_FALSE(page.contains("onerror=alert(1)>"));
    EXPECT_FALSE(page.contains("<title> &"));
}

// A page template of its own: without places for the head and the list nothing goes in, and the
// places are filled wherever they stand, whatever the texts hold.
TEST(WebGalleryPageTemplate, PlacesAreFilledWhereverTheyStandAndOnlyWhenThere)
{
    const QJsonObject data{{"photos", QJsonArray{QJsonObject{{"src", "photos/0001.jpg"}, {"thumb", "thumbs/0001.jpg"},
                                                             {"caption", "<!--@@GALLERY_LIST@@-->"}}}}};
    // Only title and data places: no head tags or list are added anywhere.
    const QByteArray bare = WebGalleryPage("<title>@@GALLERY_TITLE@@</title><script>@@GALLERY_DATA@@</script>", "T", data);
    EXPECT_FALSE(bare.contains("<meta") || bare.contains("<ul")) << bare.toStdString();
    // The list and head places stand in reverse of the usual order, and the title itself reads
    // like the data place.
    const QByteArray reversed = WebGalleryPage(
        "<body><!--@@GALLERY_LIST@@--><script>@@GALLERY_DATA@@</script></body><!--@@GALLERY_HEAD@@--><title>@@GALLERY_TITLE@@</title>",
        "@@GALLERY_DATA@@", data);
    EXPECT_EQ(reversed.count("<ul class=\"photo-list\">"), 1);
    EXPECT_EQ(reversed.count("name=\"description\""), 1);
    // Filled text is not searched again for places, so a title that looks like one stays as
    // written.
    EXPECT_TRUE(reversed.contains("<title>@@GALLERY_DATA@@</title>")) << "the title stays text";
    // The caption's copy of the list place does not appear raw, and only the template's own place
    // received the list.
    EXPECT_FALSE(reversed.contains("<!--@@GALLERY_LIST@@-->")) << "a caption cannot plant a place";
}

} // namespace
