#pragma once
// Pictures for tests whose files must be large: JPEG cannot squeeze them much.

#include <QImage>
#include <algorithm>

// A picture with the fine detail of a real photo, which JPEG cannot squeeze much; with a
// `grain` of 128 it is noise, which JPEG cannot squeeze at all.
inline QImage DetailedPicture(int width, int height, int seed, int grainSize = 32)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 noise = 2463534242u + quint32(seed);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
            const int grain = int(noise % quint32(2 * grainSize)) - grainSize;
            line[x] = qRgb(std::clamp(x * 255 / width + grain, 0, 255), std::clamp(y * 255 / height + grain, 0, 255),
                           std::clamp(seed * 37 % 256 + grain, 0, 255));
        }
    }
    return image;
}
