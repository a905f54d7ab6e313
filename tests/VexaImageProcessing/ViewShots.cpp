// Takes the screenshots of the editing view for docs/screenshots: a host window on an X server
// (xvfb-run with a window manager) holds the view, which is driven by mouse and key events as a
// user would, and the window is grabbed from the screen.
//   VexaViewShots OUTPUT_FOLDER
#include "VexaImageProcessing.h"
#include "WidgetInput.h"
#include "WindowShots.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRadialGradient>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A lake at sunset, drawn by code.
QImage Landscape()
{
    QImage image(1600, 1000, QImage::Format_RGB32);
    image.fill(QColor(52, 70, 60));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 640);
    sky.setColorAt(0, QColor(38, 62, 120));
    sky.setColorAt(0.6, QColor(235, 140, 90));
    sky.setColorAt(1, QColor(250, 210, 140));
    painter.fillRect(0, 0, 1600, 640, sky);
    QRadialGradient sun(1100, 520, 90);
    sun.setColorAt(0, QColor(255, 245, 200));
    sun.setColorAt(1, QColor(255, 200, 120, 0));
    painter.setBrush(sun);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(1100, 520), 90, 90);
    QPainterPath hills;
    hills.moveTo(0, 620);
    hills.cubicTo(300, 430, 520, 560, 800, 520);
    hills.cubicTo(1050, 480, 1300, 600, 1600, 540);
    hills.lineTo(1600, 700);
    hills.lineTo(0, 700);
    painter.fillPath(hills, QColor(52, 70, 60));
    QLinearGradient lake(0, 640, 0, 1000);
    lake.setColorAt(0, QColor(200, 130, 100));
    lake.setColorAt(1, QColor(30, 50, 90));
    painter.fillRect(0, 660, 1600, 340, lake);
    painter.setPen(QPen(QColor(255, 230, 180, 120), 3));
    for (int y = 690; y < 1000; y += 26)
        painter.drawLine(1100 - (y - 640) / 3, y, 1100 + (y - 640) / 3, y);
    return image;
}

FontInfo Font(const char16_t *face, float size, uint32_t color, int style)
{
    FontInfo font{};
    std::char_traits<char16_t>::copy(font.faceName, face, std::char_traits<char16_t>::length(face));
    font.size = size;
    font.color = color;
    font.alpha = 255;
    font.style = style;
    return font;
}

bool Shoot(QWidget &window, const QString &file)
{
    window.raise();
    Settle(500);
    return SaveWindowShot(window, file);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: VexaViewShots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/');
    QTemporaryDir folder;
    const QString picture = folder.filePath(QStringLiteral("lake.png"));
    Landscape().save(picture);

    QWidget host;
    host.setWindowTitle(QStringLiteral("Editing view"));
    host.setGeometry(60, 60, 860, 600);
    host.show();
    Settle(300);
    EditHandle *handle = VexaInitImageProcessing(nullptr, nullptr, &host, nullptr);
    QWidget *view = host.findChild<QWidget *>(QStringLiteral("Image Processing Class"));
    if (!handle || !view || !VexaLoadImage(picture.toStdU16String().c_str(), handle)) {
        std::fprintf(stderr, "cannot open the editing view\n");
        return 1;
    }
    VexaAutoSizeImage(handle);
    Settle(200);
    QWidget *entry = view->findChild<QPlainTextEdit *>();
    const auto typeCaption = [entry](const QString &caption) {
        Type(entry, caption);
        Key(entry, Qt::Key_Return);
    };

    // Two captions placed by clicking and typing.
    VexaBeginText(Font(u"DejaVu Sans", 30, 0xFFFFFFFFu, VEXA_FONT_BOLD), handle);
    VexaNewText(handle);
    Click(view, QPoint(70, 60));
    typeCaption(QStringLiteral("Summer by the lake"));
    VexaNewText(handle); // deselects the first caption, so the new style is only the second's
    VexaSetFont(Font(u"DejaVu Serif", 22, 0xFFFFE9A0u, VEXA_FONT_ITALIC), 0, handle);
    Click(view, QPoint(470, 470));
    typeCaption(QStringLiteral("Evening light"));
    VexaEndText(handle);

    // A crop selection dragged over the picture.
    VexaBeginCrop(handle);
    Drag(view, QPoint(150, 110), QPoint(720, 500));
    bool ok = Shoot(host, out + QStringLiteral("editing-view.png"));
    VexaEndCrop(0, handle);

    // The effect browser with Brightness picked and tried at 80, the pointer over Gamma.
    VexaBeginEffect(handle);
    Settle(100);
    Click(view, QPoint(3 * 160 + 80, 60));
    const int32_t brighter = 80;
    VexaExcuteEffect(2, &brighter, 1, handle);
    SendMouse(view, QEvent::MouseMove, QPoint(80, 140 + 60), Qt::NoButton);
    ok = Shoot(host, out + QStringLiteral("effect-browser.png")) && ok;

    VexaDeinitImageProcessing(handle);
    return ok ? 0 : 1;
}
