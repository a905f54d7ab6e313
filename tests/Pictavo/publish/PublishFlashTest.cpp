// The publish engine on a small program folder of its own.
#include "MovieFixtures.h"
#include "TestFiles.h"
#include "platform/AppError.h"
#include "platform/FileLocations.h"
#include "platform/UPublicFunction.h"
#include "project/UDataDef.h"
#include "publish/ProgressReceiver.h"
#include "publish/SWFStreamReader.h"
#include "publish/UPublishFlash.h"
#include "VexaImageProcessing.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Records every progress report, notice and warning the engine sends, in order. onProgress runs
// after each report has been stored, so a test can set the project's cancel request from inside a
// report and see how far the publish went before it stopped.
struct Recorder : TProgressReceiver {
    void PublishProgress(int percent, int stage) override
    {
        reports.push_back({percent, stage});
        if (onProgress)
            onProgress(percent, stage);
    }
    void PublishNotice(const QString &text) override { notices << text; }
    void PublishWarning(const QString &text) override { warnings << text; }
    std::vector<std::pair<int, int>> reports;
    QStringList notices, warnings;
    std::function<void(int, int)> onProgress;
};

// Prefixes data with its size as a 4-byte big-endian number: 300 bytes gives 00 00 01 2C followed
// by the data. This matches the length-prefixed blocks that BigEndianAt reads back.
QByteArray Block(const QByteArray &data)
{
    QByteArray block(4, '\0');
    for (int i = 0; i < 4; ++i)
        block[i] = char(quint32(data.size()) >> (24 - 8 * i));
    return block + data;
}

// Each test gets its own program folder (home) and its own folder of pictures and output (dir). It
// also gets a project set to 960 × 540 that publishes a movie to dir/out/gallery.swf.
class PublishFlashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Points the program folder at the temporary home, so that WorkFolder, PublishFolder and
        // the Home paths below all resolve inside it.
        qputenv("LUMIVUE_HOME", home.path().toUtf8());
        // The work folders belong to the test process: each test starts with them empty.
        DeleteFolder(WorkFolder());
        // Emptied before any file is written, so that images and temporary files left by an
        // earlier test cannot be reused by this one.
        DeleteFolder(PublishFolder());
        // The base movie is uncompressed, version 9, with a rate of 0x1800 (24.0 in 8.8 form).
        // Tests check that the pack starts with these exact bytes.
        WriteTestFile(Home("Res/BaseFlash.swf"), MakeMovie(false, 9, Rect550x400(), 0x1800, 1, SampleTags()));
        // The player is compressed and carries 300 padding bytes after its tags. This gives
        // SaveToStream a larger movie to re-size and rewrite.
        player = MakeMovie(true, 10, Rect550x400(), 0x1800, 1, SampleTags() + QByteArray(300, 'p'));
        WriteTestFile(Home("libavformat-52.dll"), player);
        // Two templates; the second is the selected one.
        first = MakeMovie(true, 9, Rect550x400(), 0x1800, 1, SampleTags());
        // The second template differs from the first in compression, rate (0x0C00, 12.0), frame
        // count and tags. Packing the wrong block therefore shows up as a byte mismatch.
        second = MakeMovie(false, 9, Rect550x400(), 0x0C00, 2, SampleTags() + "second");
        WriteTestFile(Home("libavcodec-52.dll"), Block(first) + Block(second));
        project.Seting()->SetWidth(960);
        project.Seting()->SetHeight(540);
        // Block(first) takes 4 + first.size() bytes, so this offset lands on the second block's
        // length prefix. SelectSize is that block's data length, without its prefix.
        project.Template()->SetSelectOffset(quint32(4 + first.size()));
        project.Template()->SetSelectSize(quint32(second.size()));
        project.SetOutputKind(PublishKind::Movie);
        project.SetOutputPath(dir.filePath("out/gallery.swf"));
    }
    void TearDown() override { qunsetenv("LUMIVUE_HOME"); }

    QString Home(const QString &relative) const { return home.filePath(relative); }

    QString Picture(const QString &name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(QColor(40 + width % 200, 90, 160));
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        image.save(path, "JPEG");
        return path;
    }

    TImageObj &AddPhoto(const QString &source)
    {
        auto photo = std::make_unique<TImageObj>();
        photo->SetSrcFile(source);
        TImageObj &added = *photo;
        project.Images()->Add(std::move(photo));
        return added;
    }

    // Runs both engine steps in order: images are prepared before Publish packs them. Each call
    // builds a new engine on the same project, so values the engine keeps in the project carry
    // over between publishes.
    void RunPublish(int threads = 0)
    {
        TPublishFlash engine(project, receiver);
        engine.ImageThreads = threads;
        engine.PrepareImages();
        engine.Publish();
    }

    QTemporaryDir home, dir;
    QByteArray player, first, second;
    TProjItem project;
    Recorder receiver;
};

