// The editor UI movie played by the real control, offscreen: it announces itself, shows the
// photos the host sends, and its own actions reach the host's commands.

#include "../publish/ExifFixtures.h"
#include "ShellFixture.h"
#include "shell/bridge/ShockwaveEx.h"
#include "photos/UPhotoList.h"
#include "shell/UProjectCommands.h"
#include "platform/Desktop.h"
#include "shell/bridge/QuickFlashPlayer.h"
#include "platform/WindowMessages.h"
#include "publish/WebGalleryOutput.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QQuickItem>
#include <QAbstractItemModel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <sys/time.h>

namespace {

// Records what the program asks the desktop to show.
class TShownFiles final : public TDesktop {
public:
    bool OpenUrl(const QUrl &) override { return true; }
    void ShowInFileManager(const QString &path) override { shown << path; }
    bool StartProgram(const QString &, const QStringList &) override { return false; }
    QString FindProgram(const QStringList &) override { return {}; }
    QStringList shown;
};

template <typename Done>
bool waitFor(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

class EditorMovieTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        WriteTestFile(ProgramDir() + QStringLiteral("libavcodec.dll"),
                      ReadTestFile(QStringLiteral(LUMIVUE_SOURCE_DIR "/data/editor/EditorUI.qml")));
        WriteTestFile(ProgramDir() + QStringLiteral("Res/TemplateXML.xml"),
                      "<?xml version=\"1.0\"?><ProjName><Templates>"
                      "<Template><TemplateID>7</TemplateID><TemplateName>Wall</TemplateName>"
                      "<MD5O>1715</MD5O><CRTS>10515</CRTS><mousedrag>True</mousedrag>"
                      "<autocursor>True</autocursor><autoscroll>True</autoscroll>"
                      "<usespotlight>True</usespotlight></Template></Templates></ProjName>");
    }

    TFrmmain &OpenMovieWindow(QStringList parameters)
    {
        window = std::make_unique<TFrmmain>(
            [] { return std::unique_ptr<TShockwaveFlash>(std::make_unique<TQuickFlashPlayer>()); },
            std::move(parameters));
        auto recording = std::make_unique<TRecordingFeatures>();
        features = recording.get();
        window->SetFeatures(std::move(recording));
        return *window;
    }

    QQuickItem *Movie()
    {
        auto &player = static_cast<TQuickFlashPlayer &>(window->FlashControl()->Player());
        return player.RootItem();
    }

    // A left-button drag on the movie's surface, from and to scene points.
    void Drag(QPointF from, QPointF to)
    {
        QWidget *surface = window->FlashControl()->Widget();
        const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, surface->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(surface, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int step = 1; step <= 5; ++step)
            send(QEvent::MouseMove, from + (to - from) * step / 5.0, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }

    // The photo grid's rows: for each, its ID, title and thumbnail, and how often the host said
    // the thumbnail changed.
    struct Row {
        int id;
        QString title;
        QString thumb;
        int stamp;
        QString taken;   // the date taken as the grid shows it
        QString caption;
    };
    std::vector<Row> GridRows()
    {
        std::vector<Row> rows;
        for (auto *model : Movie()->findChildren<QAbstractItemModel *>()) {
            const QHash<int, QByteArray> roles = model->roleNames();
            if (roles.key("photoId", -1) < 0)
                continue;
            for (int i = 0; i < model->rowCount(); ++i) {
                const QModelIndex at = model->index(i, 0);
                rows.push_back({at.data(roles.key("photoId")).toInt(), at.data(roles.key("title")).toString(),
                                at.data(roles.key("thumb")).toString(), at.data(roles.key("stamp")).toInt(),
                                at.data(roles.key("taken")).toString(), at.data(roles.key("caption")).toString()});
            }
        }
        return rows;
    }

    // Clicks the movie's button of that name with the mouse, once the page has laid it out
    // inside the window.
    void ClickMovieButton(TFrmmain &main, const char *name)
    {
        auto *button = Movie()->findChild<QQuickItem *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        QWidget *surface = main.FlashControl()->Widget();
        const auto centre = [&] { return button->mapToScene(QPointF(button->width() / 2, button->height() / 2)); };
        // The page lays its cards out anew when it is next drawn at the window's size.
        ASSERT_TRUE(waitFor([&] {
            return button->isVisible() && button->width() > 0 && main.rect().contains(surface->mapTo(&main, centre().toPoint()));
        })) << centre().x() << "," << centre().y() << " in a window " << main.width() << " wide";
        const QPointF at = centre();
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, surface->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(surface, &event);
        }
    }

