/*
 * Shows the photos as a single row of thumbnails with their names, and reads each thumbnail on the
 * global thread pool. Each load is stamped with a new request number, which is stored on its item;
 * the result comes back on the main thread and is applied only while the item still carries that
 * number. So the latest load for a row wins, and results for a strip that has been destroyed are
 * dropped.
 */
#include "PhotoStrip.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>
#include <QCoreApplication>

namespace {

constexpr QSize ThumbSize(112, 84);
// The item data that holds the number of the item's latest thumbnail request.
constexpr int RequestRole = Qt::UserRole + 1;

// The picture scaled into the thumbnail box, centred on a transparent tile of the box's size.
QImage readThumbnail(const QString &picture)
{
    // Only a regular file: a FIFO would hold the reader forever. Opened by the name's bytes, which
    // need not be UTF-8.
    QFile file(picture);
    // An empty name or a file that cannot be opened gives a null image, which ThumbnailLoaded
    // shows as failed.
    if (picture.isEmpty() || !OpenRegularFile(file))
        return {};
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // When the size is known, decoding itself scales down: 4000 × 3000 is read as 112 × 84.
    if (size.isValid())
        reader.setScaledSize(size.scaled(ThumbSize, Qt::KeepAspectRatio));
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    QImage tile(ThumbSize, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    // A reader that ignored the scaled size is scaled here; for 600 × 300 this gives 112 × 56,
    // drawn 14 pixels from the top.
    const QImage fitted = image.size() == image.size().scaled(ThumbSize, Qt::KeepAspectRatio)
                              ? image
                              : image.scaled(ThumbSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage((ThumbSize.width() - fitted.width()) / 2, (ThumbSize.height() - fitted.height()) / 2, fitted);
    return tile;
}

} // namespace

TPhotoStrip::TPhotoStrip(QWidget *parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("photoStrip"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setMovement(QListView::Static);
    setIconSize(ThumbSize);
    setGridSize(QSize(ThumbSize.width() + 24, ThumbSize.height() + 34));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFixedHeight(gridSize().height() + 26);
    setTextElideMode(Qt::ElideMiddle);
}

void TPhotoStrip::SetPhotos(const QStringList &pictures, const QStringList &names)
{
    clear();
    // A missing name gives an item with empty text.
    for (qsizetype i = 0; i < pictures.size(); ++i)
        AddPhoto(pictures[i], names.value(i));
}

void TPhotoStrip::AddPhoto(const QString &picture, const QString &name)
{
    auto *item = new QListWidgetItem(name, this);
    item->setToolTip(QDir::toNativeSeparators(picture));
    item->setSizeHint(gridSize());
    LoadThumbnail(row(item), picture);
}

void TPhotoStrip::ShowSaved(int row, const QString &picture)
{
    if (QListWidgetItem *photo = item(row)) {
        QFont font = photo->font();
        font.setBold(true);
        photo->setFont(font);
        // The check mark is added only once, so saving again does not stack marks.
        if (!photo->text().startsWith(u'\u2713'))
            photo->setText(QStringLiteral("\u2713 ") + photo->text());
        photo->setToolTip(QDir::toNativeSeparators(picture));
        LoadThumbnail(row, picture);
    }
}

void TPhotoStrip::ShowFailed(int row)
{
    if (QListWidgetItem *photo = item(row))
        photo->setForeground(QColor(0xd0, 0x40, 0x40));
}

void TPhotoStrip::LoadThumbnail(int row, const QString &picture)
{
    // Each request gets a larger number than any earlier one, even for the same row.
    const quint64 request = ++m_requests;
    item(row)->setData(RequestRole, request);
    // The result is queued to the application object, so it runs on the main thread even when the
    // strip is gone; the guarded pointer then turns null and the result is dropped.
    QPointer<TPhotoStrip> strip(this);
    QThreadPool::globalInstance()->start([strip, row, request, picture] {
        const QImage image = readThumbnail(picture);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [strip, row, request, image] {
                if (strip)
                    strip->ThumbnailLoaded(row, request, image);
            },
            Qt::QueuedConnection);
    });
}

void TPhotoStrip::ThumbnailLoaded(int row, quint64 request, const QImage &image)
{
    QListWidgetItem *photo = item(row);
    // A row that no longer exists, or a newer request for it, drops this result.
    if (!photo || photo->data(RequestRole).toULongLong() != request)
        return;
    if (image.isNull())
        ShowFailed(row);
    else
        photo->setIcon(QIcon(QPixmap::fromImage(image)));
}
