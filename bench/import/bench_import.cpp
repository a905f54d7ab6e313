// Import benchmark: 100 real photos imported into the main window with the real editor UI
// (offscreen), timing when the first 20 thumbnails show in the grid and when all 100 do, beside
// vipsthumbnail making the same 100 thumbnails with one process per core (the floor).
//   bench_import PHOTO_DIR PROGRAM_DIR [REPEATS]
// PHOTO_DIR holds the photos (fewer than 100 are used again under other names); PROGRAM_DIR is
// the built program folder, whose editor UI and catalogue are copied into a scratch folder.

#include "shell/bridge/ShockwaveEx.h"
#include "platform/ULanguage.h"
#include "shell/UMain.h"
#include "platform/DefaultErrorHandler.h"
#include "shell/bridge/QuickFlashPlayer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int PhotoCount = 100;
constexpr int FirstShown = 20;

// PhotoCount files: the corpus's photos, copied under new names when there are fewer.
QStringList Photos(const QString &corpus, const QString &scratch)
{
    QStringList found;
    for (const QString &name : QDir(corpus).entryList({"*.jpg", "*.jpeg", "*.JPG"}, QDir::Files, QDir::Name))
        found << corpus + u'/' + name;
    if (found.isEmpty())
        return {};
    QStringList photos = found.mid(0, PhotoCount);
    QDir().mkpath(scratch + "/more");
    for (int i = int(photos.size()); i < PhotoCount; ++i) {
        const QString copy = QStringLiteral("%1/more/%2-%3").arg(scratch).arg(i).arg(QFileInfo(found[i % found.size()]).fileName());
        QFile::copy(found[i % found.size()], copy);
        photos << copy;
    }
    return photos;
}

struct Times {
    double first = 0; // seconds until the grid showed FirstShown photos
    double all = 0;   // seconds until it showed every photo
};

Times RunOurs(const QStringList &photos)
{
    TFrmmain window([] { return std::unique_ptr<TShockwaveFlash>(std::make_unique<TQuickFlashPlayer>()); }, {});
    window.show();
    auto &player = static_cast<TQuickFlashPlayer &>(window.FlashControl()->Player());
    QQuickItem *movie = player.RootItem();
    if (!movie) {
        std::fprintf(stderr, "the editor UI did not load\n");
        return {};
    }
    const auto shown = [&] { return movie->property("photoCount").toInt(); };
    Times times;
    QElapsedTimer clock;
    clock.start();
    // The loop sleeps until an event comes (the workers' results are events), so it takes no
    // core from the workers; the timer only bounds the wait.
    QTimer wake;
    wake.start(50);
    window.ImportFiles(photos);
    while (window.Importing() || shown() < int(photos.size())) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (times.first == 0 && shown() >= FirstShown)
            times.first = clock.nsecsElapsed() / 1e9;
        if (clock.elapsed() > 120000)
            break;
    }
    times.all = clock.nsecsElapsed() / 1e9;
    return times; // the window goes without its close question
}

// vipsthumbnail over the same photos, the list split across one process per core.
double RunFloor(const QStringList &photos, const QString &out)
{
    QDir(out).removeRecursively();
    QDir().mkpath(out);
    const int cores = std::max(1, QThread::idealThreadCount());
    std::vector<std::unique_ptr<QProcess>> runs;
    QElapsedTimer clock;
    clock.start();
    for (int core = 0; core < cores; ++core) {
        QStringList args = {"-s", "240x180>", "-o", out + "/%s.jpg[Q=80]"};
        for (int i = core; i < photos.size(); i += cores)
            args << photos[i];
        auto run = std::make_unique<QProcess>();
        run->setStandardOutputFile(QProcess::nullDevice());
        run->setStandardErrorFile(QProcess::nullDevice());
        run->start("vipsthumbnail", args);
        runs.push_back(std::move(run));
    }
    for (auto &run : runs) {
        if (!run->waitForFinished(-1) || run->exitCode() != 0)
            std::fprintf(stderr, "vipsthumbnail failed\n");
    }
    return clock.nsecsElapsed() / 1e9;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PHOTO_DIR PROGRAM_DIR [REPEATS]\n", argv[0]);
        return 2;
    }
    const QString corpus = QString::fromLocal8Bit(argv[1]);
    const QString built = QString::fromLocal8Bit(argv[2]);
    const int repeats = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    QTemporaryDir scratch;
    const QString program = scratch.filePath("program");
    QDir().mkpath(program + "/Res");
    for (const char *file : {"libavcodec.dll", "Res/TemplateXML.xml", "language/language.xml"}) {
        QDir().mkpath(QFileInfo(program + u'/' + QLatin1String(file)).absolutePath());
        QFile::copy(built + u'/' + QLatin1String(file), program + u'/' + QLatin1String(file));
    }
    qputenv("LUMIVUE_HOME", program.toUtf8());
    qputenv("HOME", scratch.filePath("home").toUtf8());
    LoadProgramLanguage();
    const QStringList photos = Photos(corpus, scratch.path());
    if (photos.size() < PhotoCount) {
        std::fprintf(stderr, "no photos in %s\n", qPrintable(corpus));
        return 1;
    }

    std::vector<double> first, all, floor;
    for (int run = 0; run < repeats; ++run) {
        const Times ours = RunOurs(photos);
        first.push_back(ours.first);
        all.push_back(ours.all);
        floor.push_back(RunFloor(photos, scratch.filePath("vips")));
    }
    std::printf("import of %d photos, %d cores, median of %d runs\n", PhotoCount, QThread::idealThreadCount(), repeats);
    std::printf("  first %d thumbnails shown: %.3f s (goal 0.5 s)\n", FirstShown, Median(first));
    std::printf("  grid complete:             %.3f s\n", Median(all));
    std::printf("  vipsthumbnail, all cores:  %.3f s (the floor)\n", Median(floor));
    std::printf("  ratio ours / floor:        %.2f (goal 1.2)\n", Median(all) / Median(floor));
    return 0;
}