    // A click (or a double click) of the left button at a scene point of the movie.
    void Click(QPointF at, bool twice = false)
    {
        QWidget *surface = window->FlashControl()->Widget();
        std::vector<QEvent::Type> types = {QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
        if (twice)
            types.insert(types.end(), {QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease});
        for (const QEvent::Type type : types) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, at, surface->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(surface, &event);
        }
        QCoreApplication::processEvents();
    }

    // The movie's item of that object name, looked for among the items as drawn (those a
    // Repeater made included).
    QQuickItem *Item(const QString &name, QQuickItem *from = nullptr)
    {
        for (QQuickItem *child : (from ? from : Movie())->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem *found = Item(name, child))
                return found;
        }
        return nullptr;
    }

    // Clicks the middle of the movie's item of that object name.
    void ClickItem(const QString &name)
    {
        const QQuickItem *item = Item(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        Click(item->mapToScene(QPointF(item->width() / 2, item->height() / 2)));
    }

    // The movie's photo titles in grid order.
    QStringList GridTitles()
    {
        QStringList titles;
        for (const Row &row : GridRows())
            titles << row.title;
        return titles;
    }

    // Runs one of the movie's own functions, as its buttons do.
    void MovieAction(const char *function, const QVariantList &arguments = {})
    {
        switch (arguments.size()) {
        case 0: QMetaObject::invokeMethod(Movie(), function); break;
        case 1: QMetaObject::invokeMethod(Movie(), function, Q_ARG(QVariant, arguments[0])); break;
        default:
            QMetaObject::invokeMethod(Movie(), function, Q_ARG(QVariant, arguments[0]),
                                      Q_ARG(QVariant, arguments[1]));
        }
    }
};

