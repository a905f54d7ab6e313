// Editing benchmark: a 12-megapixel photo-like picture is cropped, turned and given three
// effects through the library's exports, then every step is undone and redone. Each step
// recomposes the picture, so its floor is a plain QImage copy of the same picture, timed in the
// same run. Prints the median milliseconds of each step and its ratio to that copy.
//   bench_editing [REPEATS]

#include "VexaImageProcessing.h"

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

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

} // namespace

int main(int argc, char **argv)
{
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
    return 0;
}