// The box is the largest 4:3 area inside the stage, capped at 1600 × 1200. For example, 960 × 540
// is limited by its height (540 × 4/3 = 720), and 1000 × 2000 by its width (1000 × 3/4 = 750). For
// 641 × 100 the width works out as 133.33, and the expected 133 shows the fraction is dropped.
TEST(PublishImageBox, IsFourByThreeAndAtMost1600By1200)
{
    struct Case { int w, h, boxW, boxH; };
    for (const Case c : {Case{960, 540, 720, 540}, Case{800, 800, 800, 600}, Case{4000, 3000, 1600, 1200},
                         Case{1280, 720, 960, 720}, Case{1000, 2000, 1000, 750}, Case{641, 100, 133, 100}}) {
        EXPECT_EQ(TPublishFlash::ImageBox(c.w, c.h), QSize(c.boxW, c.boxH)) << c.w << "x" << c.h;
    }
}

TEST_F(PublishFlashTest, PhotosAreFittedNamedInOrderAndPackedAfterTheTemplate)
{
    AddPhoto(Picture("a/beach.jpg", 1024, 768));
    AddPhoto(Picture("b/beach.jpg", 800, 1000));
    TImageObj &edited = AddPhoto(Picture("c/harbour.jpg", 1024, 768));
    edited.SetISEdit(true);
    edited.SetEditFile(Picture("edits/harbour_edit.png", 500, 500));
    RunPublish();

    const QString work = WorkFolder();
    const TImageObjList &images = *project.Images();
    // Both sources are named beach.jpg, so the second image gets a "(1)" suffix. The edited photo
    // is named after its edit file, not its source.
    EXPECT_EQ(images.Items(0)->OutFile(), work + "beach_OutPut.jpeg");
    EXPECT_EQ(images.Items(1)->OutFile(), work + "beach_OutPut(1).jpeg");
    EXPECT_EQ(images.Items(2)->OutFile(), work + "harbour_edit_OutPut.jpeg");
    EXPECT_EQ(QImageReader(images.Items(0)->OutFile()).size(), QSize(720, 540));
    // An 800 × 1000 photo in the 720 × 540 box is limited by its height: 800 × 540 / 1000 = 432
    // pixels wide.
    EXPECT_EQ(QImageReader(images.Items(1)->OutFile()).size(), QSize(432, 540));
    EXPECT_EQ(QImageReader(images.Items(2)->OutFile()).size(), QSize(500, 500)) << "packed from the edited copy";
    EXPECT_EQ(project.Seting()->ImgWidth(), 720);
    EXPECT_EQ(project.Seting()->ImgHeight(), 540);

    // Stage 2 and 3 begin with their codes, then percentages rise photo by photo.
    const std::vector<std::pair<int, int>> expected = {{0, PublishStagePhotos}, {33, 0}, {67, 0}, {100, 0},
                                                       {0, PublishStagePack},   {33, 0}, {67, 0}, {100, 0}};
    // With three photos, each photo adds a third, rounded: 33, 67, 100. After the opening report,
    // every report of a stage carries stage code 0.
    EXPECT_EQ(receiver.reports, expected);

    // The pack: base movie copy, the selected template's block, then the photos.
    const QByteArray base = ReadTestFile(Home("Res/BaseFlash.swf"));
    const TTemplate &templ = *project.Template();
    EXPECT_EQ(templ.MD5O(), quint32(base.size()));
    EXPECT_EQ(templ.CRTS(), quint32(second.size()));
    // The first photo's block follows the selected template's block directly: the template offset,
    // plus 4 prefix bytes, plus SelectSize.
    EXPECT_EQ(images.Items(0)->MD5O(), qint64(templ.MD5O()) + 4 + templ.SelectSize());
    EXPECT_FALSE(project.Seting()->UseMusic());
}

