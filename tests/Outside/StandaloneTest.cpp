// Programs and screen savers made by publishing the sample, run as whoever receives them runs
// them: on a computer with nothing installed, from a file manager, as a screen saver.
#include "TestFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

namespace {

const QString ProgramDir = QStringLiteral(PROGRAM_FOLDER);

struct Result {
    int status = -1;
    QByteArray output, errors;
};

// Runs `program` with `arguments` and only the variables of `environment`.
Result RunProgram(const QString &program, const QStringList &arguments, const QStringList &environment)
{
    QProcess process;
    QProcessEnvironment variables;
    for (const QString &variable : environment)
        variables.insert(variable.section('=', 0, 0), variable.section('=', 1));
    process.setProcessEnvironment(variables);
    process.start(program, arguments);
    Result result;
    if (!process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.output = process.readAllStandardOutput();
    result.errors = process.readAllStandardError();
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// The data block of a web gallery's page.
QJsonObject GalleryData(const QString &folder)
{
    const QByteArray page = ReadTestFile(folder + "/index.html");
    const QByteArray open = "id=\"gallery-data\">";
    const qsizetype start = page.indexOf(open) + open.size();
    return QJsonDocument::fromJson(page.mid(start, page.indexOf("</script>", start) - start)).object();
}

// The gallery data without what only a publish from the project has: the photos' sizes made from
// the original photos (a gallery made from the movie has the packed photo as its one size).
QJsonObject WithoutPhotoSizes(QJsonObject data)
{
    QJsonArray photos = data["photos"].toArray();
    for (qsizetype i = 0; i < photos.size(); ++i) {
        QJsonObject photo = photos[i].toObject();
        for (const char *key : {"src", "width", "height", "sizes"})
            photo.remove(QLatin1String(key));
        photos[i] = photo;
    }
    data["photos"] = photos;
    return data;
}

class StandaloneTest : public ::testing::Test {
protected:
    // The sample published once as a program and a screen saver, under names other than the
    // project's, and as a web gallery to compare with.
    static void SetUpTestSuite()
    {
        Published = std::make_unique<QTemporaryDir>();
        for (const auto &[kind, name] : {std::pair{"exe", "Holiday.exe"}, {"scr", "Holiday.scr"}, {"web", "web"}}) {
            const Result result = RunProgram(PICTAVO_EXECUTABLE,
                                      {"--publish", ProgramDir + "/Sample/sample.vlpj", "--kind", kind, "--output",
                                       Published->filePath(name)},
                                      UserEnvironment(Published->filePath("user")));
            ASSERT_EQ(result.status, 0) << kind << ": " << result.errors.toStdString();
        }
    }
    static void TearDownTestSuite() { Published.reset(); }

    static QStringList UserEnvironment(const QString &user)
    {
        QDir().mkpath(user + "/runtime");
        QStringList environment{"PATH=" + qEnvironmentVariable("PATH"), "HOME=" + user,
                                "XDG_RUNTIME_DIR=" + user + "/runtime", "XDG_CACHE_HOME=" + user + "/cache",
                                "XDG_DATA_HOME=" + user + "/data", "QT_QPA_PLATFORM=offscreen", "LANG=C.UTF-8"};
        // A sanitizer build's programs keep the suite's options (leak suppressions).
        for (const char *name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
            if (qEnvironmentVariableIsSet(name))
                environment << QString(name) + "=" + qEnvironmentVariable(name);
        return environment;
    }
    static QString Program() { return Published->filePath("Holiday.exe"); }
    static QString Saver() { return Published->filePath("Holiday.scr"); }
    static QString WebGallery() { return Published->filePath("web"); }

    QStringList Environment() const { return UserEnvironment(user.path()); }
    QString Cache() const { return user.filePath("cache/lumivue/galleries"); }

    static inline std::unique_ptr<QTemporaryDir> Published;
    QTemporaryDir user;
};

// Runs `command` with its arguments inside a root that holds only `root`'s files: in a new user
// namespace where that is allowed, else (as root) directly. Empty when neither is possible here.
std::optional<Result> RunInRoot(const QString &root, const QStringList &command, const QStringList &environment)
{
    for (const QStringList &prefix : {QStringList{"unshare", "-r", "chroot"}, QStringList{"chroot"}}) {
        const Result probe = RunProgram(prefix[0], prefix.mid(1) + QStringList{root, "/lib64/ld-linux-x86-64.so.2", "--version"},
                                 {"PATH=" + qEnvironmentVariable("PATH")});
        if (probe.status == 0)
            return RunProgram(prefix[0], prefix.mid(1) + QStringList{root} + command,
                       environment + QStringList{"PATH=/usr/bin:/bin:" + qEnvironmentVariable("PATH")});
    }
    return std::nullopt;
}

TEST_F(StandaloneTest, ProgramPlaysOnAComputerWithNothingInstalled)
{
#ifdef LUMIVUE_SANITIZED
    GTEST_SKIP() << "sanitizer builds link the player with the sanitizers' shared run-time";
#endif
    const Result ldd = RunProgram("ldd", {Program()}, {"PATH=" + qEnvironmentVariable("PATH")});
    EXPECT_TRUE(ldd.output.contains("statically linked") || ldd.errors.contains("not a dynamic executable"))
        << ldd.output.toStdString() << ldd.errors.toStdString();

    // A root with the dynamic loader and the C library, and nothing else: no Qt, no C++ library,
    // no xdg-open, no /proc.
    QTemporaryDir root;
    const QString loader = QFileInfo("/lib64/ld-linux-x86-64.so.2").canonicalFilePath();
    const QString libc = QFileInfo("/lib/x86_64-linux-gnu/libc.so.6").canonicalFilePath();
    WriteTestFile(root.filePath("lib64/ld-linux-x86-64.so.2"), ReadTestFile(loader));
    WriteTestFile(root.filePath("lib/x86_64-linux-gnu/libc.so.6"), ReadTestFile(libc));
    WriteTestFile(root.filePath("Holiday.exe"), ReadTestFile(Program()));
    for (const char *file : {"lib64/ld-linux-x86-64.so.2", "lib/x86_64-linux-gnu/libc.so.6", "Holiday.exe"})
        QFile::setPermissions(root.filePath(file), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    QDir().mkpath(root.filePath("home"));
    const QStringList bare{"HOME=/home"};

    const std::optional<Result> written = RunInRoot(root.path(), {"/Holiday.exe", "--web", "/gallery"}, bare);
    if (!written)
        GTEST_SKIP() << "neither a user namespace nor chroot is allowed here";
    ASSERT_EQ(written->status, 0) << written->errors.toStdString();
    EXPECT_EQ(WithoutPhotoSizes(GalleryData(root.filePath("gallery"))), WithoutPhotoSizes(GalleryData(WebGallery())));
    EXPECT_FALSE(QImage(root.filePath("gallery/photos/0006.jpg")).isNull());

    // Without a browser it says where the gallery is, and the gallery is there.
    const std::optional<Result> opened = RunInRoot(root.path(), {"/Holiday.exe"}, bare);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->status, 1);
    const QString told = QString::fromUtf8(opened->errors);
    const QRegularExpression place("The gallery is in (/home/.cache/lumivue/galleries/gallery-[0-9a-f]{16}); open index.html");
    const QRegularExpressionMatch match = place.match(told);
    ASSERT_TRUE(match.hasMatch()) << told.toStdString();
    EXPECT_EQ(WithoutPhotoSizes(GalleryData(root.filePath(match.captured(1).mid(1)))),
              WithoutPhotoSizes(GalleryData(WebGallery())));

    const std::optional<Result> help = RunInRoot(root.path(), {"/Holiday.exe", "--help"}, bare);
    ASSERT_TRUE(help);
    EXPECT_EQ(help->status, 0);
    EXPECT_TRUE(help->output.startsWith("usage: /Holiday.exe")) << help->output.toStdString();
}

TEST_F(StandaloneTest, EachMovieHasOneGalleryFolderAndOldOnesAreCleared)
{
    // A gallery of an earlier movie not played for a month, one of last week, and a file of the
    // user's that looks like neither.
    const QString stale = Cache() + "/gallery-0123456789abcdef", recent = Cache() + "/gallery-fedcba9876543210";
    WriteTestFile(stale + "/index.html", "old");
    WriteTestFile(recent + "/index.html", "recent");
    WriteTestFile(Cache() + "/gallery-notes.txt", "mine");
    QProcess::execute("touch", {"-d", "40 days ago", stale});
    QProcess::execute("touch", {"-d", "7 days ago", recent});

    const QStringList opener = Environment() + QStringList{"LUMIVUE_XDG_OPEN=echo"};
    const Result first = RunProgram(Program(), {}, opener);
    ASSERT_EQ(first.status, 0) << first.errors.toStdString();
    const QUrl page(QString::fromUtf8(first.output.trimmed()));
    ASSERT_TRUE(page.isLocalFile()) << first.output.toStdString();
    const QString folder = QFileInfo(page.toLocalFile()).path();
    EXPECT_TRUE(folder.startsWith(Cache() + "/gallery-")) << folder.toStdString();
    // The gallery is titled with the project's name, not the program's.
    EXPECT_EQ(GalleryData(folder)["title"].toString(), "sample");
    EXPECT_TRUE(ReadTestFile(page.toLocalFile()).contains("<title>sample</title>"));

    const Result second = RunProgram(Program(), {}, opener);
    ASSERT_EQ(second.status, 0);
    EXPECT_EQ(second.output, first.output);
    // The new folder's name comes from a hash, so where it sorts among the others varies.
    QStringList expected{QFileInfo(folder).fileName(), "gallery-fedcba9876543210", "gallery-notes.txt"};
    expected.sort();
    EXPECT_EQ(QDir(Cache()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name), expected);

    // The screen saver's gallery asks for full screen, in a folder of its own.
    const Result saver = RunProgram(Saver(), {"/c"}, opener);
    ASSERT_EQ(saver.status, 0) << saver.errors.toStdString();
    const QUrl saverPage(QString::fromUtf8(saver.output.trimmed()));
    EXPECT_EQ(saverPage.fragment(), "fullscreen");
    EXPECT_NE(QFileInfo(saverPage.toLocalFile()).path(), folder);
    EXPECT_TRUE(GalleryData(QFileInfo(saverPage.toLocalFile()).path())["template"].toObject()["fullPlay"].toBool());
}

TEST_F(StandaloneTest, ArgumentsAreAnsweredNotIgnored)
{
    const struct {
        bool saver;
        QStringList arguments;
        int status;
        const char *says;
    } cases[] = {
        {false, {"--help"}, 0, "usage: "},
        {false, {"/s"}, 2, "unknown arguments"},
        {false, {"-root"}, 2, "unknown arguments"},
        {false, {"--web"}, 2, "unknown arguments"},
        {true, {"--help"}, 0, "-window-id ID"},
        {true, {"-window-id", "window"}, 2, "not a window id: window"},
        {true, {"/p"}, 2, "unknown argument /p"},
        {true, {"-root", "/s"}, 2, "more than one place"},
        {true, {"-delay", "0", "-root"}, 2, "delay must be between"},
        {true, {"-delay", "5"}, 2, "no place to draw"},
        {true, {"--bogus"}, 2, "unknown argument --bogus"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Result result = RunProgram(c.saver ? Saver() : Program(), c.arguments, Environment() + QStringList{"LUMIVUE_XDG_OPEN=echo"});
        EXPECT_EQ(result.status, c.status);
        EXPECT_TRUE((result.output + result.errors).contains(c.says)) << (result.output + result.errors).toStdString();
        EXPECT_FALSE(QFileInfo::exists(Cache())) << "nothing is opened";
    }
    // A program without a gallery says so.
    const Result bare = RunProgram(ProgramDir + "/Slideplay.exe", {}, Environment());
    EXPECT_EQ(bare.status, 1);
    EXPECT_TRUE(bare.errors.contains("no gallery movie is attached")) << bare.errors.toStdString();
}

// An X server of the test's own (or the caller's display when screenshots are asked for).
class XServer {
public:
    XServer()
    {
        if (!qEnvironmentVariableIsEmpty("LUMIVUE_SHOTS_DIR")) {
            Name = qEnvironmentVariable("DISPLAY");
            return;
        }
        int pipe[2];
        if (::pipe(pipe) != 0)
            return;
        Server.start("Xvfb", {"-displayfd", QString::number(pipe[1]), "-screen", "0", "800x600x24", "-nolisten", "tcp"});
        ::close(pipe[1]);
        if (!Server.waitForStarted(10000)) {
            ::close(pipe[0]);
            return;
        }
        char number[16] = {};
        const ssize_t got = ::read(pipe[0], number, sizeof number - 1);
        ::close(pipe[0]);
        if (got > 0)
            Name = ":" + QString::fromLatin1(number).trimmed();
    }
    ~XServer()
    {
        if (Server.state() != QProcess::NotRunning) {
            Server.terminate();
            Server.waitForFinished(5000);
        }
    }
    QString Name;

private:
    QProcess Server;
};

// The mean colour of a rectangle given in parts of `area` (the whole picture by default).
QColor MeanColour(const QImage &image, QRectF part, QRect area = {})
{
    if (area.isNull())
        area = image.rect();
    const QRect box(area.x() + int(part.x() * area.width()), area.y() + int(part.y() * area.height()),
                    int(part.width() * area.width()), int(part.height() * area.height()));
    qint64 red = 0, green = 0, blue = 0, count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
            ++count;
        }
    return count ? QColor(int(red / count), int(green / count), int(blue / count)) : QColor(Qt::black);
}

// Where a shot shows its photo: what is not black along the middle row, and down the column
// just inside the photo's left edge (the caption, below, is centred).
QRect PhotoArea(const QImage &shot)
{
    const auto lit = [&](int x, int y) { return qGray(shot.pixel(x, y)) > 8; };
    int left = 0, right = shot.width() - 1, top = 0;
    while (left < right && !lit(left, shot.height() / 3))
        ++left;
    while (right > left && !lit(right, shot.height() / 3))
        --right;
    const int column = std::min(left + 4, shot.width() - 1);
    while (top < shot.height() - 1 && !lit(column, top))
        ++top;
    int bottom = top;
    while (bottom < shot.height() - 1 && lit(column, bottom + 1))
        ++bottom;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

int Distance(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

QImage Grab(Display *display, Window window, int width, int height)
{
    XImage *shot = XGetImage(display, window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height && shot; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, QRgb(XGetPixel(shot, x, y) | 0xFF000000u));
    if (shot)
        XDestroyImage(shot);
    return image;
}

// The screen saver on an X server of the test's own.
class ScreenSaverTest : public StandaloneTest {
protected:
    void SetUp() override
    {
        if (server.Name.isEmpty())
            GTEST_SKIP() << "no Xvfb to run the screen saver on";
        display = XOpenDisplay(server.Name.toUtf8().constData());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
    }
    // Starts the screen saver on the server; `more` adds variables, each NAME=value.
    void Start(const QStringList &arguments, const QStringList &more = {})
    {
        QProcessEnvironment variables;
        // The caller's display may need its authority file.
        for (const QString &variable : Environment() + more +
                                           QStringList{"DISPLAY=" + server.Name,
                                                       "XAUTHORITY=" + qEnvironmentVariable("XAUTHORITY")})
            variables.insert(variable.section('=', 0, 0), variable.section('=', 1));
        saver.setProcessEnvironment(variables);
        saver.start(Saver(), arguments);
        ASSERT_TRUE(saver.waitForStarted());
    }
    XServer server;
    Display *display = nullptr;
    QProcess saver;
};

TEST_F(ScreenSaverTest, ShowsThePhotosOneAfterAnotherInTheWindowItIsGiven)
{
    const int width = 640, height = 400;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
    XStoreName(display, window, "Screen saver preview");
    XMapWindow(display, window);
    XSync(display, False);

    // Each photo 1.5 seconds, the first half second of them fading in.
    Start({"-window-id", QString("0x%1").arg(window, 0, 16), "-delay", "1.5"});

    // Shots until the window shows the first photo and then the second (on a busy machine the
    // times drift, so it looks rather than waits a fixed time). A shot shows the photo nearest
    // to it in colour, when that is near enough not to be the black start.
    const QRectF sky(0.3, 0.15, 0.4, 0.3);
    const QJsonArray photos = GalleryData(WebGallery())["photos"].toArray();
    QList<QColor> photoColours;
    for (const QJsonValue &photo : photos)
        photoColours << MeanColour(QImage(WebGallery() + "/" + photo.toObject()["src"].toString()), sky);
    const auto shownPhoto = [&](const QImage &shot) {
        const QColor shown = MeanColour(shot, sky, PhotoArea(shot));
        int nearest = -1, best = 1 << 30;
        for (int p = 0; p < photoColours.size(); ++p)
            if (const int distance = Distance(shown, photoColours[p]); distance < best) {
                best = distance;
                nearest = p;
            }
        return best < 30 ? nearest : -1;
    };
    // A photo counts once it stands still (a fade changes every frame).
    QImage shots[2], previous;
    QList<int> seen;
    QElapsedTimer clock;
    clock.start();
    while (seen.size() < 2 && clock.elapsed() < 30000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const QImage shot = Grab(display, window, width, height);
        const int photo = shot == previous ? shownPhoto(shot) : -1;
        previous = shot;
        if (photo >= 0 && (seen.isEmpty() || seen.last() != photo)) {
            shots[seen.size()] = shot;
            seen << photo;
        }
    }
    ASSERT_EQ(seen, QList<int>({0, 1})) << "the first photo, then the second: "
                                        << saver.readAllStandardError().toStdString();
    // Fitted: as high as the space above the caption, its shape kept.
    const QRect area = PhotoArea(shots[0]);
    EXPECT_NEAR(double(area.width()) / area.height(), 4.0 / 3.0, 0.02);
    EXPECT_EQ(area.top(), 0);
    EXPECT_GT(area.height(), height * 8 / 10);
    if (!qEnvironmentVariableIsEmpty("LUMIVUE_SHOTS_DIR"))
        for (int i = 0; i < 2; ++i)
            shots[i].save(qEnvironmentVariable("LUMIVUE_SHOTS_DIR") + QString("/screen-saver-%1.png").arg(i + 1));

    // Black bars beside the 4:3 photo in the 16:10 window; the caption in white below it.
    EXPECT_EQ(shots[0].pixel(5, height / 2) & 0xFFFFFF, 0u);
    const QImage band = shots[0].copy(0, height - 30, width, 30);
    int bright = 0;
    for (int y = 0; y < band.height(); ++y)
        for (int x = 0; x < band.width(); ++x)
            bright += qGray(band.pixel(x, y)) > 200;
    EXPECT_GT(bright, 30) << "no caption text";

    // It ends at once when asked to.
    saver.terminate();
    EXPECT_TRUE(saver.waitForFinished(3000));
    EXPECT_EQ(saver.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(saver.exitCode(), 0) << saver.readAllStandardError().toStdString();

    // As XScreenSaver runs it: "-root" with the window to draw into named in the environment. It
    // ends when that window goes away.
    Start({"-root", "-delay", "1.5"}, {QString("XSCREENSAVER_WINDOW=0x%1").arg(window, 0, 16)});
    previous = QImage();
    int shown = -1;
    clock.restart();
    while (shown != 0 && clock.elapsed() < 30000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const QImage shot = Grab(display, window, width, height);
        shown = shot == previous ? shownPhoto(shot) : -1;
        previous = shot;
    }
    EXPECT_EQ(shown, 0) << "the first photo in XScreenSaver's window";
    XDestroyWindow(display, window);
    XSync(display, False);
    EXPECT_TRUE(saver.waitForFinished(3000));
    EXPECT_EQ(saver.exitCode(), 0) << saver.readAllStandardError().toStdString();
}

// The window named `name` among the root window's children, or 0.
Window FindWindow(Display *display, const char *name)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            char *title = nullptr;
            if (XFetchName(display, children[i], &title) && title) {
                found = std::strcmp(title, name) == 0 ? children[i] : 0;
                XFree(title);
            }
        }
        XFree(children);
    }
    return found;
}

TEST_F(ScreenSaverTest, FullScreenEndsAtTheFirstKey)
{
    Start({"/s"});
    Window window = 0;
    QElapsedTimer clock;
    clock.start();
    while (!window && clock.elapsed() < 10000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        window = FindWindow(display, "Lumivue screen saver");
    }
    ASSERT_NE(window, 0u) << saver.readAllStandardError().toStdString();
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
    EXPECT_EQ(attributes.width, DisplayWidth(display, DefaultScreen(display)));
    EXPECT_EQ(attributes.height, DisplayHeight(display, DefaultScreen(display)));
    EXPECT_FALSE(saver.waitForFinished(1000)) << "it runs until something happens";

    XEvent key{};
    key.xkey.type = KeyPress;
    key.xkey.display = display;
    key.xkey.window = window;
    key.xkey.root = DefaultRootWindow(display);
    key.xkey.keycode = XKeysymToKeycode(display, 'a');
    key.xkey.same_screen = True;
    XSendEvent(display, window, True, KeyPressMask, &key);
    XFlush(display);
    EXPECT_TRUE(saver.waitForFinished(3000));
    EXPECT_EQ(saver.exitCode(), 0) << saver.readAllStandardError().toStdString();
}

} // namespace