TEST_F(EditorMovieTest, PhotosAddedAndDeletedThroughTheMovie)
{
    const QString project = TestDir() + QStringLiteral("trip.vlpj");
    WriteTestFile(project, "<Plexo/>");
    TFrmmain &main = OpenMovieWindow({project});
    main.show();
    ASSERT_NE(Movie(), nullptr);
    // "InitComplate" arrived: the project of the command line is opened.
    ASSERT_TRUE(waitFor([&] { return !features->calls.isEmpty(); }));
    EXPECT_EQ(features->calls, QStringList({QStringLiteral("OpenProject ") + project}));

    prompts.files = {{MakePicture(QStringLiteral("a.png"), 300, 200), MakePicture(QStringLiteral("b.jpg"), 200, 300)}};
    MovieAction("send", {QStringLiteral("AddPhoto"), QVariantList()});
    ASSERT_TRUE(waitFor([&] { return Movie()->property("photoCount").toInt() == 2; }));
    EXPECT_EQ(main.Project().Images()->Count(), 2);

    // Dragging the first thumbnail onto the second swaps them in the project too.
    const auto *grid = Movie()->findChild<QQuickItem *>(QStringLiteral("photoGrid"));
    ASSERT_NE(grid, nullptr);
    const qreal cell = grid->property("cellWidth").toReal();
    const auto indexAt = [&](qreal x, qreal y) {
        int index = -1;
        QMetaObject::invokeMethod(const_cast<QQuickItem *>(grid), "indexAt", Q_RETURN_ARG(int, index),
                                  Q_ARG(qreal, x), Q_ARG(qreal, y));
        return index;
    };
    // The view lays its thumbnails out when it is next drawn.
    ASSERT_TRUE(waitFor([&] { return indexAt(cell * 1.5, cell / 2) == 1; }));
    Drag(grid->mapToScene(QPointF(cell / 2, cell / 2)), grid->mapToScene(QPointF(cell * 1.5, cell / 2)));
    ASSERT_TRUE(waitFor([&] { return main.Project().Images()->Items(0)->SrcFile().endsWith(QStringLiteral("b.jpg")); }));

    // The dragged photo stays selected; deleting it from the movie removes it from the project.
    MovieAction("deleteSelected");
    ASSERT_TRUE(waitFor([&] { return main.Project().Images()->Count() == 1; }));
    EXPECT_EQ(Movie()->property("photoCount").toInt(), 1);
    EXPECT_EQ(main.Project().Images()->Items(0)->SrcFile(), TestDir() + QStringLiteral("b.jpg"));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(EditorMovieTest, TemplateChoiceReachesTheProjectAndSettingsReachTheMovie)
{
    TFrmmain &main = OpenMovieWindow({});
    ASSERT_NE(Movie(), nullptr);
    // The movie reads the catalogue itself.
    ASSERT_TRUE(waitFor([&] { return Movie()->property("templateCount").toInt() == 1; }));
    MovieAction("chooseTemplate", {0});
    ASSERT_TRUE(waitFor([&] { return main.TemplateSelected(); }));
    EXPECT_EQ(main.Project().Template()->TemplateID(), 7);
    EXPECT_EQ(main.Project().Template()->SelectOffset(), 1200u);
    EXPECT_EQ(main.Project().Template()->SelectSize(), 10000u);

    main.Project().Template()->SetDragType(st_Auto);
    SendWindowMessage(&main, WindowMessage::TemplateChanged, 0, 1);
    EXPECT_EQ(Movie()->property("templateInfo").toMap().value(QStringLiteral("dragtype")).toString(),
              QStringLiteral("auto move"));

    // A right click on the movie opens the movie's own menu, through the host.
    QWidget *surface = main.FlashControl()->Widget();
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(50, 50), surface->mapToGlobal(QPointF(50, 50)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &right);
    EXPECT_FALSE(Movie()->property("contextMenuShown").toBool());
    ASSERT_TRUE(waitFor([&] { return Movie()->property("contextMenuShown").toBool(); }));

    // Calling a function the movie lacks is an error for the caller.
    EXPECT_THROW(main.FlashControl()->CallFunction(MakeInvokeText(QStringLiteral("NoSuchFunction"))), AppError);
    EXPECT_NO_THROW(main.FlashControl()->StopPlay());
}

TEST_F(EditorMovieTest, EachButtonOfThePublishPageSendsItsCommand)
{
    TFrmmain &main = OpenMovieWindow({});
    main.show();
    ASSERT_NE(Movie(), nullptr);
    AddPhotoToProject(main.Project(), MakePicture(QStringLiteral("p.png")), {}, -1);
    Movie()->setProperty("mainIndex", 3);
    // The cards of the right column and the lower row too: the offscreen screen is narrower
    // than the window's first size, and the editor UI must follow the window it is squeezed to.
    const struct { const char *button, *call; } buttons[] = {
        {"BuildEmail", "PublishSettings 3 "}, {"BuildSRC", "PublishSettings 4 "}, {"BuildEXE", "PublishSettings 1 "},
        {"BuildSWF", "PublishSettings 0 "},   {"BuildHTML", "PublishSettings 2 "}, {"BuildWeb", "PublishSettings 6 "},
        {"BuildSingle", "PublishSettings 7 "}, {"PreViewFlash", "Export 5 "}};
    for (const auto &[name, call] : buttons) {
        SCOPED_TRACE(name);
        features->calls.clear();
        ClickMovieButton(main, name);
        ASSERT_TRUE(waitFor([&] { return !features->calls.isEmpty(); }));
        EXPECT_TRUE(features->calls.first().startsWith(QLatin1String(call))) << features->calls.first().toStdString();
    }
}

// The Upload card shows while the web gallery made last is there, names the project's target,
// and its button runs the upload.
TEST_F(EditorMovieTest, UploadCardShowsOnceAWebGalleryIsMade)
{
    TFrmmain &main = OpenMovieWindow({});
    main.show();
    ASSERT_NE(Movie(), nullptr);
    AddPhotoToProject(main.Project(), MakePicture(QStringLiteral("p.png")), {}, -1);
    Movie()->setProperty("mainIndex", 3);
    auto *card = Movie()->findChild<QQuickItem *>(QStringLiteral("uploadCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_FALSE(card->isVisible());

    features->publishChoice = PublishChoice{960, 540, 1, TestDir(), PublishChoice::Wide169};
    const QString gallery = TestDir() + QStringLiteral("trip");
    features->onExport = [&](TWindowHost &window, PublishKind kind) {
        const QString output = kind == PublishKind::WebGallery ? gallery : TestDir() + QStringLiteral("trip.swf");
        WriteTestFile(kind == PublishKind::WebGallery ? gallery + QStringLiteral("/.lumivue-gallery") : output, "made");
        window.Project().SetOutputPath(output);
    };
    ClickMovieButton(main, "BuildSWF");
    ASSERT_TRUE(waitFor([&] { return features->calls.contains(QStringLiteral("Export 0 960x540")); }));
    EXPECT_FALSE(card->isVisible()) << "a movie is not uploaded";
    ClickMovieButton(main, "BuildWeb");
    ASSERT_TRUE(waitFor([&] { return card->isVisible(); }));
    EXPECT_EQ(card->property("writes").toString(), QStringLiteral("Asks where to: an SFTP, WebDAV or folder address."));
    main.Project().Seting()->SetUploadTarget(QStringLiteral("sftp://ann@example.org/www/trip"));
    main.ShowProjectInfo();
    EXPECT_EQ(card->property("writes").toString(), QStringLiteral("To sftp://ann@example.org/www/trip"));

    features->calls.clear();
    ClickMovieButton(main, "UploadWeb");
    ASSERT_TRUE(waitFor([&] { return !features->calls.isEmpty(); }));
    EXPECT_EQ(features->calls, QStringList{QStringLiteral("UploadWebGallery")});

    // A gallery deleted since is not offered.
    QDir(gallery).removeRecursively();
    main.ShowProjectInfo();
    EXPECT_FALSE(card->isVisible());
}

TEST_F(EditorMovieTest, FilesDraggedOverTheEditorUIAreTheWindows)
{
    // Delivered to the surface under the pointer, as the window system does: the surface must
    // leave the drag to the window, which shows where the drop goes and imports it.
    TFrmmain &main = OpenMovieWindow({});
    main.show();
    ASSERT_NE(Movie(), nullptr);
    QWidget *surface = main.FlashControl()->Widget();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(MakePicture(QStringLiteral("a.png"))), QUrl::fromLocalFile(MakePicture(QStringLiteral("b.png")))});
    QDragEnterEvent enter(QPoint(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(main.findChild<QLabel *>(QStringLiteral("DropHint"))->isVisible());
    QDropEvent drop(QPointF(200, 200), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &drop);
    ASSERT_TRUE(waitFor([&] { return Movie()->property("photoCount").toInt() == 2 && !main.Importing(); }));
    EXPECT_FALSE(main.findChild<QLabel *>(QStringLiteral("DropHint"))->isVisible());
}

TEST_F(EditorMovieTest, ADoubleClickedPhotoIsEditedByItsPosition)
{
    TFrmmain &main = OpenMovieWindow({});
    main.show();
    ASSERT_NE(Movie(), nullptr);
    prompts.files = {{MakePicture(QStringLiteral("a.png")), MakePicture(QStringLiteral("b.png")), MakePicture(QStringLiteral("c.png"))}};
    MovieAction("send", {QStringLiteral("AddPhoto"), QVariantList()});
    ASSERT_TRUE(waitFor([&] { return Movie()->property("photoCount").toInt() == 3; }));
    // Photo IDs start above the positions, so the request can only be the position.
    EXPECT_GT(main.Project().Images()->Items(2)->ID(), 2);

    const auto *grid = Movie()->findChild<QQuickItem *>(QStringLiteral("photoGrid"));
    ASSERT_NE(grid, nullptr);
    const qreal cell = grid->property("cellWidth").toReal();
    // The view lays its thumbnails out when it is next drawn.
    ASSERT_TRUE(waitFor([&] {
        int index = -1;
        QMetaObject::invokeMethod(const_cast<QQuickItem *>(grid), "indexAt", Q_RETURN_ARG(int, index),
                                  Q_ARG(qreal, cell * 2.5), Q_ARG(qreal, cell / 2));
        return index == 2;
    }));
    const QPointF third = grid->mapToScene(QPointF(cell * 2.5, cell / 2));
    QWidget *surface = main.FlashControl()->Widget();
    features->calls.clear();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                    QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, third, surface->mapToGlobal(third), Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &event);
    }
    ASSERT_TRUE(waitFor([&] { return features->calls.contains(QStringLiteral("EditPhoto 2")); }));
}

TEST_F(EditorMovieTest, PhotoGridAndPagesWorkFromTheKeyboard)
{
    TFrmmain &main = OpenMovieWindow({});
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ASSERT_NE(Movie(), nullptr);
    prompts.files = {{MakePicture(QStringLiteral("a.png")), MakePicture(QStringLiteral("b.png")),
                      MakePicture(QStringLiteral("c.png"))}};
    MovieAction("send", {QStringLiteral("AddPhoto"), QVariantList()});
    ASSERT_TRUE(waitFor([&] { return Movie()->property("photoCount").toInt() == 3 && !main.Importing(); }));

    QWidget *surface = main.FlashControl()->Widget();
    surface->setFocus();
    const auto key = [&](Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(surface, code, modifiers);
        QCoreApplication::processEvents();
    };
    const auto selected = [&] {
        QVariant ids;
        QMetaObject::invokeMethod(Movie(), "selectedIds", Q_RETURN_ARG(QVariant, ids));
        return ids.toList().size();
    };
    key(Qt::Key_Right); // the first arrow selects the first photo
    key(Qt::Key_Right);
    EXPECT_EQ(Movie()->property("lastSelected").toInt(), 1);
    EXPECT_EQ(selected(), 1);
    key(Qt::Key_End);
    EXPECT_EQ(Movie()->property("lastSelected").toInt(), 2);
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return features->calls.contains(QStringLiteral("EditDescription 2")); }));
    key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selected(), 3);
    key(Qt::Key_Delete);
    ASSERT_TRUE(waitFor([&] { return main.Project().Images()->Count() == 0; }));
    EXPECT_EQ(Movie()->property("photoCount").toInt(), 0);
    // Ctrl+Z brings them back into the movie too.
    key(Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return Movie()->property("photoCount").toInt() == 3; }));
    EXPECT_EQ(main.Project().Images()->Count(), 3);

    for (int page : {1, 2, 3, 0}) {
        key(Qt::Key(Qt::Key_1 + page), Qt::ControlModifier);
        EXPECT_EQ(Movie()->property("mainIndex").toInt(), page);
    }
}