TEST_F(PublishFlashTest, FirstPhotoFollowsTheBackgroundPictureWhenOneIsPacked)
{
    AddPhoto(Picture("a/beach.jpg", 640, 480));
    TTemplate &templ = *project.Template();
    templ.SetThumbImg(Picture("bg/back.jpeg", 960, 540));
    for (const bool withBackground : {false, true}) {
        templ.SetUseBgImage(withBackground);
        // 7 and 9 are markers. They must survive a publish without a background picture, and be
        // replaced when one is packed.
        templ.SetImgOffset(7); // kept when no picture is packed
        templ.SetImgSize(9);
        RunPublish();
        const qint64 photo = project.Images()->Items(0)->MD5O();
        if (withBackground) {
            EXPECT_EQ(templ.ImgSize(), quint32(QFileInfo(templ.ThumbImg()).size()));
            EXPECT_EQ(templ.ImgOffset(), templ.MD5O() + 4 + templ.SelectSize());
            // With a background, the picture's block sits between the template and the first
            // photo. This shifts the photo by a further 4 + ImgSize bytes.
            EXPECT_EQ(photo, qint64(templ.MD5O()) + 4 + templ.SelectSize() + 4 + templ.ImgSize());
        } else {
            EXPECT_EQ(templ.ImgOffset(), 7u);
            EXPECT_EQ(templ.ImgSize(), 9u);
            EXPECT_EQ(photo, qint64(templ.MD5O()) + 4 + templ.SelectSize());
        }
    }
}

TEST_F(PublishFlashTest, ImagesAreReusedUntilTheBoxChanges)
{
    TImageObj &photo = AddPhoto(Picture("a/beach.jpg", 1024, 768));
    RunPublish();
    const QString firstOut = photo.OutFile();
    RunPublish();
    // The box is still 720 × 540, so the second publish keeps the path of the first image instead
    // of encoding a new one.
    EXPECT_EQ(photo.OutFile(), firstOut) << "same size: the earlier image is reused";

    project.Seting()->SetWidth(1280);
    project.Seting()->SetHeight(720);
    RunPublish();
    EXPECT_NE(photo.OutFile(), firstOut);
    // At 1280 × 720 the box becomes 960 × 720. The new image therefore gets a new name rather than
    // overwriting the old one.
    EXPECT_EQ(QImageReader(photo.OutFile()).size(), QSize(960, 720));

    // A lost image is made again even when the box is the same.
    QFile::remove(photo.OutFile());
    RunPublish();
    EXPECT_EQ(QImageReader(photo.OutFile()).size(), QSize(960, 720));
}

