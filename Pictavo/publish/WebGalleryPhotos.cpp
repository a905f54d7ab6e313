/*
 * Makes each photo's sizes for the web gallery. PublishedLongSides picks the long sides from the
 * source's shown size. WritePhotoSizes scales the largest size from the source and each smaller
 * one from that copy, checks that every result decodes, and hands it to TPhotoSizeWriter, which
 * creates a size folder under a lock with its first photo. ListPhotoSizes then records the sizes
 * in the photo's JSON entry. Each size lands in the folder of the smallest standard side at least
 * as large as its own.
 */
#include "publish/WebGalleryPhotos.h"

#include "platform/AppError.h"
#include "platform/RegularFile.h"
#include "publish/GalleryFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QJsonArray>
#include <QTemporaryDir>

#include <algorithm>
#include <array>

namespace {

// Must stay ascending, since lower_bound and back() rely on it.
constexpr std::array<int, 4> StandardSides = {640, 1280, 1920, 2560};
// The size a player that knows only one takes: sharp on a laptop, light enough for a phone.
constexpr int DefaultSide = 1280;

// The folder of a size: the standard size it stands for.
QString SizeFolder(int longSide)
{
    // A side of 1280 goes to photos/1280, one of 1000 also to photos/1280, and one past 2560 to
    // photos/2560.
    const auto standard = std::lower_bound(StandardSides.begin(), StandardSides.end(), longSide);
    return QStringLiteral("photos/%1").arg(standard == StandardSides.end() ? StandardSides.back() : *standard);
}

// The picture's size as a browser shows it (turned as its orientation says); empty when it cannot
// be read.
QSize ShownSize(QIODevice &picture)
{
    QImageReader reader(&picture);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // A photo stored 4000×3000 whose orientation turns it by a quarter is shown 3000×4000; a
    // 270-degree turn also sets the Rotate90 bit.
    return reader.transformation() & QImageIOHandler::TransformationRotate90 ? size.transposed() : size;
}

// The same of a file, opened as a regular file only, so that a named pipe cannot stall the publish.
QSize ShownSize(const QString &path)
{
    QFile file(path);
    // A missing or non-regular file gives an empty size.
    return OpenRegularFile(file) ? ShownSize(file) : QSize();
}

} // namespace

std::vector<int> PublishedLongSides(int longSide)
{
    // Example: a long side of 2000 gives largest 2000. Then 640 and 1280 pass, because 6400 and
    // 12800 are below 18000. 1920 fails, because 19200 is not below 18000, and so does 2560. The
    // result is {640, 1280, 2000}. A 2560 photo gets all four standard sides.
    const int largest = std::min(longSide, StandardSides.back());
    std::vector<int> sides;
    if (largest <= 0)
        return sides;
    for (int side : StandardSides)
        if (side * 10 < largest * 9)
            sides.push_back(side);
    sides.push_back(largest);
    return sides;
}

void TPhotoSizeWriter::Write(const QString &folder, const QString &name, QByteArrayView jpeg)
{
    {
        // The lock covers only the check and the folder's creation, so photos are written in
        // parallel. Made is filled only after MakeFolder returns, so no thread writes into a
        // folder that does not yet exist.
        std::lock_guard guard(Lock);
        if (!Made.contains(folder)) {
            Writer.MakeFolder(folder);
            Made.insert(folder);
        }
    }
    Writer.Write(folder + QLatin1Char('/') + name, jpeg);
}

std::vector<TPublishedSize> WritePhotoSizes(TPhotoSizeWriter &writer, const QString &name, const QString &source,
                                            const TScalePhoto &scale)
{
    const QSize size = ShownSize(source);
    if (size.isEmpty())
        return {};
    const QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/lumivue-sizes-XXXXXX"));
    if (!scratch.isValid())
        throw AppError(QStringLiteral("Cannot create a temporary folder in %1: %2").arg(QDir::tempPath(), scratch.errorString()));
    const std::vector<int> sides = PublishedLongSides(std::max(size.width(), size.height()));
    std::vector<TPublishedSize> sizes;
    QString largest;
    // Runs from the largest side down. A failure at the first scale means the source is unusable
    // and returns no sizes; a later failure throws, since the largest copy was already good.
    for (auto side = sides.rbegin(); side != sides.rend(); ++side) {
        const QString made = scratch.filePath(QStringLiteral("%1.jpeg").arg(*side));
        if (largest.isEmpty()) {
            if (!scale(source, made, *side))
                return {};
            largest = made;
        } else if (!scale(largest, made, *side)) {
            throw AppError(QStringLiteral("Cannot make the %1 pixel copy of %2").arg(*side).arg(source));
        }
        QFile file(made);
        if (!OpenRegularFile(file))
            throw AppError(QStringLiteral("Cannot read %1: %2").arg(made, file.errorString()));
        QByteArray jpeg = file.readAll();
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::ReadOnly);
        // The written copy's shown size is recorded rather than the side: side 1280 of a 4000×3000
        // photo gives 1280×960.
        const QSize written = ShownSize(buffer);
        if (written.isEmpty())
            throw AppError(QStringLiteral("Cannot make the %1 pixel copy of %2").arg(*side).arg(source));
        writer.Write(SizeFolder(*side), name, jpeg);
        sizes.push_back({SizeFolder(*side) + QLatin1Char('/') + name, written.width(), written.height()});
    }
    // Reverses the descending order of making into the ascending order that callers receive.
    std::reverse(sizes.begin(), sizes.end());
    return sizes;
}

void ListPhotoSizes(QJsonObject &photo, const std::vector<TPublishedSize> &sizes)
{
    // With no sizes the entry keeps its packed photo's src, width and height.
    if (sizes.empty())
        return;
    QJsonArray list;
    // Starts at the smallest size so that shown is always set. Because the list ascends, the last
    // size up to 1280 wins: from 640, 1280 and 1920 it picks 1280.
    const TPublishedSize *shown = &sizes.front();
    for (const TPublishedSize &size : sizes) {
        list.append(QJsonObject{{QStringLiteral("src"), size.Src},
                                {QStringLiteral("width"), size.Width},
                                {QStringLiteral("height"), size.Height}});
        if (std::max(size.Width, size.Height) <= DefaultSide)
            shown = &size;
    }
    photo.insert(QStringLiteral("sizes"), list);
    photo.insert(QStringLiteral("src"), shown->Src);
    photo.insert(QStringLiteral("width"), shown->Width);
    photo.insert(QStringLiteral("height"), shown->Height);
}