TEST_F(EditorMovieTest, PagesShowTheProjectsTemplateMusicOutputAndRecentProjects)
{
    TFrmmain &main = OpenMovieWindow({});
    ASSERT_NE(Movie(), nullptr);
    ASSERT_TRUE(waitFor([&] { return Movie()->property("templateCount").toInt() == 1; }));
    TProjItem &project = main.Project();
    project.Template()->SetTemplateID(7);
    project.Template()->SetUseFill(true);
    auto song = std::make_unique<TAudio>();
    song->SetFileName(QStringLiteral("/music/harbour & gulls.mp3"));
    song->SetBeginTime(10);
    song->SetEndTime(70);
    song->SetLength(200);
    song->SetbFadeIn(true);
    project.Audios()->Add(std::move(song));
    const QString output = TestDir() + QStringLiteral("out/trip.swf");
    WriteTestFile(output, "FWS");
    project.SetOutputPath(output);
    main.ShowProjectInfo();

    // The project's template is highlighted without being chosen again.
    EXPECT_EQ(Movie()->property("selectedTemplate").toInt(), 0);
    EXPECT_FALSE(main.TemplateSelected());
    EXPECT_EQ(Movie()->property("templateInfo").toMap().value(QStringLiteral("usefill")).toString(), QStringLiteral("1"));
    EXPECT_EQ(Movie()->property("musicCount").toInt(), 1);
    EXPECT_EQ(Movie()->property("musicTotal").toString(), QStringLiteral("00:01:00"));
    EXPECT_EQ(Movie()->property("lastOutput").toString(), output);
    EXPECT_TRUE(Movie()->property("outputExists").toBool());
    // Paths below the home folder are shown from "~", others as they are.
    const struct { QString path, shown; } paths[] = {
        {QDir::homePath() + QStringLiteral("/Galleries/trip.swf"), QStringLiteral("~/Galleries/trip.swf")},
        {QDir::homePath(), QStringLiteral("~")},
        {QDir::homePath() + QStringLiteral("2/trip.swf"), QDir::homePath() + QStringLiteral("2/trip.swf")},
        {QStringLiteral("/srv/trip.swf"), QStringLiteral("/srv/trip.swf")}};
    for (const auto &[path, shown] : paths) {
        QVariant said;
        QMetaObject::invokeMethod(Movie(), "shownPath", Q_RETURN_ARG(QVariant, said), Q_ARG(QVariant, path));
        EXPECT_EQ(said.toString(), shown);
    }

    // The music page names the file, unescaped.
    Movie()->setProperty("mainIndex", 2);
    const auto *list = Movie()->findChild<QQuickItem *>(QStringLiteral("musicList"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->property("count").toInt(), 1);
    QVariant name;
    QMetaObject::invokeMethod(Movie(), "unescapeXml", Q_RETURN_ARG(QVariant, name),
                              Q_ARG(QVariant, QStringLiteral("harbour &amp; gulls.mp3")));
    EXPECT_EQ(name.toString(), QStringLiteral("harbour & gulls.mp3"));

    // Recent projects reach the Open side's list; the publish page's button shows the output.
    const QString saved = TestDir() + QStringLiteral("trip.vlpj");
    WriteTestFile(saved, "<Plexo/>");
    main.SetProjectFileName(saved);
    EXPECT_EQ(Movie()->property("recentCount").toInt(), 1);
    TShownFiles desktop;
    SetDesktop(&desktop);
    MovieAction("send", {QStringLiteral("OpenOutput"), QVariantList()});
    ASSERT_TRUE(waitFor([&] { return !desktop.shown.isEmpty(); }));
    EXPECT_EQ(desktop.shown, QStringList{output});
    SetDesktop(nullptr);
}

TEST_F(EditorMovieTest, OpeningAProjectFillsTheGridWhileTheWindowKeepsRunning)
{
    TFrmmain &first = OpenMovieWindow({});
    for (int i = 0; i < 40; ++i) {
        // Names that sort otherwise than the list, so the order is the project's own.
        const QString file = MakePicture(QStringLiteral("trip/p%1.jpg").arg(39 - i), 1200, 900, QColor::fromHsv(i * 9, 200, 220));
        AddPhotoToProject(first.Project(), file, {}, -1);
        first.Project().Images()->Items(i)->SetCaption(QStringLiteral("Caption %1").arg(i));
    }
    const QString path = TestDir() + QStringLiteral("trip.vlpj");
    ASSERT_TRUE(SaveProjectTo(first, path));

    TFrmmain &main = OpenMovieWindow({});
    main.show();
    ASSERT_NE(Movie(), nullptr);
    QList<int> seen; // thumbnails the grid had been told of, each time a timer fired
    QTimer tick;
    tick.setInterval(2);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const std::vector<Row> rows = GridRows();
        seen << int(std::count_if(rows.begin(), rows.end(), [](const Row &row) { return row.stamp > 0; }));
    });
    tick.start();
    OpenProject(main, path);
    // The open has returned with every row shown; the thumbnails are still being made.
    ASSERT_TRUE(main.Importing());
    EXPECT_EQ(Movie()->property("photoCount").toInt(), 40);
    WaitForImport();
    tick.stop();

    const TProjItem &project = main.Project();
    ASSERT_EQ(project.Images()->Count(), 40);
    const std::vector<Row> rows = GridRows();
    ASSERT_EQ(rows.size(), 40u);
    for (int i = 0; i < 40; ++i) {
        const TImageObj &photo = *project.Images()->Items(i);
        EXPECT_EQ(photo.Caption(), QStringLiteral("Caption %1").arg(i));
        EXPECT_EQ(rows[i].id, photo.ID()) << i;
        EXPECT_EQ(rows[i].title, QStringLiteral("p%1.jpg").arg(39 - i));
        EXPECT_EQ(rows[i].thumb, photo.ThumbFile());
        EXPECT_EQ(QImage(rows[i].thumb).size(), QSize(240, 180)) << i;
    }
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](int made) { return made > 0 && made < 40; }))
        << "no timer saw the thumbnails arrive";
    EXPECT_FALSE(main.ProgressBar()->isVisibleTo(&main));
    EXPECT_FALSE(project.Modified());
}