TEST_F(PublishFlashTest, ACancelledStageTwoLeavesNoImageOfAnotherSize)
{
    for (int i = 0; i < 3; ++i)
        AddPhoto(Picture(QStringLiteral("p/photo%1.jpg").arg(i), 1600, 1200));
    // A full publish first, at 960 × 540, so that images of the 720 × 540 box already exist before
    // either cancel.
    RunPublish(1);
    // The publish stops after the first photo at one size; the next one, at the size of either,
    // must pack only images of its own box.
    struct Case { QSize cancelledAt, publishedAt; };
    for (const Case c : {Case{{1280, 720}, {1280, 720}}, Case{{960, 540}, {1280, 720}}}) {
        project.Seting()->SetWidth(c.cancelledAt.width());
        project.Seting()->SetHeight(c.cancelledAt.height());
        receiver.onProgress = [&](int percent, int stage) {
            // The first stage-0 report with a percentage above zero comes after the first photo
            // has been prepared. Setting the cancel request here stops the publish between photos.
            if (stage == 0 && percent > 0)
                project.SetCancelRequested(true);
        };
        EXPECT_THROW(RunPublish(1), AppError);
        receiver.onProgress = nullptr;
        project.SetCancelRequested(false);
        project.Seting()->SetWidth(c.publishedAt.width());
        project.Seting()->SetHeight(c.publishedAt.height());
        RunPublish(1);
        const QSize box = TPublishFlash::ImageBox(c.publishedAt.width(), c.publishedAt.height());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(QImageReader(project.Images()->Items(i)->OutFile()).size(), box)
                << "photo " << i << " after a cancel at " << c.cancelledAt.width();
    }
}

TEST_F(PublishFlashTest, PhotoQualityChoosesTheJpegQuality)
{
    // A picture with detail, so that every quality gives other bytes.
    QImage detail(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < detail.height(); ++y)
        for (int x = 0; x < detail.width(); ++x)
            detail.setPixel(x, y, qRgb((x * 7) ^ y, (y * 3) & 255, (x * y) & 255));
    const QString source = dir.filePath("detail.png");
    detail.save(source);
    TImageObj &photo = AddPhoto(source);
    struct Case { int imgQuality, jpegQuality; };
    // The final case repeats the first one, 50 → 95, after other qualities were used. A quality
    // change must give a new encode, even though the box stays the same.
    for (const Case c : {Case{50, 95}, Case{85, 80}, Case{100, 60}, Case{75, 60}, Case{50, 95}}) {
        project.Seting()->SetImgQuality(c.imgQuality);
        RunPublish();
        const QString expected = dir.filePath(QStringLiteral("expected%1.jpeg").arg(c.jpegQuality));
        // The expected image is made by calling the image library directly, at the 720 × 540 box
        // that the default 960 × 540 stage gives. A return value of 1 is required before
        // comparing.
        ASSERT_EQ(VexaSetImageSize(reinterpret_cast<const char16_t *>(source.utf16()),
                                   reinterpret_cast<const char16_t *>(expected.utf16()), 720, 540, VEXA_OUT_JPEG,
                                   c.jpegQuality), 1);
        EXPECT_TRUE(ReadTestFile(photo.OutFile()) == ReadTestFile(expected)) << "stored quality " << c.imgQuality;
    }
}

TEST_F(PublishFlashTest, PublishingKeepsTheProjectsFileNameAndUnsavedChanges)
{
    TImageObj &photo = AddPhoto(Picture("a/beach.jpg", 640, 480));
    const QString saved = dir.filePath("trip.vlpj");
    // The project is saved under a file name and then changed. A publish must neither rename the
    // project nor clear its modified flag.
    project.SaveToFile(saved);
    photo.SetCaption(QStringLiteral("changed since the save"));
    RunPublish();
    EXPECT_EQ(project.FileName(), saved);
    EXPECT_TRUE(project.Modified());
    // The project XML that goes into the movie is written to the publish folder, not over the
    // project's own file.
    EXPECT_TRUE(QFileInfo(PublishFolder() + "TemplateXML.xml").isFile());
}

