// Editing benchmark, in two parts.
// Steps: a 12-megapixel photo-like picture is cropped, turned and given three effects through
// the library's exports, then every step is undone and redone. Each step recomposes the picture,
// so its floor is a plain QImage copy of the same picture, timed in the same run. Prints the
// median milliseconds of each step and its ratio to that copy.
// Repainting: the editing view (a real widget, offscreen unless a platform is named) repaints
// the picture at zoom 1 and at the zoom that fits it into the view while a crop selection is
// dragged over it, one repaint per mouse move. Its floor is one plain QPainter::drawImage of the
// same picture at the same zoom into an image the size of the view. Prints frames per second.
//   bench_editing [REPEATS]

#include "VexaImageProcessing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000, kHeight = 3000;

// Smooth gradients with some noise, saved as a JPEG like a camera's.
QString MakePicture(const QTemporaryDir &folder)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < kHeight; ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int noise = int(random.bounded(16));
            row[x] = qRgb((x * 255 / kWidth + noise) & 0xFF, (y * 255 / kHeight + noise) & 0xFF,
                          ((x + y) * 127 / (kWidth + kHeight) + noise) & 0xFF);
        }
    }
    const QString path = folder.filePath(QStringLiteral("photo.jpeg"));
    image.save(path, "JPEG", 90);
    return path;
}

double Milliseconds(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e6;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

constexpr int kFrames = 120;
const QSize kViewSize(1280, 800);

// Frames per second of the view repainting while a new crop selection is dragged across it.
double ViewFramesPerSecond(QWidget &view)
{
    const auto mouse = [&view](QEvent::Type type, QPoint at) {
        QMouseEvent event(type, QPointF(at), view.mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&view, &event);
    };
    const QPoint start(40, 30);
    mouse(QEvent::MouseButtonPress, start);
    QElapsedTimer timer;
    timer.start();
    for (int frame = 1; frame <= kFrames; ++frame) {
        mouse(QEvent::MouseMove, start + QPoint(frame * 9, frame * 6));
        view.repaint();
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    mouse(QEvent::MouseButtonRelease, start + QPoint(kFrames * 9, kFrames * 6));
    return kFrames / seconds;
}

// Frames per second of one plain scaled draw of the picture into a view-sized image.
double PlainFramesPerSecond(const QImage &picture, double zoom)
{
    QImage frame(kViewSize, QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kFrames; ++i) {
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom < 1.0);
        painter.scale(zoom, zoom);
        painter.drawImage(0, 0, picture);
    }
    return kFrames / (timer.nsecsElapsed() / 1e9);
}

void RepaintBenchmark(const std::u16string &path, const QImage &decoded)
{
    QWidget host;
    host.resize(kViewSize);
    host.show();
    // Repaints reach a window only once the platform has exposed it.
    QElapsedTimer waited;
    waited.start();
    while (!(host.windowHandle() && host.windowHandle()->isExposed()) && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EditHandle *handle = VexaInitImageProcessing(nullptr, nullptr, &host, nullptr);
    auto *view = host.findChild<QWidget *>(QStringLiteral("Image Processing Class"));
    if (!view || !VexaLoadImage(path.c_str(), handle)) {
        std::fprintf(stderr, "cannot open the editing view\n");
        VexaDeinitImageProcessing(handle);
        return;
    }
    std::printf("\nrepainting a %d x %d view while a crop selection is dragged, %d frames\n",
                kViewSize.width(), kViewSize.height(), kFrames);
    std::printf("%-14s %12s %14s %8s\n", "zoom", "view fps", "drawImage fps", "ratio");
    const std::pair<const char *, double> zooms[] = {{"1", 1.0}, {"fitted", 0.0}};
    for (const auto &[name, asked] : zooms) {
        const double zoom = asked > 0 ? VexaScaleImage(asked, handle) : VexaAutoSizeImage(handle);
        VexaBeginCrop(handle);
        const double ours = ViewFramesPerSecond(*view);
        VexaEndCrop(0, handle);
        const double plain = PlainFramesPerSecond(decoded, zoom);
        std::printf("%-6s %7.3f %12.1f %14.1f %8.2f\n", name, zoom, ours, plain, ours / plain);
    }
    VexaDeinitImageProcessing(handle);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir folder;
    const QString picture = MakePicture(folder);
    const std::u16string path = picture.toStdU16String();
    const QImage decoded(picture);

    EditHandle *handle = VexaInitImageProcessing(nullptr, nullptr, nullptr, nullptr);
    const auto effect = [handle](int id, int value) {
        VexaBeginEffect(handle);
        VexaExcuteEffect(id, &value, 1, handle);
        VexaEndEffect(1, handle);
    };
    const std::vector<std::pair<std::string, std::function<void()>>> edits = {
        {"crop to 80 %", [handle] {
             VexaBeginCrop(handle);
             VexaSetCrop(VexaRect{0.1, 0.1, 0.8, 0.8}, nullptr, handle);
             VexaEndCrop(1, handle);
         }},
        {"quarter turn", [handle] { VexaRotateImage(1, handle); }},
        {"brightness", [effect] { effect(2, 70); }},
        {"contrast", [effect] { effect(3, 60); }},
        {"sepia", [effect] { effect(5, 0); }},
    };

    std::map<std::string, std::vector<double>> times;
    std::vector<std::string> order;
    const auto record = [&](const std::string &name, double ms) {
        if (!times.count(name))
            order.push_back(name);
        times[name].push_back(ms);
    };
    for (int r = 0; r < repeats; ++r) {
        record("plain copy (anchor)", Milliseconds([&] { QImage copy = decoded.copy(); }));
        if (!VexaLoadImage(path.c_str(), handle)) {
            std::fprintf(stderr, "cannot load the picture\n");
            return 1;
        }
        for (const auto &[name, edit] : edits)
            record(name, Milliseconds(edit));
        for (auto it = edits.rbegin(); it != edits.rend(); ++it)
            record("undo " + it->first, Milliseconds([handle] { VexaUndo(handle); }));
        for (const auto &[name, edit] : edits)
            record("redo " + name, Milliseconds([handle] { VexaRedo(handle); }));
    }
    VexaDeinitImageProcessing(handle);

    const double anchor = Median(times["plain copy (anchor)"]);
    std::printf("%d x %d picture, median of %d runs\n", kWidth, kHeight, repeats);
    std::printf("%-26s %10s %10s\n", "step", "ms", "x copy");
    for (const std::string &name : order) {
        const double ms = Median(times[name]);
        std::printf("%-26s %10.1f %10.1f\n", name.c_str(), ms, ms / anchor);
    }
    RepaintBenchmark(path, decoded);
    return 0;
}
