#pragma once
// The text-entry box of the editing view: a borderless, transparent multi-line box in which a
// caption is typed over the picture. Enter ends the entry, Ctrl+Enter starts a new line, Escape
// drops it. The box grows as the text does, never shrinks.

#include <QPlainTextEdit>

#include <functional>

class CEntryBox final : public QPlainTextEdit {
public:
    static constexpr int kFirstWidth = 200, kFirstHeight = 100;

    explicit CEntryBox(QWidget *parent);

    // Called when Enter ends the entry, when Escape drops it, and after each change of text.
    std::function<void()> onEnd, onCancel, onChanged;

    // Opens the box with its top-left corner at `at`, keeping its size, showing text (all
    // selected) and taking the focus.
    void Open(QPoint at, const QString &text);
    // The font the caption is shown in on screen, and its colour.
    void SetScreenFont(const QFont &font, QColor color);
    // Where the first line's text starts, relative to the box's parent.
    QPoint TextOrigin() const;
    // Where the text starts inside the box.
    QPoint TextOffset() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Widens the box to 200 pixels beyond a text that comes within 100 of its right edge, and
    // heightens it to 100 below one that comes within 50 of its bottom.
    void Grow();
};
