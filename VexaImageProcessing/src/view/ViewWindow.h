#pragma once
// The editing view's window: a child widget of the host's window with its own scroll bars and
// the text-entry box. It draws nothing itself; painting, sizes, mouse, keys and scrolling go
// to its view.

#include "EntryBox.h"

#include <QScrollBar>
#include <QWidget>

class CQtView;

class CViewWindow final : public QWidget {
public:
    CViewWindow(CQtView &view, QWidget *parent);

    QScrollBar &Bar(Qt::Orientation orientation);
    CEntryBox &Entry() { return m_entry; }
    // Shows the bars asked for along the right and bottom edges and hides the others; returns
    // the client size, the window less the bars shown.
    QSize PlaceBars(bool horizontal, bool vertical);
    // The width of the vertical bar and the height of the horizontal one.
    QSize BarExtents() const;
    QSize ClientSize() const;
    // Sets a bar's position without scrolling the view.
    void SetBarPosition(Qt::Orientation orientation, int position);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void ConnectBar(QScrollBar &bar);

    CQtView &m_view;
    QScrollBar m_horizontal;
    QScrollBar m_vertical;
    QWidget m_corner;
    CEntryBox m_entry;
    bool m_horizontalShown = false, m_verticalShown = false;
};

// The cursor over the picture in crop mode: two crossed corners, the hot spot where they meet.
const QCursor &CropCursor();
