// Photo import, thumbnails, the photos XML, deleting and reordering, and the preview images.

#include "ShellFixture.h"
#include "photos/UPhotoList.h"
#include "project/ObjectIds.h"
#include "platform/UPublicFunction.h"
#include "shell/bridge/ParseFlashFunc.h"
#include "shell/bridge/UEditorInfo.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QProgressBar>

namespace {

// Counts how often a widget was shown.
struct ShowCounter : QObject {
    // Counts Show events. Returning false lets every event through unchanged.
    int shown = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        shown += event->type() == QEvent::Show;
        return false;
    }
};

// Samples the centre pixel. An unreadable file gives an invalid colour, which near() never
// accepts.
QColor colourOf(const QString &picture)
{
    const QImage image(picture);
    return image.isNull() ? QColor() : image.pixelColor(image.width() / 2, image.height() / 2);
}

// Channels may differ by up to 11, which allows for JPEG re-encoding. An invalid colour never
// matches.
bool near(QColor a, QColor b)
{
    return a.isValid() && std::abs(a.red() - b.red()) < 12 && std::abs(a.green() - b.green()) < 12 &&
           std::abs(a.blue() - b.blue()) < 12;
}

QColor shade(int i)
{
    // Hue moves 37 degrees per index (0, 37, 74, … and 370 wraps to 10), so each photo's colour
    // can be traced into its preview.
    return QColor::fromHsv((i * 37) % 360, 200, 220);
}

} // namespace

