#include "publish/SingleFileGallery.h"

#include "platform/AppError.h"
#include "publish/WebGallery.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Below this a photo loses too much to be worth looking at; a gallery of very many photos then
// outgrows the size aim rather than turning into stamps.
constexpr qint64 SmallestPhotoShare = 48'000;
// The longest side a re-encoded photo keeps at the least.
constexpr int SmallestLongSide = 480;
constexpr int PhotoQuality = 80;

// Runs in the page before the player: turns each file block into a blob: address, points the
// gallery data at those addresses and drops the blocks, so the player sees an ordinary gallery.
const char *const UnpackScript = R"JS(
(function () {
  'use strict';
  var urls = {};
  var blocks = document.querySelectorAll('script[type="application/x-lumivue-file"]');
  Array.prototype.forEach.call(blocks, function (block) {
    var text = atob(block.textContent.replace(/\s+/g, ''));
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i);
    urls[block.getAttribute('data-name')] = URL.createObjectURL(new Blob([bytes], { type: block.getAttribute('data-type') }));
    block.remove();
  });
  var block = document.getElementById('gallery-data');
  var gallery;
  try { gallery = JSON.parse(block.textContent); } catch (error) { return; } // the player reports it
  function address(name) { return typeof name === 'string' && urls[name] ? urls[name] : name; }
  (gallery.photos || []).forEach(function (photo) {
    photo.src = address(photo.src);
    photo.thumb = address(photo.thumb);
  });
  if (gallery.template) gallery.template.background = address(gallery.template.background);
  if (gallery.music) gallery.music.src = address(gallery.music.src);
  block.textContent = JSON.stringify(gallery);
})();
)JS";

QByteArray MimeType(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("js"))
        return "text/javascript";
    if (suffix == QLatin1String("css"))
        return "text/css";
    if (suffix == QLatin1String("mp3"))
        return "audio/mpeg";
    if (suffix == QLatin1String("png"))
        return "image/png";
    return "image/jpeg";
}

QByteArray PlayerFile(const QString &folder, const QString &name)
{
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("File Not Found %1").arg(file.fileName()));
    return file.readAll();
}

// The gallery page with the player's scripts and style sheet carried inside it as data: addresses.
// They keep their place and their defer attribute, so they run in the order the page names them.
// The head's early request for the first thumbnail and the plain photo list go: there are no files
// beside the page to ask for.
QByteArray WithPlayerInside(QByteArray page, const QString &playerFolder)
{
    static const QRegularExpression preload(QStringLiteral("<link rel=\"preload\"[^>]*>\\n?"));
    // The plain list of the photos names their files beside the page, which this page has not.
    static const QRegularExpression photoList(QStringLiteral("<ul class=\"photo-list\".*</ul>\\n?"),
                                              QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression reference(QStringLiteral("(src|href)=\"player/([^\"]+)\""));
    QString text = QString::fromUtf8(page);
    text.remove(preload);
    text.remove(photoList);
    QString result;
    qsizetype last = 0;
    for (const QRegularExpressionMatch &match : reference.globalMatch(text)) {
        const QString name = match.captured(2);
        result += QStringView(text).sliced(last, match.capturedStart() - last);
        result += match.captured(1) + QStringLiteral("=\"") + QString::fromLatin1(PlayerFileAddress(playerFolder, name)) +
                  QLatin1Char('"');
        last = match.capturedEnd();
    }
    result += QStringView(text).sliced(last);
    return result.toUtf8();
}

QByteArray FileBlock(const QString &name, QByteArrayView data)
{
    QByteArray block = "<script type=\"application/x-lumivue-file\" data-name=\"" + name.toUtf8() + "\" data-type=\"" +
                       MimeType(name) + "\">";
    block += QByteArray::fromRawData(data.data(), data.size()).toBase64();
    return block + "</script>\n";
}

struct TPhotoFit {
    QByteArray Data;
    QSize Size;
};

QByteArray Jpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    return writer.write(image) ? bytes : QByteArray();
}

// The photo as a JPEG of at most `budget` bytes where it can be made so, as large as fits: its
// scale follows the square root of how far each try was off (a JPEG's size follows its area),
// within a few tries, never below a useful size. A photo within its budget, or one that cannot be
// decoded, stays as it is.
TPhotoFit FitPhoto(QByteArrayView photo, qint64 budget)
{
    const TPhotoFit asItIs{QByteArray(photo.data(), photo.size()), {}};
    if (photo.size() <= budget)
        return asItIs;
    QBuffer buffer;
    buffer.setData(photo.data(), photo.size());
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QImage image = reader.read().convertToFormat(QImage::Format_RGB32);
    if (image.isNull())
        return asItIs;
    const double smallest = std::min(1.0, double(SmallestLongSide) / std::max(image.width(), image.height()));
    double scale = std::max(smallest, std::sqrt(double(budget) / double(photo.size())));
    TPhotoFit best;
    for (int attempt = 0; attempt < 5; ++attempt) {
        const QSize box = (QSizeF(image.size()) * scale).toSize().expandedTo(QSize(1, 1));
        const QImage scaled = scale >= 1.0 ? image : image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QByteArray encoded = Jpeg(scaled, PhotoQuality);
        if (encoded.isEmpty())
            break;
        const qint64 size = encoded.size();
        const bool fits = size <= budget;
        if ((fits && size > best.Data.size()) || (best.Data.isEmpty() && scale <= smallest))
            best = {std::move(encoded), scaled.size()};
        if ((fits && (size >= budget * 17 / 20 || scale >= 1.0)) || (!fits && scale <= smallest))
            break;
        scale = std::clamp(scale * std::sqrt(double(budget) / double(size)) * 0.97, smallest, 1.0);
    }
    if (best.Data.isEmpty() || best.Data.size() >= photo.size())
        return asItIs;
    return best;
}

