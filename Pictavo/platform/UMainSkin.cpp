/*
 * Paints the window skin in code, each picture on its own pixmap: gradient strips for the title
 * and status bars, an icon, and a symbol for each title-bar button. MakeSkinPicture puts a picture
 * into a named label whose fixed width or stretching suits its place in the bar. MakeSkinButton
 * builds a flat tool button whose icon has a grey form and a white form, and whose hover colour
 * marks the close button red.
 */
#include "UMainSkin.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

namespace {

// A vertical gradient from the top colour to the bottom one; fillRect covers every pixel, so the
// pixmap needs no fill first.
QPixmap strip(int width, int height, QColor top, QColor bottom)
{
    QPixmap pixmap(width, height);
    QPainter painter(&pixmap);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, top);
    gradient.setColorAt(1, bottom);
    painter.fillRect(pixmap.rect(), gradient);
    return pixmap;
}

QPixmap icon()
{
    // The transparent fill keeps the corners outside the rounded square see-through.
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 22, 22);
    gradient.setColorAt(0, QColor(255, 176, 59));
    gradient.setColorAt(1, QColor(214, 82, 36));
    painter.setBrush(gradient);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, 18, 18), 4, 4);
    // Two white strokes, down the left and along the bottom, meet in a corner inside the square.
    painter.setPen(QPen(Qt::white, 2));
    painter.drawLine(QPointF(7, 6), QPointF(7, 16));
    painter.drawLine(QPointF(7, 16), QPointF(15, 16));
    return pixmap;
}

// The button's symbol in the given colour.
QPixmap glyph(SkinButton button, QColor color)
{
    // 19 × 23, the button's fixed size and icon size, so the symbol is drawn without scaling.
    QPixmap pixmap(19, 23);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1.6));
    switch (button) {
    case SkinButton::Minimise: painter.drawLine(QPointF(5, 15), QPointF(14, 15)); break;
    case SkinButton::Maximise: painter.drawRect(QRectF(5, 7, 9, 9)); break;
    case SkinButton::Restore:
        painter.drawRect(QRectF(5, 9, 7, 7));
        painter.drawPolyline(QPolygonF({QPointF(8, 9), QPointF(8, 6), QPointF(15, 6),
                                        QPointF(15, 13), QPointF(12, 13)}));
        break;
    case SkinButton::Close:
        painter.drawLine(QPointF(5, 7), QPointF(14, 16));
        painter.drawLine(QPointF(14, 7), QPointF(5, 16));
        break;
    }
    return pixmap;
}

} // namespace

QLabel *MakeSkinPicture(QWidget *parent, const QString &name, SkinPicture picture)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    // Scaled contents let the middle pieces stretch to whatever width their panel gives the label.
    label->setScaledContents(true);
    const QColor titleTop(74, 74, 78), titleBottom(38, 38, 40);
    const QColor statusTop(222, 220, 220), statusBottom(199, 196, 196);
    switch (picture) {
    // The 9-pixel left end and 8-pixel right end match TBaseFrm::PlaceTitleBar, which puts the
    // middle between them at a width of w − 17; the height is the 26-pixel title bar.
    case SkinPicture::TitleLeft: label->setPixmap(strip(9, 26, titleTop, titleBottom)); label->setFixedWidth(9); break;
    case SkinPicture::TitleMiddle: label->setPixmap(strip(8, 26, titleTop, titleBottom)); break;
    case SkinPicture::TitleRight: label->setPixmap(strip(8, 26, titleTop, titleBottom)); label->setFixedWidth(8); break;
    // The icon keeps its 22 × 22 pixels, the size TBaseFrm gives its label.
    case SkinPicture::Icon: label->setPixmap(icon()); label->setScaledContents(false); break;
    // The status pieces are 24 pixels tall, with 6-pixel ends.
    case SkinPicture::StatusLeft: label->setPixmap(strip(6, 24, statusTop, statusBottom)); label->setFixedWidth(6); break;
    case SkinPicture::StatusMiddle: label->setPixmap(strip(8, 24, statusTop, statusBottom)); break;
    case SkinPicture::StatusRight: label->setPixmap(strip(6, 24, statusTop, statusBottom)); label->setFixedWidth(6); break;
    }
    return label;
}

QToolButton *MakeSkinButton(QWidget *parent, const QString &name, SkinButton button)
{
    auto *tool = new QToolButton(parent);
    tool->setObjectName(name);
    tool->setFixedSize(19, 23);
    tool->setAutoRaise(true);
    // A click does not take keyboard focus from the form's controls.
    tool->setFocusPolicy(Qt::NoFocus);
    tool->setIconSize(QSize(19, 23));
    QIcon symbol;
    // Grey for the Normal mode and white for the Active mode.
    symbol.addPixmap(glyph(button, QColor(200, 200, 200)), QIcon::Normal);
    symbol.addPixmap(glyph(button, Qt::white), QIcon::Active);
    tool->setIcon(symbol);
    // Red for the close button's hover background, grey for the others.
    const QString hot = button == SkinButton::Close ? QStringLiteral("rgb(200, 60, 50)")
                                                    : QStringLiteral("rgb(90, 90, 96)");
    tool->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                       "QToolButton:hover { background: %1; border-radius: 3px; }"
                                       "QToolButton:pressed { background: rgb(30, 30, 30); }")
                            .arg(hot));
    return tool;
}