TEST_F(PublishFlashTest, ImagesOfAnotherPhotoAreNeverTakenForOnesOwn)
{
    // Both images of an earlier publish are gone, and the photos were swapped since: the first
    // photo's new image takes the name the second photo's old image had.
    TImageObj &wide = AddPhoto(Picture("b/beach.jpg", 1024, 768));
    TImageObj &tall = AddPhoto(Picture("a/beach.jpg", 600, 800));
    // The stored image size matches the current box. Only the images themselves, and the photos
    // they belong to, show that these paths cannot be reused.
    project.Seting()->SetImgWidth(720);
    project.Seting()->SetImgHeight(540);
    wide.SetOutFile(WorkFolder() + "beach_OutPut(1).jpeg");
    tall.SetOutFile(WorkFolder() + "beach_OutPut.jpeg");
    RunPublish();
    EXPECT_EQ(QImageReader(wide.OutFile()).size(), QSize(720, 540));
    EXPECT_EQ(QImageReader(tall.OutFile()).size(), QSize(405, 540));
}

TEST_F(PublishFlashTest, ParallelPreparationGivesTheSerialResult)
{
    // "one" appears three times and "two" twice, so the suffixes depend on photo order. Parallel
    // preparation must still hand them out as a serial run does: the fourth name gets "(2)".
    const char *names[] = {"a/one.jpg", "b/one.jpg", "c/two.jpg", "d/one.jpg", "e/three.jpg", "f/two.jpg"};
    int width = 900;
    for (const char *name : names)
        AddPhoto(Picture(name, width += 37, 700));
    WriteTestFile(dir.filePath("g/broken.jpg"), "not a picture"); // packed unchanged
    AddPhoto(dir.filePath("g/broken.jpg"));

    auto publishWith = [&](int threads) {
        // Clears the work folder, every photo's output path and the stored image width, so that
        // each run encodes every photo from scratch.
        DeleteFolder(WorkFolder());
        for (int i = 0; i < project.Images()->Count(); ++i)
            project.Images()->Items(i)->SetOutFile({});
        project.Seting()->SetImgWidth(0);
        receiver.reports.clear();
        RunPublish(threads);
        QStringList outFiles;
        for (int i = 0; i < project.Images()->Count(); ++i)
            outFiles << project.Images()->Items(i)->OutFile();
        // The output paths, the published file's bytes and the progress reports are all compared.
        // A thread count must not change any of them.
        return std::make_tuple(outFiles, ReadTestFile(project.OutputPath()), receiver.reports);
    };
    const auto serial = publishWith(1);
    const auto parallel = publishWith(4);
    EXPECT_EQ(std::get<0>(serial).value(3), WorkFolder() + "one_OutPut(2).jpeg");
    EXPECT_EQ(std::get<0>(serial).value(6), dir.filePath("g/broken.jpg"));
    EXPECT_EQ(std::get<0>(parallel), std::get<0>(serial));
    EXPECT_EQ(std::get<2>(parallel), std::get<2>(serial));
    EXPECT_FALSE(std::get<1>(serial).isEmpty());
    EXPECT_TRUE(std::get<1>(parallel) == std::get<1>(serial)) << "the published movies differ";
}