namespace {

// Sets a file's modification time to noon of that day.
void setFileDate(const QString &path, const QDate &day)
{
    const qint64 seconds = QDateTime(day, QTime(12, 0)).toSecsSinceEpoch();
    const struct timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimes(QFile::encodeName(path).constData(), times), 0);
}

} // namespace

TEST_F(EditorMovieTest, GridShowsDatesTakenAndSortsByTheMenuWithUndoAndTheOrderIsSaved)
{
    // Three photos whose order differs by each key: the camera's date (a PNG has none, so its
    // file's date stands in), the name as people read it, and the file's date.
    ExifBuilder exif;
    const auto cameraJpeg = [&](const QString &name, const QByteArray &taken) {
        exif.Settings = {exif.Ascii(0x9003, taken)};
        const QString path = TestDir() + name;
        WriteTestFile(path, ExifBuilder::Jpeg(exif.Tiff(), PlainJpeg(64, 48)));
        return path;
    };
    const QString b10 = cameraJpeg(QStringLiteral("b10.jpg"), "2021:03:04 09:15:00");
    const QString b2 = cameraJpeg(QStringLiteral("b2.jpg"), "2023:07:08 18:30:00");
    const QString a = MakePicture(QStringLiteral("a.png"));
    setFileDate(a, QDate(2022, 5, 6));
    setFileDate(b10, QDate(2025, 1, 1));
    setFileDate(b2, QDate(2026, 1, 1));

    TFrmmain &main = OpenMovieWindow({});
    main.show();
    ASSERT_NE(Movie(), nullptr);
    prompts.files = {{b2, a, b10}};
    MovieAction("send", {QStringLiteral("AddPhoto"), QVariantList()});
    ASSERT_TRUE(waitFor([&] { return Movie()->property("photoCount").toInt() == 3 && !main.Importing(); }));
    QCoreApplication::processEvents();
    std::vector<Row> rows = GridRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].taken, QStringLiteral("2023-07-08 18:30"));
    EXPECT_EQ(rows[1].taken, QStringLiteral("2022-05-06 12:00"));
    EXPECT_EQ(rows[2].taken, QStringLiteral("2021-03-04 09:15"));
    EXPECT_EQ(main.Project().Images()->Items(0)->DateTaken(), QStringLiteral("2023-07-08T18:30:00"));

    const auto projectNames = [](TFrmmain &shown) {
        QStringList names;
        for (int i = 0; i < shown.Project().Images()->Count(); ++i)
            names << QFileInfo(shown.Project().Images()->Items(i)->SrcFile()).fileName();
        return names;
    };
    const struct {
        QString key;
        QStringList order;
    } sorts[] = {
        {QStringLiteral("taken"), {QStringLiteral("b10.jpg"), QStringLiteral("a.png"), QStringLiteral("b2.jpg")}},
        {QStringLiteral("name"), {QStringLiteral("a.png"), QStringLiteral("b2.jpg"), QStringLiteral("b10.jpg")}},
        {QStringLiteral("filedate"), {QStringLiteral("a.png"), QStringLiteral("b10.jpg"), QStringLiteral("b2.jpg")}},
    };
    QStringList before = projectNames(main);
    for (const auto &sort : sorts) {
        ClickItem(QStringLiteral("sortPhotos"));
        ASSERT_TRUE(Movie()->property("sortMenuShown").toBool());
        ClickItem(QStringLiteral("sort_") + sort.key);
        EXPECT_FALSE(Movie()->property("sortMenuShown").toBool());
        ASSERT_TRUE(waitFor([&] { return projectNames(main) == sort.order; })) << sort.key.toStdString();
        EXPECT_EQ(GridTitles(), sort.order) << sort.key.toStdString();
        // One step back is the order before this sort, in the grid too; forward again.
        main.Undo();
        EXPECT_EQ(projectNames(main), before) << sort.key.toStdString();
        EXPECT_EQ(GridTitles(), before) << sort.key.toStdString();
        main.Redo();
        EXPECT_EQ(GridTitles(), sort.order);
        before = sort.order;
    }
    // Sorting again by the same key changes nothing and adds no step.
    const int steps = main.UndoStack().count();
    MovieAction("send", {QStringLiteral("SortPhotos"), QVariantList{QStringLiteral("filedate")}});
    QCoreApplication::processEvents();
    EXPECT_EQ(main.UndoStack().count(), steps);
    EXPECT_EQ(main.StatusText(), QStringLiteral("The photos are in that order already"));

    // The order and the dates are kept in the project file; a file written before dates were kept
    // opens with them read anew, and showing them is no change to save.
    const QString path = TestDir() + QStringLiteral("sorted.vlpj");
    ASSERT_TRUE(SaveProjectTo(main, path));
    QString saved = QString::fromUtf8(ReadTestFile(path));
    EXPECT_TRUE(saved.contains(QStringLiteral("<DateTaken>2021-03-04T09:15:00</DateTaken>")));
    const QString older = TestDir() + QStringLiteral("older.vlpj");
    saved.remove(QRegularExpression(QStringLiteral("<DateTaken>[^<]*</DateTaken>")));
    WriteTestFile(older, saved.toUtf8());
    for (const QString &file : {path, older}) {
        TFrmmain &again = OpenMovieWindow({});
        again.show();
        OpenProject(again, file);
        WaitForImport();
        QCoreApplication::processEvents();
        EXPECT_EQ(projectNames(again), sorts[2].order) << file.toStdString();
        EXPECT_EQ(GridTitles(), sorts[2].order);
        rows = GridRows();
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_EQ(rows[1].taken, QStringLiteral("2021-03-04 09:15")) << file.toStdString();
        EXPECT_EQ(again.Project().Images()->Items(2)->DateTaken(), QStringLiteral("2023-07-08T18:30:00"));
        EXPECT_FALSE(again.Project().Modified()) << file.toStdString();
    }
}

