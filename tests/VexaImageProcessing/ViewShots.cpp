// Takes the screenshots of the editing view for docs/screenshots: a host window on an X server
// (xvfb-run with a window manager) holds the view, which is driven by mouse and key events as a
// user would, and the window is grabbed from the screen.
//   VexaViewShots OUTPUT_FOLDER
#include "VexaImageProcessing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRadialGradient>
#include <QScreen>
#include <QTemporaryDir>

#include <cstdio>

namespace {

void Settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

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

class Driver {
public:
    explicit Driver(QWidget *view) : m_view(view) {}
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        QMouseEvent event(type, QPointF(at), m_view->mapToGlobal(QPointF(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(m_view, &event);
        Settle(30);
    }
    void Click(QPoint at)
    {
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
    }
    void Drag(QPoint from, QPoint to)
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int step = 1; step <= 8; ++step)
            Mouse(QEvent::MouseMove, from + (to - from) * step / 8, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    void Type(const QString &text)
    {
        QWidget *entry = m_view->findChild<QPlainTextEdit *>();
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(entry, &press);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(entry, &enter);
        Settle(50);
    }

private:
    QWidget *m_view;
};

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
    const QRect place = window.frameGeometry();
    const QPixmap shot = window.screen()->grabWindow(0, place.x(), place.y(), place.width(), place.height());
    const bool saved = shot.save(file);
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(file));
    return saved;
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
    Driver driver(view);

    // Two captions placed by clicking and typing.
    VexaBeginText(Font(u"DejaVu Sans", 30, 0xFFFFFFFFu, VEXA_FONT_BOLD), handle);
    VexaNewText(handle);
    driver.Click(QPoint(70, 60));
    driver.Type(QStringLiteral("Summer by the lake"));
    VexaNewText(handle); // deselects the first caption, so the new style is only the second's
    VexaSetFont(Font(u"DejaVu Serif", 22, 0xFFFFE9A0u, VEXA_FONT_ITALIC), 0, handle);
    driver.Click(QPoint(470, 470));
    driver.Type(QStringLiteral("Evening light"));
    VexaEndText(handle);

    // A crop selection dragged over the picture.
    VexaBeginCrop(handle);
    driver.Drag(QPoint(150, 110), QPoint(720, 500));
    bool ok = Shoot(host, out + QStringLiteral("editing-view.png"));
    VexaEndCrop(0, handle);

    // The effect browser with Brightness picked and tried at 80, the pointer over Gamma.
    VexaBeginEffect(handle);
    Settle(100);
    driver.Click(QPoint(3 * 160 + 80, 60));
    const int32_t brighter = 80;
    VexaExcuteEffect(2, &brighter, 1, handle);
    driver.Mouse(QEvent::MouseMove, QPoint(80, 140 + 60), Qt::NoButton);
    ok = Shoot(host, out + QStringLiteral("effect-browser.png")) && ok;

    VexaDeinitImageProcessing(handle);
    return ok ? 0 : 1;
}
