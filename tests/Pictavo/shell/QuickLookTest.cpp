// The quick look that shows a photo before its thumbnail is made, the picture provider that
// shows it to the editor UI, and an import whose early-shown photos get their thumbnails.

#include "ShellFixture.h"
#include "photos/UPhotoList.h"
#include "photos/UQuickLook.h"
#include "platform/HeldPictures.h"
#include "shell/bridge/QuickFlashPlayer.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>

namespace {

QByteArray bigEndian(uint32_t value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

QByteArray jpegBytes(const QImage &picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    return bytes;
}

// An EXIF block as cameras write it: the orientation in the first directory, the embedded JPEG
// in the second; `thumbnailOffset` moves where the second directory says it lies.
QByteArray exifSegment(const QByteArray &thumbnail, int orientation, int thumbnailOffset = 56)
{
    QByteArray tiff = QByteArray("MM\0\x2a", 4) + bigEndian(8, 4);
    tiff += bigEndian(1, 2) + bigEndian(0x0112, 2) + bigEndian(3, 2) + bigEndian(1, 4) +
            bigEndian(uint32_t(orientation), 2) + bigEndian(0, 2) + bigEndian(26, 4);
    tiff += bigEndian(2, 2) + bigEndian(0x0201, 2) + bigEndian(4, 2) + bigEndian(1, 4) +
            bigEndian(uint32_t(thumbnailOffset), 4) + bigEndian(0x0202, 2) + bigEndian(4, 2) +
            bigEndian(1, 4) + bigEndian(uint32_t(thumbnail.size()), 4) + bigEndian(0, 4);
    tiff += thumbnail;
    const QByteArray body = QByteArray("Exif\0\0", 6) + tiff;
    return QByteArray("\xFF\xE1", 2) + bigEndian(uint32_t(body.size() + 2), 2) + body;
}

// A JPEG of `main` carrying `thumbnail` in its EXIF block, right after the start marker.
QByteArray jpegWithThumbnail(const QImage &main, const QImage &thumbnail, int orientation,
                             int thumbnailOffset = 56)
{
    QByteArray bytes = jpegBytes(main);
    return bytes.insert(2, exifSegment(jpegBytes(thumbnail), orientation, thumbnailOffset));
}

// `count` small blocks of metadata put in after the start marker and the EXIF block.
QByteArray withMetadataBlocks(QByteArray jpeg, int count)
{
    const qsizetype exifEnd = 4 + ((uint8_t(jpeg[4]) << 8) | uint8_t(jpeg[5]));
    for (int i = 0; i < count; ++i)
        jpeg.insert(exifEnd, QByteArray("\xFF\xE2\x00\x06meta", 8));
    return jpeg;
}

// The head of a JPEG without its picture data.
QByteArray headOnly(const QByteArray &jpeg)
{
    return jpeg.left(jpeg.indexOf(QByteArray("\xFF\xDA", 2)));
}

QImage filled(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Left half `left`, right half `right`: shows which way a picture was turned.
QImage halves(int width, int height, QColor left, QColor right)
{
    QImage image = filled(width, height, right);
    QPainter(&image).fillRect(0, 0, width / 2, height, left);
    return image;
}

bool near(QColor a, QColor b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

} // namespace

class QuickLookTest : public ShellTest {
protected:
    QString Write(const QString &name, const QByteArray &bytes)
    {
        const QString path = TestDir() + name;
        WriteTestFile(path, bytes);
        return path;
    }
};

TEST_F(QuickLookTest, TheEmbeddedThumbnailIsTakenWhenItHasThePhotosShapeElseThePhotoIsDecodedSmall)
{
    const QImage main = filled(1600, 1200, Qt::red);
    const QImage thumb = halves(160, 120, Qt::blue, Qt::green);
    struct Case {
        const char *name;
        QByteArray bytes;
        QSize size;
        QColor top, bottom; // at the middle of the top and bottom rows
    };
    const Case cases[] = {
        {"embedded.jpg", jpegWithThumbnail(main, thumb, 1), {160, 120}, Qt::darkGray, Qt::darkGray},
        {"behind-metadata.jpg", withMetadataBlocks(jpegWithThumbnail(main, thumb, 1), 100), {160, 120}, Qt::darkGray, Qt::darkGray},
        // Orientation 6: seen turned a quarter clockwise, so the left half is on top.
        {"turned.jpg", jpegWithThumbnail(main, thumb, 6), {120, 160}, Qt::blue, Qt::green},
        {"other-shape.jpg", jpegWithThumbnail(main, filled(160, 160, Qt::blue), 1), {240, 180}, Qt::red, Qt::red},
        {"damaged.jpg", jpegWithThumbnail(main, thumb, 1, 5000), {240, 180}, Qt::red, Qt::red},
        {"plain.jpg", jpegBytes(main), {240, 180}, Qt::red, Qt::red},
    };
    for (const Case &c : cases) {
        const QImage look = QuickLook(Write(c.name, c.bytes), QSize(240, 180));
        EXPECT_EQ(look.size(), c.size) << c.name;
        if (look.isNull())
            continue;
        if (c.top != Qt::darkGray) {
            EXPECT_TRUE(near(look.pixelColor(look.width() / 2, 2), c.top)) << c.name;
            EXPECT_TRUE(near(look.pixelColor(look.width() / 2, look.height() - 3), c.bottom)) << c.name;
        } else {
            EXPECT_TRUE(near(look.pixelColor(20, look.height() / 2), Qt::blue)) << c.name;
            EXPECT_TRUE(near(look.pixelColor(look.width() - 20, look.height() / 2), Qt::green)) << c.name;
        }
    }
    EXPECT_TRUE(QuickLook(Write("text.jpg", "not a picture"), QSize(240, 180)).isNull());
    EXPECT_TRUE(QuickLook(TestDir() + "missing.jpg", QSize(240, 180)).isNull());
    EXPECT_TRUE(QuickLook(TestDir(), QSize(240, 180)).isNull());
}

TEST_F(QuickLookTest, ThePictureProviderShowsAHeldPictureElseTheFileElseNothing)
{
    TQuickFlashPlayer player;
    auto *view = qobject_cast<QQuickWidget *>(player.Widget());
    ASSERT_NE(view, nullptr);
    QQmlComponent component(view->engine());
    component.setData("import QtQuick\n"
                      "Image { property string path; asynchronous: false; cache: false;\n"
                      "        source: 'image://picture/1/' + encodeURIComponent(path) }\n",
                      QUrl());
    const auto shownSize = [&](const QString &path) {
        std::unique_ptr<QObject> image(component.createWithInitialProperties({{"path", path}}));
        return image ? image->property("sourceSize").toSize() : QSize();
    };
    const QString odd = MakePicture(QStringLiteral("a #1 100% \u00e9t\u00e9?.png"), 30, 20);
    EXPECT_EQ(shownSize(odd), QSize(30, 20));
    const QString pending = TestDir() + QStringLiteral("not written yet_thumb.jpeg");
    HoldPicture(pending, filled(7, 5, Qt::red));
    EXPECT_EQ(shownSize(pending), QSize(7, 5));
    ReleasePicture(pending);
    EXPECT_EQ(shownSize(pending), QSize(1, 1));
}

TEST_F(QuickLookTest, PhotosShownEarlyGetTheirThumbnailsOrKeepTheirSourceWhenNoneCanBeMade)
{
    TProjItem project;
    const QImage thumb = filled(160, 160, Qt::blue);
    // The second has lost its picture data; its embedded picture still shows it.
    const QStringList files{
        Write("first.jpg", jpegWithThumbnail(filled(800, 800, Qt::red), thumb, 1)),
        Write("cut.jpg", headOnly(jpegWithThumbnail(filled(800, 800, Qt::red), thumb, 1))),
        MakePicture(QStringLiteral("third.png"), 800, 600)};
    TPhotoImport import(project, files);
    QList<std::pair<QString, int>> made;
    bool finished = false;
    QObject::connect(&import, &TPhotoImport::thumbnailMade,
                     [&](const QString &path, int position) { made.append({path, position}); });
    QObject::connect(&import, &TPhotoImport::finished, [&] { finished = true; });
    import.Start();
    QElapsedTimer timer;
    timer.start();
    while (!finished && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(finished);

    ASSERT_EQ(project.Images()->Count(), 3);
    const QString firstThumb = WorkFolder() + QStringLiteral("first_thumb.jpeg");
    EXPECT_EQ(project.Images()->Items(0)->ThumbFile(), firstThumb);
    EXPECT_EQ(QImage(firstThumb).size(), QSize(180, 180));
    EXPECT_EQ(project.Images()->Items(1)->ThumbFile().toStdString(), files[1].toStdString());
    EXPECT_EQ(project.Images()->Items(2)->ThumbFile(), WorkFolder() + QStringLiteral("third_thumb.jpeg"));
    // Whichever photos joined before their thumbnails existed (that depends on the workers' pace)
    // are told of them, and nothing stays held.
    for (const auto &[path, position] : made) {
        EXPECT_EQ(project.Images()->Items(position)->ThumbFile(), path);
        EXPECT_TRUE(HeldPicture(WorkFolder() + QFileInfo(path).completeBaseName() + "_thumb.jpeg").isNull());
    }
    EXPECT_TRUE(HeldPicture(WorkFolder() + QStringLiteral("cut_thumb.jpeg")).isNull());
}
