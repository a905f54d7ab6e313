/*
 * Wraps any player and watches its window through a Qt event filter, installed in the constructor
 * and removed in the destructor, so the host's key, mouse and click callbacks see input before the
 * movie does. Every other call is passed to the wrapped player as it is. Whether an event also
 * reaches the movie is decided by the filter's return value: true keeps it from the movie, which
 * is how LockMouseClick and the host's context menu keep clicks away from it.
 */
#include "ShockwaveEx.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWidget>

TShockwaveFlashEx::TShockwaveFlashEx(std::unique_ptr<TShockwaveFlash> player)
    : m_player(std::move(player))
{
    // A player without a window gets no filter, so none of the events below ever fire for it.
    if (QWidget *window = m_player->Widget())
        window->installEventFilter(this);
}

TShockwaveFlashEx::~TShockwaveFlashEx()
{
    // Runs while m_player still exists, because members are destroyed only after this body, so its
    // window can still be asked for.
    if (QWidget *window = m_player->Widget())
        window->removeEventFilter(this);
}

void TShockwaveFlashEx::SetOnFlashCall(FlashCallHandler handler)
{
    m_player->SetOnFlashCall(std::move(handler));
}

QString TShockwaveFlashEx::CallFunction(const QString &request)
{
    return m_player->CallFunction(request);
}

// The control's window procedure: keyboard and mouse input is looked at before the movie gets it.
bool TShockwaveFlashEx::eventFilter(QObject *watched, QEvent *event)
{
    // Only the player's own window is handled; events of any other object pass through untouched.
    if (watched != m_player->Widget())
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        // Key presses are reported and always passed on, so the filter never blocks typing into
        // the movie.
        if (OnKeyDown)
            OnKeyDown(static_cast<QKeyEvent *>(event)->key());
        return false;
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (OnMouseMove)
            OnMouseMove(Qt::NoButton, mouse->modifiers(), mouse->position().toPoint());
        return false;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // A left press is reported, then kept from the movie only while LockMouseClick is true;
        // m_buttonDown arms OnClick for the matching release.
        if (mouse->button() == Qt::LeftButton) {
            if (OnMouseDown)
                OnMouseDown(Qt::LeftButton, mouse->modifiers(), mouse->position().toPoint());
            m_buttonDown = true;
            return LockMouseClick;
        }
        if (mouse->button() == Qt::RightButton) {
            m_buttonDown = true;
            // A right press is kept from the movie whenever the player has no menu of its own, so
            // the host's PopupMenu can show instead.
            return !Menu();
        }
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            if (OnMouseUp)
                OnMouseUp(Qt::LeftButton, mouse->modifiers(), mouse->position().toPoint());
            // OnClick fires only after a press seen by this filter, so a release whose press began
            // outside the window gives no click.
            if (m_buttonDown && OnClick)
                OnClick();
            m_buttonDown = false;
            return LockMouseClick;
        }
        if (mouse->button() == Qt::RightButton) {
            // The menu shows only after a right press seen earlier; clearing m_buttonDown keeps a
            // further release from opening it again.
            if (PopupMenu && m_buttonDown) {
                m_buttonDown = false;
                PopupMenu->popup(mouse->globalPosition().toPoint());
            }
            return LockMouseClick;
        }
        return false;
    }
    case QEvent::MouseButtonDblClick:
        // Under the lock left double clicks are kept from the movie, as its single left clicks
        // are.
        return LockMouseClick && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    default:
        return false;
    }
}
