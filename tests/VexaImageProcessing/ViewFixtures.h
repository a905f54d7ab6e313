/*
 * Runs an editing context on a shown host widget and finds its view window among the host's
 * children by object name; tests reach the view, document, entry box and scroll bars through that
 * context. Mouse and key helpers build Qt events and send them synchronously to the view window,
 * or to the entry box when typing, so no event loop has to run for them to arrive. Every
 * notification passes through the static Record callback into a log that Taken() empties and
 * Values() filters by code. Packed and RangeEnd turn expected crops and scroll ranges into the
 * numbers the view reports.
 */
#pragma once
// An editing context on a real host window (offscreen), driven by mouse and key events sent to
// its view window, with its notifications recorded.

#include "EditHandle.h"
#include "PictureFixtures.h"
#include "VexaImageProcessing.h"
#include "view/CQtView.h"
#include "view/EntryBox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWidget>

#include <limits>
#include <utility>
#include <vector>

// Notification values that Record never reads as font addresses; the view tests expect kMin on a
// committed crop and kMax when Escape clears the selection.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();

// The packed crop rectangle of notification 101.
constexpr int64_t Packed(int x, int y, int w, int h)
{
    // Sixteen bits for each field with x highest: Packed(1, 2, 3, 4) is 0x0001000200030004. Each
    // field is widened before shifting, and each must lie in 0..65535 to stay within its own 16
    // bits.
    return int64_t(uint64_t(x) << 48 | uint64_t(y) << 32 | uint64_t(w) << 16 | uint64_t(h));
}

// The end of a bar's range counted as positions of a page-sized thumb (last position + page - 1).
inline int RangeEnd(const QScrollBar &bar)
{
    // With a 2000-pixel picture in an 800-pixel client the view sets a maximum of 120 and a page
    // of 30, giving 149.
    return bar.maximum() + bar.pageStep() - 1;
}

class ViewContext {
public:
    // The host is resized, shown and made active before the context starts on it; window stays
    // null if no child has the expected object name.
    explicit ViewContext(QSize hostSize = QSize(800, 600))
    {
        host.resize(hostSize);
        host.show();
        QApplication::setActiveWindow(&host);
        handle = VexaInitImageProcessing(&ViewContext::Record, this, &host, nullptr);
        window = host.findChild<QWidget *>(QStringLiteral("Image Processing Class"));
    }
    // The handle is released on destruction; copying is deleted so that no two contexts release
    // the same handle.
    ~ViewContext() { VexaDeinitImageProcessing(handle); }
    ViewContext(const ViewContext &) = delete;
    ViewContext &operator=(const ViewContext &) = delete;

    CQtView &View() { return static_cast<CQtView &>(*handle->view); }
    QSize OutputSize()
    {
        int32_t width = 0, height = 0;
        VexaGetImageSize(&width, &height, handle);
        return QSize(width, height);
    }
    CImageDocument &Document() { return *handle->document; }
    // Dereferenced without a check, so only for views that have made their entry box.
    CEntryBox &Entry() { return *window->findChild<CEntryBox *>(); }
    QScrollBar &Bar(Qt::Orientation orientation)
    {
        // Returns the first bar with that orientation and throws if the window has none.
        for (QScrollBar *bar : window->findChildren<QScrollBar *>())
            if (bar->orientation() == orientation)
                return *bar;
        throw std::logic_error("no scroll bar");
    }
    // The view's client (the window less its bars) made exactly this size for the bars shown.
    void SetClientSize(QSize client, bool horizontalBar, bool verticalBar)
    {
        // A bar's thickness is read from its size hint, the vertical bar's width and the
        // horizontal bar's height, and is added only for bars that will be shown. The ASSERT
        // leaves this helper alone, not the calling test.
        const QSize bars(Bar(Qt::Vertical).sizeHint().width(), Bar(Qt::Horizontal).sizeHint().height());
        VexaResizeImageCanvas(client.width() + (verticalBar ? bars.width() : 0),
                              client.height() + (horizontalBar ? bars.height() : 0), handle);
        ASSERT_EQ(View().ViewSize(), client);
    }

    void Press(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    }
    void Move(QPoint to, bool held = true)
    {
        Mouse(QEvent::MouseMove, to, Qt::NoButton, held ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    }
    void Release(QPoint at) { Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier); }
    void Click(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Press(at, modifiers);
        Release(at);
    }
    void Drag(QPoint from, QPoint to)
    {
        Press(from);
        // Passing through the rounded midpoint gives the view a move with the button held before
        // the final position.
        Move((from + to) / 2);
        Move(to);
        Release(to);
    }
    void DoubleClick(QPoint at)
    {
        // Press, release, a double-click event and a second release, the order in which Qt reports
        // a real double click.
        Click(at);
        Mouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        Release(at);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QWidget *to = nullptr)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(to ? to : window, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(to ? to : window, &release);
    }
    void Type(const QString &text)
    {
        for (QChar c : text) {
            // Key code 0 with the character as its text, so each character arrives as typed text;
            // only presses are sent.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&Entry(), &press);
        }
    }
    // The view as painted.
    QImage Grab() { return window->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

    std::vector<std::pair<int32_t, int64_t>> Taken()
    {
        // Returns the log and leaves it empty, so a test can drop earlier notifications and then
        // check only those that follow.
        return std::exchange(notifications, {});
    }
    std::vector<int64_t> Values(int32_t code) const
    {
        std::vector<int64_t> values;
        for (const auto &[c, v] : notifications)
            if (c == code)
                values.push_back(v);
        return values;
    }

    QWidget host;
    EditHandle *handle = nullptr;
    QWidget *window = nullptr;
    std::vector<std::pair<int32_t, int64_t>> notifications;
    std::vector<FontInfo> selectedFonts; // the FontInfo of each 150 that carried one

private:
    void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
    {
        // Both the local point and its global mapping are given, and sendEvent delivers the event
        // before returning.
        QMouseEvent event(type, QPointF(at), window->mapToGlobal(QPointF(at)), button, buttons,
                          modifiers);
        QApplication::sendEvent(window, &event);
    }
    static void Record(int32_t code, int64_t value, void *user)
    {
        auto *context = static_cast<ViewContext *>(user);
        // Any other text-selection value is read as the address of a FontInfo and copied while the
        // callback runs; every notification, that one included, is then logged.
        if (code == VEXA_NOTIFY_TEXT_SEL && value != kMin && value != kMax && value != 0)
            context->selectedFonts.push_back(*reinterpret_cast<const FontInfo *>(value));
        context->notifications.emplace_back(code, value);
    }
};