// Every photo fitted to `budget`, on as many threads as the machine has. Progress is reported and
// cancellation polled on the calling thread, while the workers run.
std::vector<TPhotoFit> FitPhotos(const std::vector<TWebGalleryFile> &photos, qint64 budget, const TSingleFileOptions &options)
{
    const int count = int(photos.size());
    std::vector<TPhotoFit> fits(photos.size());
    std::atomic<int> next{0}, done{0};
    std::atomic<bool> stop{false};
    const auto work = [&] {
        for (int i = next++; i < count && !stop; i = next++) {
            fits[size_t(i)] = FitPhoto(photos[size_t(i)].Data, budget);
            ++done;
        }
    };
    std::vector<std::thread> workers;
    for (int t = std::clamp(QThread::idealThreadCount(), 1, std::max(count, 1)); t > 0; --t)
        workers.emplace_back(work);
    int reported = -1;
    while (done < count && !stop) {
        const int percent = done * 100 / std::max(count, 1);
        if (options.Progress && percent != reported)
            options.Progress(reported = percent);
        if (options.Cancelled && options.Cancelled())
            stop = true;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (std::thread &worker : workers)
        worker.join();
    if (stop)
        throw AppError(QStringLiteral("Cancel"));
    if (options.Progress)
        options.Progress(100);
    return fits;
}

} // namespace

QByteArray SingleFileGallery(QByteArrayView movie, const TSingleFileOptions &options)
{
    const TWebGalleryContent content = WebGalleryContent(ReadPublishedMovie(movie));
    QJsonObject data = content.Data;
    const QString title = options.Title.trimmed().isEmpty() ? QStringLiteral("Gallery") : options.Title.trimmed();
    data.insert(QStringLiteral("title"), title);
    if (options.FullScreen) {
        QJsonObject templ = data.value(QStringLiteral("template")).toObject();
        templ.insert(QStringLiteral("fullPlay"), true);
        data.insert(QStringLiteral("template"), templ);
    }

    // The page around the photos, with what it carries besides them, decides each photo's share.
    QByteArray others;
    for (const TWebGalleryFile &file : content.Others)
        others += FileBlock(file.Name, file.Data);
    QByteArray page = WithPlayerInside(WebGalleryPage(PlayerFile(options.PlayerFolder, QStringLiteral("index.html")), title, data),
                                       options.PlayerFolder);
    const qsizetype count = qsizetype(content.Photos.size());
    const qint64 fixed = page.size() + others.size() + qint64(std::strlen(UnpackScript)) + 200;
    const qint64 share = std::max((options.TargetBytes - fixed) / std::max<qsizetype>(count, 1), SmallestPhotoShare);
    const qint64 budget = share * 3 / 4 - 120;

    const std::vector<TPhotoFit> fits = FitPhotos(content.Photos, budget, options);
    QByteArray photoBlocks;
    QJsonArray photos = data.value(QStringLiteral("photos")).toArray();
    for (qsizetype i = 0; i < count; ++i) {
        const TWebGalleryFile &file = content.Photos[size_t(i)];
        const TPhotoFit &fit = fits[size_t(i)];
        photoBlocks += FileBlock(file.Name, fit.Data);
        // No separate thumbnails: the scene shows the photo itself, which the page holds anyway.
        QJsonObject photo = photos[i].toObject();
        photo.insert(QStringLiteral("thumb"), file.Name);
        if (fit.Size.isValid()) {
            photo.insert(QStringLiteral("width"), fit.Size.width());
            photo.insert(QStringLiteral("height"), fit.Size.height());
        }
        photos[i] = photo;
    }
    data.insert(QStringLiteral("photos"), photos);
    page = WithPlayerInside(WebGalleryPage(PlayerFile(options.PlayerFolder, QStringLiteral("index.html")), title, data),
                            options.PlayerFolder);

    const qsizetype bodyEnd = page.lastIndexOf("</body>");
    if (bodyEnd < 0)
        throw AppError(QStringLiteral("The gallery player's page has no place for the gallery"));
    page.insert(bodyEnd, photoBlocks + others + "<script>" + UnpackScript + "</script>\n");
    return page;
}

QByteArray PlayerFileAddress(const QString &folder, const QString &name)
{
    return "data:" + MimeType(name) + ";charset=utf-8;base64," + PlayerFile(folder, name).toBase64();
}

qint64 WriteSingleFileGallery(QByteArrayView movie, const QString &path, const TSingleFileOptions &options)
{
    const QByteArray page = SingleFileGallery(movie, options);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    if (file.write(page) != page.size() || !file.commit())
        throw AppError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    return page.size();
}

QString ShownByteSize(qint64 bytes)
{
    if (bytes < 1000 * 1000)
        return QStringLiteral("%1 KB").arg(std::max<qint64>(1, (bytes + 500) / 1000));
    return QStringLiteral("%1 MB").arg(double(bytes) / 1e6, 0, 'f', 1);
}