class PhotoListTest : public ShellTest {
protected:
    // Runs an import to its end; the "AddPhoto" invoke texts of its batches.
    QStringList RunImport(TProjItem &project, const QStringList &files)
    {
        // The import lives on the stack, so it must finish before RunImport returns.
        TPhotoImport import(project, files);
        QStringList batches;
        bool finished = false;
        // Each photosAdded batch is turned into an AddPhoto invoke text.
        QObject::connect(&import, &TPhotoImport::photosAdded, [&](const QList<TShownPhoto> &photos) {
            batches << MakeInvokeText(QStringLiteral("AddPhoto"), {MakePhotosXml(photos)});
        });
        QObject::connect(&import, &TPhotoImport::finished, [&] { finished = true; });
        import.Start();
        QElapsedTimer timer;
        timer.start();
        // The event loop is run in slices of up to 20 ms for at most 20 seconds. A timeout is
        // recorded as a failure, and the batches gathered so far are still returned.
        while (!finished && timer.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(finished);
        return batches;
    }

    QStringList MakePictures(int count, const QString &folder = QStringLiteral("in"))
    {
        QStringList files;
        for (int i = 0; i < count; ++i)
            files << MakePicture(QStringLiteral("%1/photo%2.png").arg(folder).arg(i), 800, 600, shade(i));
        return files;
    }
};

TEST_F(PhotoListTest, ImportingThreeGivesThePhotosXmlAndPreviewImages)
{
    TProjItem project;
    // Resetting the ID counter makes the three photos get IDs 1, 2 and 3.
    ResetObjectIds();
    const QStringList files = MakePictures(3);
    const QStringList batches = RunImport(project, files);

    QString elements;
    for (int i = 0; i < 3; ++i) {
        const QString thumb = WorkFolder() + QStringLiteral("photo%1_thumb.jpeg").arg(i);
        // 800x600 is scaled to 240x180, keeping 4:3.
        EXPECT_EQ(QImage(thumb).size(), QSize(240, 180));
        elements += QStringLiteral("<photo><thumb>%1</thumb><title>photo%2.png</title><id>%3</id>"
                                   "<time>%4</time><size>%5</size></photo>")
                        .arg(thumb).arg(i).arg(i + 1).arg(FileDateText(files[i]))
                        .arg(QFileInfo(files[i]).size());
        EXPECT_EQ(project.Images()->Items(i)->ID(), i + 1);
        EXPECT_EQ(project.Images()->Items(i)->ThumbFile(), thumb);
        // Each preview is 640x480, and its colour ties preview i+1 to photo i.
        EXPECT_EQ(QImage(PreviewImagePath(i + 1)).size(), QSize(640, 480));
        EXPECT_TRUE(near(colourOf(PreviewImagePath(i + 1)), shade(i)));
    }
    // Each batch is a photos XML of its own; together they hold every photo in order.
    const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <photos>");
    QString joined;
    for (const QString &batch : batches) {
        const auto call = ParseInvokeText(batch);
        ASSERT_TRUE(call);
        EXPECT_EQ(call->function, QStringLiteral("AddPhoto"));
        const QString xml = call->arguments.value(0);
        ASSERT_TRUE(xml.startsWith(head) && xml.endsWith(QStringLiteral("</photos>"))) << xml.toStdString();
        // Strips the head and the 9 characters of "</photos>", leaving only the photo elements.
        joined += xml.mid(head.size(), xml.size() - head.size() - 9);
    }
    EXPECT_EQ(joined, elements);
    // Only as many previews as photos are written.
    EXPECT_FALSE(QFileInfo::exists(PreviewImagePath(4)));
}

TEST_F(PhotoListTest, ThumbnailNamesAreNumberedWhenTaken)
{
    const QString jpg = MakePicture(QStringLiteral("one/a.jpg"));
    const QString png = MakePicture(QStringLiteral("two/a.png"));
    const QString dotted = MakePicture(QStringLiteral("one/my.beach.jpg"));
    EXPECT_EQ(MakeThumbnail(jpg, 240, 180), WorkFolder() + QStringLiteral("a_thumb.jpeg"));
    // A second "a" takes "(1)" even though its folder and extension differ.
    EXPECT_EQ(MakeThumbnail(png, 240, 180), WorkFolder() + QStringLiteral("a_thumb(1).jpeg"));
    // The base name keeps inner dots, so "my.beach" stays whole.
    EXPECT_EQ(MakeThumbnail(dotted, 240, 180), WorkFolder() + QStringLiteral("my.beach_thumb.jpeg"));
    EXPECT_EQ(MakeThumbnail(dotted, 240, 180), WorkFolder() + QStringLiteral("my(1).jpeg"));
    EXPECT_EQ(MakeEditFileName(jpg), WorkFolder() + QStringLiteral("a_edt.jpeg"));
    // A picture that cannot be read keeps its own path as thumbnail.
    const QString broken = TestDir() + QStringLiteral("broken.jpg");
    WriteTestFile(broken, "not a picture");
    // The thumbnail of an unreadable file is its own path.
    EXPECT_EQ(MakeThumbnail(broken, 240, 180), broken);
}

TEST_F(PhotoListTest, ImportNamesFollowTheOrderAlsoAfterAFailedThumbnail)
{
    TProjItem project;
    const QString broken = TestDir() + QStringLiteral("x/a.png");
    WriteTestFile(broken, "not a picture");
    const QStringList files{MakePicture(QStringLiteral("w/a.png")), broken,
                            MakePicture(QStringLiteral("y/a.png")), MakePicture(QStringLiteral("z/a.jpg"))};
    RunImport(project, files);
    ASSERT_EQ(project.Images()->Count(), 4);
    EXPECT_EQ(project.Images()->Items(0)->ThumbFile(), WorkFolder() + QStringLiteral("a_thumb.jpeg"));
    // The broken file keeps its own path and uses no number, so the third photo gets "(1)" and the
    // fourth "(2)".
    EXPECT_EQ(project.Images()->Items(1)->ThumbFile(), broken);
    EXPECT_EQ(project.Images()->Items(2)->ThumbFile(), WorkFolder() + QStringLiteral("a_thumb(1).jpeg"));
    EXPECT_EQ(project.Images()->Items(3)->ThumbFile(), WorkFolder() + QStringLiteral("a_thumb(2).jpeg"));
    EXPECT_FALSE(QFileInfo::exists(WorkFolder() + QStringLiteral("a_thumb(3).jpeg")));
    // The broken photo at position 1 has no preview 2, yet the fourth photo still gets preview 4.
    EXPECT_FALSE(QFileInfo::exists(PreviewImagePath(2)));
    EXPECT_TRUE(QFileInfo::exists(PreviewImagePath(4)));
}

TEST_F(PhotoListTest, ImportStopsAtTheLimitAndShowsTheLimitMessage)
{
    TFrmmain &main = OpenWindow();
    main.show();
    // 490 photos are added by path only, with no files behind them.
    for (int i = 0; i < 490; ++i)
        AddPhotoToProject(main.Project(), QStringLiteral("/p/%1.jpg").arg(i), {}, -1);
    const QStringList files = MakePictures(20);
    prompts.files = {files};
    ShowCounter counter;
    main.ProgressBar()->installEventFilter(&counter);
    Command(QStringLiteral("AddPhoto"));
    // Only 10 of the 20 chosen pictures fit under the limit of 500.
    EXPECT_EQ(main.Project().Images()->Count(), 500);
    EXPECT_EQ(control->calls.join(QString()).count(QStringLiteral("<photo>")), 10);
    EXPECT_EQ(prompts.messages, QStringList({LangText(QStringLiteral("msg_max_photo"))}));
    // The progress bar was shown exactly once and is hidden again at the end.
    EXPECT_EQ(counter.shown, 1);
    EXPECT_FALSE(main.ProgressBar()->isVisibleTo(&main));
    // The chosen pictures' folder becomes the recent photo folder.
    EXPECT_EQ(main.RecentFolders().Folder(TRecentFolders::PhotoFolder), TestDir() + QStringLiteral("in"));

    // At the limit no dialog opens.
    prompts.messages.clear();
    Command(QStringLiteral("AddPhoto"));
    // The dialog count stays 1, from the first command: at the limit only the message appears.
    EXPECT_EQ(prompts.dialogs.size(), 1u);
    EXPECT_EQ(prompts.messages, QStringList({LangText(QStringLiteral("msg_max_photo"))}));
}

TEST_F(PhotoListTest, PicturesFromThePreviewFolderLeaveThePreviewImagesAlone)
{
    TProjItem project;
    // Preview 1 holds placeholder bytes, so any overwrite would show.
    WriteTestFile(PreviewImagePath(1), "default");
    const QString sample = PreviewImagesFolder() + QStringLiteral("sample.png");
    QImage(100, 80, QImage::Format_RGB32).save(sample);
    RunImport(project, {sample});
    EXPECT_EQ(project.Images()->Count(), 1);
    EXPECT_EQ(ReadTestFile(PreviewImagePath(1)), "default");
}

// Deleting a photo moves the last photo's preview into the gap rather than shifting every later
// preview down.
TEST_F(PhotoListTest, DeletingRefillsThePreviewHolesFromTheEnd)
{
    TFrmmain &main = OpenWindow();
    Command(QStringLiteral("Template_Selected"), {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
    prompts.files = {MakePictures(5)};
    Command(QStringLiteral("AddPhoto"));
    control->log.clear();

    // Each ID in the list is followed by "-"; the second argument is "1".
    Command(QStringLiteral("DelPhoto"), {QStringLiteral("3-"), QStringLiteral("1")});
    ASSERT_EQ(main.Project().Images()->Count(), 4);
    EXPECT_EQ(FindPhotoById(main.Project(), 3), nullptr);
    // After photo 3 is deleted, preview 3 takes the last photo's colour, shade(4), and preview 4
    // shows shade(3), photo 4.
    EXPECT_TRUE(near(colourOf(PreviewImagePath(3)), shade(4)));
    EXPECT_TRUE(near(colourOf(PreviewImagePath(4)), shade(3)));
    EXPECT_EQ(control->log, QStringList({"SetReLoadImage", "<StopPlay>"}));
    EXPECT_EQ(main.findChild<QLabel *>(QStringLiteral("LabImageCount"))->text(), QStringLiteral("4 photos"));

    // A list whose last ID lacks its "-" is a conversion error; nothing is deleted.
    Command(QStringLiteral("DelPhoto"), {QStringLiteral("4-5"), QStringLiteral("2")});
    EXPECT_EQ(main.Project().Images()->Count(), 4);
    EXPECT_EQ(prompts.messages.last(), QStringLiteral("'' is not a valid integer value"));
    // In "4-9-", 4 is deleted and 9 names no photo, leaving 3.
    Command(QStringLiteral("DelPhoto"), {QStringLiteral("4-9-"), QStringLiteral("2")});
    EXPECT_EQ(main.Project().Images()->Count(), 3);
    EXPECT_EQ(FindPhotoById(main.Project(), 4), nullptr);
}

TEST_F(PhotoListTest, DeletingEveryPhotoRestoresTheDefaultPreviews)
{
    // The default picture for preview 1 lies in the program folder under Res/Images.
    WriteTestFile(ProgramDir() + QStringLiteral("Res/Images/testPic1.jpeg"), "default 1");
    TFrmmain &main = OpenWindow();
    prompts.files = {MakePictures(2)};
    Command(QStringLiteral("AddPhoto"));
    EXPECT_NE(ReadTestFile(PreviewImagePath(1)), "default 1");
    Command(QStringLiteral("DelPhoto"), {QStringLiteral("1-2-"), QStringLiteral("2")});
    EXPECT_EQ(main.Project().Images()->Count(), 0);
    EXPECT_EQ(ReadTestFile(PreviewImagePath(1)), "default 1");
}

// A reorder list must name one ID per photo; IDs that match no photo are skipped.
TEST_F(PhotoListTest, ReorderingFollowsTheListAndNeedsOneIdPerPhoto)
{
    TProjItem project;
    ResetObjectIds();
    for (int i = 0; i < 4; ++i)
        AddPhotoToProject(project, QStringLiteral("/p/%1.jpg").arg(i), {}, -1);
    const auto order = [&] {
        QStringList ids;
        for (int i = 0; i < project.Images()->Count(); ++i)
            ids << QString::number(project.Images()->Items(i)->ID());
        return ids.join(u',');
    };
    // Two IDs for four photos throw AppError, and the order stays unchanged.
    EXPECT_THROW(ReorderPhotos(project, QStringLiteral("4-3-")), AppError);
    EXPECT_EQ(order(), QStringLiteral("1,2,3,4"));
    ReorderPhotos(project, QStringLiteral("3-1-4-2-"));
    EXPECT_EQ(order(), QStringLiteral("3,1,4,2"));
    ReorderPhotos(project, QStringLiteral("77-2-4-1-")); // unknown IDs are skipped
    // Photo 3 is not named and ends up first; 2, 4 and 1 follow in list order.
    EXPECT_EQ(order(), QStringLiteral("3,2,4,1"));
}

TEST_F(PhotoListTest, ReopenedProjectShowsEveryRowAtOnceAndItsThumbnailsAsTheyAreMade)
{
    TProjItem project;
    ResetObjectIds();
    const QStringList files = MakePictures(14);
    for (int i = 0; i < 14; ++i) {
        auto photo = std::make_unique<TImageObj>();
        photo->SetID(100 + i);
        photo->SetSrcFile(files[i]);
        // The stored thumbnails point to a folder that does not exist, so they have to be made
        // again.
        photo->SetThumbFile(QStringLiteral("/another/run/TempImg/photo%1_thumb.jpeg").arg(i));
        project.Images()->Add(std::move(photo));
    }
    // Cleared so the Modified check at the end shows that re-making thumbnails does not mark the
    // project.
    project.SetModified(false);
    std::unique_ptr<TPhotoImport> showing(TPhotoImport::ShowingProject(project));
    QStringList rows;
    QList<std::pair<QString, int>> made;
    bool finished = false;
    QObject::connect(showing.get(), &TPhotoImport::photosAdded, [&](const QList<TShownPhoto> &photos) {
        rows << MakeInvokeText(QStringLiteral("AddPhoto"), {MakePhotosXml(photos)});
    });
    QObject::connect(showing.get(), &TPhotoImport::thumbnailMade,
                     [&](const QString &path, int position) { made.append({path, position}); });
    QObject::connect(showing.get(), &TPhotoImport::finished, [&] { finished = true; });
    showing->Start();
    // Every row comes at once, under the names its thumbnail is made with.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].count(QStringLiteral("<photo>")), 14);
    // The row already names the new work-folder thumbnail, not the stale one.
    EXPECT_TRUE(rows[0].contains(QStringLiteral("<thumb>%1photo13_thumb.jpeg</thumb><title>photo13.png</title><id>113</id>")
                                     .arg(WorkFolder())));
    EXPECT_TRUE(made.isEmpty());
    QElapsedTimer timer;
    timer.start();
    while (!finished && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(finished);

    ASSERT_EQ(made.size(), 14);
    for (int i = 0; i < 14; ++i) {
        const QString thumb = WorkFolder() + QStringLiteral("photo%1_thumb.jpeg").arg(i);
        // thumbnailMade reports each path with its 0-based position, in order.
        EXPECT_EQ(made[i], std::make_pair(thumb, i));
        EXPECT_EQ(project.Images()->Items(i)->ThumbFile(), thumb);
        EXPECT_EQ(QImage(thumb).size(), QSize(240, 180));
    }
    EXPECT_FALSE(project.Modified()) << "where the thumbnails lie is no change of the project";
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(near(colourOf(PreviewImagePath(i + 1)), shade(i))) << i;
    // Only twelve previews exist, so preview 13 is absent.
    EXPECT_FALSE(QFileInfo::exists(PreviewImagePath(13)));
    // The next ID is one past the highest loaded ID, 113.
    EXPECT_EQ(NextObjectId(), 114);
}

TEST_F(PhotoListTest, MissingFilesAreRemovedAndListed)
{
    TProjItem project;
    const QString kept = MakePicture(QStringLiteral("kept.png"));
    // These files are never created, so RemoveMissingFiles finds them missing.
    AddPhotoToProject(project, TestDir() + QStringLiteral("gone1.png"), {}, -1);
    AddPhotoToProject(project, TestDir() + QStringLiteral("gone2.png"), {}, -1);
    AddPhotoToProject(project, kept, {}, -1);
    auto music = std::make_unique<TAudio>();
    music->SetFileName(TestDir() + QStringLiteral("song.mp3"));
    project.Audios()->Add(std::move(music));
    QStringList missing;
    RemoveMissingFiles(project, missing);
    // Missing images are listed first, then missing audio, each in project order.
    EXPECT_EQ(missing, QStringList({TestDir() + "gone1.png", TestDir() + "gone2.png", TestDir() + "song.mp3"}));
    ASSERT_EQ(project.Images()->Count(), 1);
    EXPECT_EQ(project.Images()->Items(0)->SrcFile(), kept);
    EXPECT_EQ(project.Audios()->Count(), 0);
}

TEST_F(PhotoListTest, ImportFillsTheGridWhileTheWindowKeepsRunning)
{
    TFrmmain &main = OpenWindow();
    main.show();
    QStringList files;
    // Forty large 1600x1200 pictures make the import last long enough to observe.
    for (int i = 0; i < 40; ++i)
        files << MakePicture(QStringLiteral("big/p%1.jpg").arg(i), 1600, 1200, shade(i));
    prompts.files = {files};
    control->InjectCommand(QStringLiteral("AddPhoto"));
    // The injected command is posted, and sendPostedEvents runs it.
    QCoreApplication::sendPostedEvents(&main);
    // The command has returned; the thumbnails are still being made.
    ASSERT_TRUE(main.Importing());
    EXPECT_EQ(main.Project().Images()->Count(), 0);
    EXPECT_TRUE(main.ProgressBar()->isVisibleTo(&main));

    QList<int> seen; // the photo count each time a timer fired during the import
    QTimer tick;
    // The timer can fire only while WaitForImport runs the event loop, so each entry in seen shows
    // the window was handling events.
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] { seen << main.Project().Images()->Count(); });
    tick.start();
    WaitForImport();
    tick.stop();

    ASSERT_EQ(main.Project().Images()->Count(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(main.Project().Images()->Items(i)->SrcFile(), files[i]);
    // At least one tick saw a count strictly between 0 and 40.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int count) { return count > 0 && count < 40; }))
        << "no timer saw a partly filled grid";
    // More than one AddPhoto batch was sent, and together they hold all 40 photos.
    EXPECT_GT(control->log.count(QStringLiteral("AddPhoto")), 1);
    EXPECT_EQ(control->calls.join(QString()).count(QStringLiteral("<photo>")), 40);
    EXPECT_FALSE(main.ProgressBar()->isVisibleTo(&main));
    EXPECT_EQ(main.findChild<QLabel *>(QStringLiteral("lblStatus"))->text(), QStringLiteral("40 photos added"));
    EXPECT_EQ(main.findChild<QLabel *>(QStringLiteral("LabImageCount"))->text(), QStringLiteral("40 photos"));
}