TEST_F(EditorMovieTest, CaptionsAreShownAndTypedInTheGridWithUndo)
{
    TFrmmain &main = OpenMovieWindow({});
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ASSERT_NE(Movie(), nullptr);
    prompts.files = {{MakePicture(QStringLiteral("a.png")), MakePicture(QStringLiteral("b.png"))}};
    MovieAction("send", {QStringLiteral("AddPhoto"), QVariantList()});
    ASSERT_TRUE(waitFor([&] { return Movie()->property("photoCount").toInt() == 2 && !main.Importing(); }));
    const TImageObj &first = *main.Project().Images()->Items(0);
    const TImageObj &second = *main.Project().Images()->Items(1);

    QWidget *surface = main.FlashControl()->Widget();
    surface->setFocus();
    const auto key = [&](Qt::Key code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(surface, code, modifiers);
        QCoreApplication::processEvents();
    };
    const auto type = [&](const QString &text) {
        QTest::keyClicks(surface, text);
        QCoreApplication::processEvents();
    };
    const auto gridCaption = [&](int row) { return GridRows().at(size_t(row)).caption; };

    // F2 on the selected photo, typed, Enter: the caption is the project's and the grid's.
    key(Qt::Key_Right);
    key(Qt::Key_F2);
    EXPECT_EQ(Movie()->property("captionEditing").toInt(), 0);
    type(QStringLiteral("Harbour <at> dusk & after"));
    key(Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return first.Caption() == QStringLiteral("Harbour <at> dusk & after"); }));
    EXPECT_EQ(Movie()->property("captionEditing").toInt(), -1);
    EXPECT_EQ(gridCaption(0), first.Caption());

    // Escape drops what was typed.
    key(Qt::Key_F2);
    type(QStringLiteral("Something else"));
    key(Qt::Key_Escape);
    EXPECT_EQ(Movie()->property("captionEditing").toInt(), -1);
    EXPECT_EQ(first.Caption(), QStringLiteral("Harbour <at> dusk & after"));
    EXPECT_EQ(gridCaption(0), first.Caption());

    // A double click on the second photo's caption line edits that caption in place; the grid's
    // keys stay with the field while it is typed in (Delete deletes a letter, not the photo).
    const auto *grid = Movie()->findChild<QQuickItem *>(QStringLiteral("photoGrid"));
    ASSERT_NE(grid, nullptr);
    QQuickItem *cell = nullptr;
    QMetaObject::invokeMethod(const_cast<QQuickItem *>(grid), "itemAtIndex", Q_RETURN_ARG(QQuickItem *, cell), Q_ARG(int, 1));
    ASSERT_NE(cell, nullptr);
    const auto *captionLine = cell->property("captionRow").value<QQuickItem *>();
    ASSERT_NE(captionLine, nullptr);
    Click(captionLine->mapToScene(QPointF(captionLine->width() / 2, captionLine->height() / 2)), true);
    ASSERT_EQ(Movie()->property("captionEditing").toInt(), 1);
    EXPECT_TRUE(features->calls.filter(QStringLiteral("EditPhoto")).isEmpty());
    type(QStringLiteral("Quay"));
    key(Qt::Key_Delete);
    key(Qt::Key_Backspace);
    key(Qt::Key_Enter);
    ASSERT_TRUE(waitFor([&] { return second.Caption() == QStringLiteral("Qua"); }));
    EXPECT_EQ(main.Project().Images()->Count(), 2);

    // Each caption typed is one step back, in the grid too.
    main.Undo();
    EXPECT_EQ(second.Caption(), QString());
    EXPECT_EQ(gridCaption(1), QString());
    main.Undo();
    EXPECT_EQ(first.Caption(), QString());
    EXPECT_EQ(gridCaption(0), QString());
    main.Redo();
    EXPECT_EQ(gridCaption(0), QStringLiteral("Harbour <at> dusk & after"));
}