TEST_F(PublishFlashTest, OutputIsPlayerMarkerXmlAndPack)
{
    AddPhoto(Picture("a/beach.jpg", 1024, 768));
    AddPhoto(Picture("b/dunes.jpg", 300, 200));
    RunPublish();
    const QByteArray output = ReadTestFile(project.OutputPath());

    // The player, sized to the movie, byte for byte.
    TSWFStreamReader sized(Home("libavformat-52.dll"));
    sized.SetWidth(960);
    sized.SetHeight(540);
    QByteArray expectedPlayer;
    QBuffer buffer(&expectedPlayer);
    buffer.open(QIODevice::WriteOnly);
    sized.SaveToStream(buffer);
    ASSERT_TRUE(output.startsWith(expectedPlayer));
    // The parts that follow are: the 5-byte "*****" marker, a length-prefixed XML block and a
    // length-prefixed pack. The final assertion requires that nothing comes after the pack.
    qint64 at = expectedPlayer.size();
    EXPECT_EQ(output.mid(at, 5), "*****");
    at += 5;
    const quint32 xmlLength = BigEndianAt(output, at);
    const QByteArray xml = output.mid(at + 4, xmlLength);
    at += 4 + xmlLength;
    const QByteArray pack = output.mid(at + 4, BigEndianAt(output, at));
    ASSERT_EQ(at + 4 + pack.size(), output.size());

    // The XML is the project with the pack's offsets filled in.
    WriteTestFile(dir.filePath("embedded.xml"), xml);
    TProjItem embedded;
    embedded.LoadFromFile(dir.filePath("embedded.xml"));
    ASSERT_EQ(embedded.Images()->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TImageObj &photo = *embedded.Images()->Items(i);
        // Each photo's MD5O is checked as the offset of its block's length prefix inside the pack.
        // CRTS is checked as that prefix's value.
        EXPECT_EQ(BigEndianAt(pack, photo.MD5O()), quint32(photo.CRTS()));
        EXPECT_EQ(pack.mid(photo.MD5O() + 4, photo.CRTS()), ReadTestFile(photo.OutFile()));
    }
    const TTemplate &templ = *embedded.Template();
    EXPECT_EQ(pack.mid(templ.MD5O(), 4 + templ.CRTS()), Block(second));
    EXPECT_TRUE(pack.startsWith(ReadTestFile(Home("Res/BaseFlash.swf"))));
}

TEST_F(PublishFlashTest, CancelDuringStageTwoLeavesTheOutputUntouched)
{
    for (int i = 0; i < 4; ++i)
        AddPhoto(Picture(QStringLiteral("p/photo%1.jpg").arg(i), 800, 600));
    WriteTestFile(project.OutputPath(), "the previous gallery");
    receiver.onProgress = [&](int percent, int stage) {
        if (stage == 0 && percent > 0)
            project.SetCancelRequested(true);
    };
    try {
        // With two threads the cancel still comes right after the first photo's report: 2 reports
        // in all, the stage start and the first 25%.
        RunPublish(2);
        FAIL() << "the publish must stop";
    } catch (const AppError &error) {
        EXPECT_EQ(error.message(), "Cancel");
    }
    EXPECT_EQ(receiver.reports.size(), 2u) << "stopped before the second photo";
    EXPECT_EQ(ReadTestFile(project.OutputPath()), "the previous gallery");
    EXPECT_FALSE(QFileInfo::exists(PublishFolder() + "TempData.dat"));
    const QStringList left = QDir(WorkFolder()).entryList(QDir::Files | QDir::Hidden);
    // At most one encoded image may remain; any other files from the cancelled preparation are
    // expected to be removed.
    EXPECT_LE(left.size(), 1) << left.join(", ").toStdString() << ": no encodes left lying around";
}

// A cancel that comes once everything is packed still stops the publish before the output is
// replaced.
TEST_F(PublishFlashTest, CancelAfterPackingLeavesTheOutputUntouched)
{
    AddPhoto(Picture("p/photo.jpg", 800, 600));
    WriteTestFile(project.OutputPath(), "the previous gallery");
    receiver.onProgress = [&](int percent, int stage) {
        // With a single photo, the fourth report is the pack stage's 100%: the stages report 0 and
        // 100 each. The cancel is therefore requested only once everything has been packed.
        if (stage == 0 && percent == 100 && receiver.reports.size() > 3)
            project.SetCancelRequested(true);
    };
    try {
        RunPublish();
        FAIL() << "the publish must stop";
    } catch (const AppError &error) {
        EXPECT_EQ(error.message(), "Cancel");
    }
    EXPECT_EQ(receiver.reports.back(), std::make_pair(100, 0));
    EXPECT_EQ(ReadTestFile(project.OutputPath()), "the previous gallery");
    // The out folder holds only the previous output, so no temporary output file was left beside
    // it.
    EXPECT_EQ(QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"gallery.swf"});
}

