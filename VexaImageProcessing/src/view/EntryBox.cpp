/*
 * Implements the caption box. The constructor strips the frame, scroll bars and background so
 * typed text sits directly over the picture, and ties every text change first to Grow and then to
 * the host's onChanged. Open places, fills and focuses the box, and SetScreenFont restyles it and
 * regrows it. keyPressEvent turns Enter, Ctrl+Enter and Escape into end, new line and cancel
 * before any other key reaches the editor.
 */
#include "EntryBox.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QTextDocument>

namespace {

// Space around the text inside the box, so that the cursor is not cut at the edges.
constexpr int kMargin = 2;

} // namespace

CEntryBox::CEntryBox(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("Image Processing Entry"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setTabChangesFocus(false);
    // The document margin is kMargin on every side, which is why TextOffset reports (kMargin,
    // kMargin) as the start of the text.
    document()->setDocumentMargin(kMargin);
    viewport()->setAutoFillBackground(false);
    resize(kFirstWidth, kFirstHeight);
    hide();
    // Grow runs before onChanged, so the host already sees the box's new size when it reacts to
    // the change.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        Grow();
        if (onChanged)
            onChanged();
    });
}

void CEntryBox::Open(QPoint at, const QString &text)
{
    move(at);
    setPlainText(text);
    selectAll();
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void CEntryBox::SetScreenFont(const QFont &font, QColor color)
{
    setFont(font);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; color: %1; }")
                      .arg(color.name(QColor::HexRgb)));
    Grow();
    update();
}

QPoint CEntryBox::TextOffset() const
{
    return QPoint(kMargin, kMargin);
}

QPoint CEntryBox::TextOrigin() const
{
    return pos() + TextOffset();
}

void CEntryBox::Grow()
{
    const QFontMetricsF metrics(font());
    // The huge rectangle keeps the measure from wrapping, so the size is the unwrapped extent of
    // all lines.
    const QSizeF text =
        metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, toPlainText()).size();
    int w = width(), h = height();
    // Example: a 200-wide box holding text 130 wide gives 130 > 100, so the width becomes 330; w
    // starts at width(), so the box never shrinks.
    if (text.width() > w - 100)
        w = int(text.width()) + 200;
    if (text.height() > h - 50)
        h = int(text.height()) + 100;
    if (w != width() || h != height())
        resize(w, h);
}

void CEntryBox::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter without Ctrl ends the entry and is not passed on, so no newline reaches the text.
    if (enter && !(event->modifiers() & Qt::ControlModifier)) {
        if (onEnd)
            onEnd();
        return;
    }
    if (enter) { // Ctrl+Enter
        insertPlainText(QStringLiteral("\n"));
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (onCancel)
            onCancel();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}
