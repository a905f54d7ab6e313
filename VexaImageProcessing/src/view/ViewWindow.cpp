/*
 * Builds the view's window and forwards its events. The constructor makes the two scroll bars, the
 * corner square and the entry box as children, with the bars hidden until PlaceBars lays them out.
 * Bar value changes go to the view's Scrolled, while SetBarPosition moves a bar with its signals
 * blocked, so the view is not told of a move it made itself. Paint, resize, mouse, key and wheel
 * events are handed to CQtView; the window itself keeps only which bars are shown, and ClientSize
 * subtracts those. CropCursor builds its cursor once and returns the same object afterwards.
 */
#include "ViewWindow.h"

#include "CQtView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

CViewWindow::CViewWindow(CQtView &view, QWidget *parent)
    : QWidget(parent), m_view(view), m_horizontal(Qt::Horizontal, this),
      m_vertical(Qt::Vertical, this), m_corner(this), m_entry(this)
{
    setObjectName(QStringLiteral("Image Processing Class"));
    setWindowTitle(QStringLiteral("Image Processing Caption"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Mouse tracking delivers moves with no button pressed, so the view can follow the pointer for
    // hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    m_corner.setAutoFillBackground(true);
    for (QWidget *part : {static_cast<QWidget *>(&m_horizontal), static_cast<QWidget *>(&m_vertical), &m_corner})
        part->hide();
    ConnectBar(m_horizontal);
    ConnectBar(m_vertical);
}

void CViewWindow::ConnectBar(QScrollBar &bar)
{
    bar.setSingleStep(1);
    bar.setCursor(Qt::ArrowCursor);
    // A page request moves five units, whatever the thumb's size (the bar's page step).
    connect(&bar, &QAbstractSlider::actionTriggered, this, [&bar](int action) {
        constexpr int kPageUnits = 5;
        if (action == QAbstractSlider::SliderPageStepAdd)
            bar.setSliderPosition(bar.value() + kPageUnits);
        else if (action == QAbstractSlider::SliderPageStepSub)
            bar.setSliderPosition(bar.value() - kPageUnits);
    });
    connect(&bar, &QAbstractSlider::valueChanged, this,
            [this, &bar](int position) { m_view.Scrolled(bar.orientation(), position); });
}

QScrollBar &CViewWindow::Bar(Qt::Orientation orientation)
{
    return orientation == Qt::Horizontal ? m_horizontal : m_vertical;
}

QSize CViewWindow::BarExtents() const
{
    // Size hints give each bar's thickness even while it is hidden.
    return QSize(m_vertical.sizeHint().width(), m_horizontal.sizeHint().height());
}

QSize CViewWindow::ClientSize() const
{
    const QSize bars = BarExtents();
    // Only the bars PlaceBars marked as shown are subtracted; max keeps a window smaller than a
    // bar from giving a negative size.
    return QSize(std::max(0, width() - (m_verticalShown ? bars.width() : 0)),
                 std::max(0, height() - (m_horizontalShown ? bars.height() : 0)));
}

QSize CViewWindow::PlaceBars(bool horizontal, bool vertical)
{
    // The flags are set before ClientSize, which reads them.
    m_horizontalShown = horizontal;
    m_verticalShown = vertical;
    const QSize client = ClientSize();
    const QSize bars = BarExtents();
    // Example: a 500x400 window with both bars 16 thick gives a 484x384 client, the horizontal bar
    // at y 384 across 484, the vertical bar at x 484 down 384, and the corner square at (484,
    // 384).
    m_horizontal.setGeometry(0, client.height(), client.width(), bars.height());
    m_vertical.setGeometry(client.width(), 0, bars.width(), client.height());
    m_corner.setGeometry(client.width(), client.height(), bars.width(), bars.height());
    m_horizontal.setVisible(horizontal);
    m_vertical.setVisible(vertical);
    m_corner.setVisible(horizontal && vertical);
    return client;
}

void CViewWindow::SetBarPosition(Qt::Orientation orientation, int position)
{
    QScrollBar &bar = Bar(orientation);
    // Blocking the bar's signals keeps valueChanged from reaching the view's Scrolled.
    const QSignalBlocker quiet(bar);
    bar.setValue(position);
}

void CViewWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_view.Paint(painter);
}

void CViewWindow::resizeEvent(QResizeEvent *)
{
    m_view.WindowResized();
}

void CViewWindow::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        m_view.MousePress(event->position().toPoint(), event->modifiers());
}

void CViewWindow::mouseMoveEvent(QMouseEvent *event)
{
    // Every move is passed on, together with whether the left button is held.
    m_view.MouseMove(event->position().toPoint(), event->buttons() & Qt::LeftButton);
}

void CViewWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_view.MouseRelease(event->position().toPoint());
}

void CViewWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        m_view.MouseDoubleClick(event->position().toPoint());
}

void CViewWindow::keyPressEvent(QKeyEvent *event)
{
    // Keys the view does not take go to QWidget's handling, which ignores them so they propagate.
    if (!m_view.KeyPress(event->key(), event->modifiers()))
        QWidget::keyPressEvent(event);
}

void CViewWindow::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    const bool sideways = delta.x() != 0 || (event->modifiers() & Qt::ShiftModifier);
    // Horizontal delta wins when present, and Shift makes vertical wheeling sideways; integer
    // division by 120 drops any part of a notch, so a delta of 60 gives 0 steps and no call.
    const int steps = (delta.x() != 0 ? delta.x() : delta.y()) / 120;
    if (steps != 0)
        m_view.Wheel(sideways ? Qt::Horizontal : Qt::Vertical, steps);
    // The event is accepted even when it yields no whole step, so it does not propagate to the
    // parent.
    event->accept();
}

const QCursor &CropCursor()
{
    static const QCursor cursor = [] {
        QPixmap shape(32, 32);
        shape.fill(Qt::transparent);
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Two corners crossing at (8, 8): one down and right, one right and down.
        const QPolygon first{QPoint(8, 1), QPoint(8, 23), QPoint(30, 23)};
        const QPolygon second{QPoint(1, 8), QPoint(23, 8), QPoint(23, 30)};
        // Both corners are drawn in white 4 wide first and then in black 2 wide over them, so the
        // black lines keep a white border on any picture.
        for (const QPolygon &corner : {first, second}) {
            painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.drawPolyline(corner);
        }
        for (const QPolygon &corner : {first, second}) {
            painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            painter.drawPolyline(corner);
        }
        painter.end();
        // The hot spot (8, 8) is where the two corners cross.
        return QCursor(shape, 8, 8);
    }();
    return cursor;
}