// A photo the image library cannot re-encode is packed as it is, unless its header declares more
// pixels than the library takes: then it is left out of the movie. Both are told as warnings.
TEST_F(PublishFlashTest, PhotosThatCannotBeReencodedArePackedOrLeftOutWithAWarning)
{
    AddPhoto(Picture("a/good.jpg", 640, 480));
    const QString broken = dir.filePath("b/broken.jpg");
    WriteTestFile(broken, "not a picture");
    AddPhoto(broken);
    QByteArray huge = ReadTestFile(Picture("c/small.jpg", 16, 16));
    // Finds the JPEG baseline frame header. Bytes 5–6 and 7–8 after the marker hold the height and
    // the width as big-endian numbers.
    const qsizetype frame = huge.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    huge[frame + 5] = char(0xEA), huge[frame + 6] = char(0x60); // 60000 rows
    huge[frame + 7] = char(0xEA), huge[frame + 8] = char(0x60); // of 60000 pixels
    const QString bomb = dir.filePath("c/huge.jpg");
    WriteTestFile(bomb, huge);
    AddPhoto(bomb);
    RunPublish();

    EXPECT_EQ(receiver.warnings,
              (QStringList{"The photo " + broken + " could not be re-encoded; it is packed as it is.",
                           "The photo " + bomb + " is 60000 × 60000 pixels, more than a gallery can show; it is left out."}));
    ASSERT_EQ(project.Images()->Count(), 3);
    // A photo packed as it is keeps its source file as its output.
    EXPECT_EQ(project.Images()->Items(1)->OutFile(), broken);
    EXPECT_TRUE(project.Images()->Items(2)->OutFile().isEmpty());
    const QByteArray movie = ReadTestFile(project.OutputPath());
    EXPECT_FALSE(movie.contains(huge));
    TProjItem shown;
    WriteTestFile(dir.filePath("shown.xml"), ReadTestFile(PublishFolder() + "TemplateXML.xml"));
    shown.LoadFromFile(dir.filePath("shown.xml"));
    // The skipped photo stays in the project (3 items) but is left out of the XML carried by the
    // movie (2 items).
    ASSERT_EQ(shown.Images()->Count(), 2);
    EXPECT_EQ(shown.Images()->Items(1)->SrcFile(), broken);
    EXPECT_TRUE(movie.contains("not a picture"));
}

TEST_F(PublishFlashTest, MissingInputsFailWithTheirPaths)
{
    AddPhoto(Picture("a/beach.jpg", 640, 480));
    QFile::remove(Home("libavformat-52.dll"));
    try {
        RunPublish();
        FAIL() << "a missing player must fail the publish";
    } catch (const AppError &error) {
        // A missing player file is reported as a notice naming that file. The publish then fails
        // on the output file it could not make in the publish folder.
        EXPECT_EQ(error.message(), "File Not Found " + PublishFolder() + "FlashOutput.swf");
    }
    EXPECT_EQ(receiver.notices, QStringList{Home("libavformat-52.dll") + " do not exists."});

    QFile::remove(Home("Res/BaseFlash.swf"));
    try {
        // The base movie is checked when the engine is constructed, so the failure comes before
        // any image work.
        TPublishFlash engine(project, receiver);
        FAIL() << "a missing base movie must fail at once";
    } catch (const AppError &error) {
        EXPECT_EQ(error.message(), "File Not Found " + Home("Res/BaseFlash.swf"));
    }
}

TEST_F(PublishFlashTest, TemplateRangeMustHoldATemplate)
{
    AddPhoto(Picture("a/beach.jpg", 640, 480));
    // One more byte than the second block holds makes the selected range run one byte past the end
    // of the templates file. The publish must fail without writing any output.
    project.Template()->SetSelectSize(project.Template()->SelectSize() + 1);
    EXPECT_THROW(RunPublish(), AppError);
    EXPECT_FALSE(QFileInfo::exists(project.OutputPath()));
}

} // namespace
