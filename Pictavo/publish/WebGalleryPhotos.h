#pragma once
// The photos of a web gallery in several sizes, so that a phone fetches a small copy and a 4K
// screen a sharp one: each photo is written with long sides of 640, 1280, 1920 and 2560 pixels,
// never larger than its source, into photos/640/, photos/1280/, photos/1920/ and photos/2560/.
// A photo smaller than one of those sizes is published at its own size as the largest one, in
// the folder of the next size up.

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QSet>
#include <functional>
#include <mutex>
#include <vector>

// Writes `source` as a JPEG at `target` (a name ending ".jpeg" in a private folder) whose long
// side is at most `longSide` pixels, turned as its orientation says and never enlarged; true when
// written.
using TScalePhoto = std::function<bool(const QString &source, const QString &target, int longSide)>;

// The long sides a photo whose long side is `longSide` is published in, ascending. A standard
// size just below the photo's own is left out, as it would look the same.
std::vector<int> PublishedLongSides(int longSide);

class TGalleryWriter;

// Writes the photos' sizes into a gallery, making each size's folder with its first photo, so
// that no empty folder is left. May be used from several threads.
class TPhotoSizeWriter {
public:
    explicit TPhotoSizeWriter(TGalleryWriter &writer) : Writer(writer) {}
    // Writes `jpeg` as `name` in the folder `folder` ("photos/640").
    void Write(const QString &folder, const QString &name, QByteArrayView jpeg);

private:
    TGalleryWriter &Writer;
    std::mutex Lock;
    QSet<QString> Made;
};

// One written size: its path inside the gallery and its pixel size.
struct TPublishedSize {
    QString Src;
    int Width = 0;
    int Height = 0;
};

// Writes the sizes of the photo `source` through `writer`, each named `name` ("0001.jpg"). The source is decoded once, for the largest size; the
// smaller ones are made from that, in a private folder of the system's temporary folder. Returns
// the sizes ascending; none when the source cannot be read or scaled (the caller then publishes
// the packed photo). Raises AppError when a smaller size cannot be made or a file written.
std::vector<TPublishedSize> WritePhotoSizes(TPhotoSizeWriter &writer, const QString &name, const QString &source,
                                            const TScalePhoto &scale);

// Lists `sizes` in the gallery data's photo entry as "sizes", and makes its "src", "width" and
// "height" the size a screen of a laptop would pick (the largest up to 1280 pixels), for players
// that know one size only.
void ListPhotoSizes(QJsonObject &photo, const std::vector<TPublishedSize> &sizes);
