// Texts in the editing view: placing them through the entry box, selecting, dragging, editing
// again and deleting them with the mouse and keys.

#include "ViewFixtures.h"

#include "CQtImageImp.h"
#include "TextLayer.h"

#include <QFontMetricsF>

namespace {

FontInfo Font(float size)
{
    FontInfo font = DefaultFontInfo();
    font.size = size;
    return font;
}

// The layer's place in the view.
QRectF LayerInView(ViewContext &context, int id)
{
    const CTextLayer *layer = context.Document().Texts().Find(id);
    if (!layer)
        return QRectF();
    const QPointF a = context.Document().SourceToShown(QPointF(layer->x, layer->y));
    const QPointF b = context.Document().SourceToShown(QPointF(layer->x + layer->width, layer->y + layer->height));
    const double zoom = context.View().Zoom();
    const QPointF offset = context.View().PictureOffset();
    return QRectF(a * zoom + offset, b * zoom + offset).normalized();
}

// A white 400 x 300 canvas at zoom 1 in an 800 x 600 view: the picture at (200, 150).
void WhiteCanvas(ViewContext &context, int width = 400, int height = 300)
{
    ASSERT_TRUE(VexaCreateImage(width, height, 0xFFFFFFFFu, context.handle));
    context.SetClientSize(QSize(800, 600), false, false);
}

// Places a text by clicking at a view point while placing and typing it.
int PlaceText(ViewContext &context, QPoint at, const QString &caption)
{
    VexaNewText(context.handle);
    context.Click(at);
    context.Type(caption);
    context.Key(Qt::Key_Return, Qt::NoModifier, &context.Entry());
    return context.Document().Texts().Layers().back().id;
}

// "One" and "Two" placed one above the other on a white canvas, in text mode.
std::pair<int, int> TwoTexts(ViewContext &context)
{
    WhiteCanvas(context);
    VexaBeginText(Font(16), context.handle);
    const int one = PlaceText(context, QPoint(220, 170), QStringLiteral("One"));
    return {one, PlaceText(context, QPoint(220, 300), QStringLiteral("Two"))};
}

std::vector<int> SelectedIds(ViewContext &context)
{
    return context.Document().Texts().SelectedIds();
}

TEST(ViewTextTest, TheEntryBoxOpensAtTheClickAndGrowsPastItsRightEdge)
{
    ViewContext context;
    WhiteCanvas(context);
    VexaBeginText(Font(12), context.handle);
    EXPECT_TRUE(VexaNewText(context.handle));
    context.Click(QPoint(300, 200));
    CEntryBox &entry = context.Entry();
    ASSERT_TRUE(entry.isVisible());
    EXPECT_EQ(entry.geometry(), QRect(300, 200, 200, 100));
    EXPECT_TRUE(entry.hasFocus());

    // The box keeps its width until the text comes within 100 pixels of its right edge, then
    // widens to 200 pixels beyond the text.
    const QFontMetricsF metrics(entry.font());
    const auto typedWidth = [&] {
        return metrics.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::AlignLeft, entry.toPlainText()).width();
    };
    const QString caption = QStringLiteral("Hi there, a caption long enough");
    for (QChar c : caption) {
        const double before = typedWidth();
        context.Type(QString(c));
        if (entry.width() != 200) {
            EXPECT_LE(before, 100);
            EXPECT_GT(typedWidth(), 100);
            EXPECT_EQ(entry.width(), int(typedWidth()) + 200);
            break;
        }
    }
    ASSERT_NE(entry.width(), 200);
    context.Type(caption.mid(entry.toPlainText().size()));

    context.Taken();
    context.Key(Qt::Key_Return, Qt::NoModifier, &entry);
    EXPECT_FALSE(entry.isVisible());
    ASSERT_EQ(context.Document().Texts().Layers().size(), 1u);
    const CTextLayer &layer = context.Document().Texts().Layers()[0];
    EXPECT_EQ(layer.caption, u"Hi there, a caption long enough");
    // Where the box showed the text: its top-left corner plus the margin, on the picture.
    EXPECT_NEAR(layer.x, 300 + entry.TextOffset().x() - 200, 0.01);
    EXPECT_NEAR(layer.y, 200 + entry.TextOffset().y() - 150, 0.01);
    EXPECT_EQ(context.Values(VEXA_NOTIFY_TEXT_SEL), std::vector<int64_t>{kMax});
    EXPECT_EQ(context.Values(VEXA_NOTIFY_CAN_UNDO), std::vector<int64_t>{1});
}

TEST(ViewTextTest, CtrlEnterStartsANewLineAndEscapeDropsTheEntry)
{
    ViewContext context;
    WhiteCanvas(context);
    VexaBeginText(Font(12), context.handle);
    VexaNewText(context.handle);
    context.Click(QPoint(300, 200));
    context.Type(QStringLiteral("first"));
    context.Key(Qt::Key_Return, Qt::ControlModifier, &context.Entry());
    context.Type(QStringLiteral("second"));
    context.Key(Qt::Key_Escape, Qt::NoModifier, &context.Entry());
    EXPECT_FALSE(context.Entry().isVisible());
    EXPECT_TRUE(context.Document().Texts().Layers().empty());

    PlaceText(context, QPoint(300, 200), QStringLiteral("first"));
    ASSERT_EQ(context.Document().Texts().Layers().size(), 1u);
    VexaNewText(context.handle);
    context.Click(QPoint(300, 300));
    context.Type(QStringLiteral("a"));
    context.Key(Qt::Key_Return, Qt::ControlModifier, &context.Entry());
    context.Type(QStringLiteral("b"));
    context.Click(QPoint(600, 400)); // a click beside the box ends the entry
    EXPECT_EQ(context.Document().Texts().Layers().back().caption, u"a\nb");
}

TEST(ViewTextTest, CaptionPlacedOnAQuarterTurnedPictureIsStoredTurnedBackAndReadsUpright)
{
    ViewContext context;
    ASSERT_TRUE(VexaCreateImage(300, 200, 0xFFFFFFFFu, context.handle));
    VexaRotateImage(1, context.handle); // shown 200 x 300
    context.SetClientSize(QSize(800, 600), false, false);
    VexaBeginText(Font(20), context.handle);
    PlaceText(context, QPoint(310, 200), QStringLiteral("Upright"));
    ASSERT_EQ(context.Document().Texts().Layers().size(), 1u);
    EXPECT_EQ(context.Document().Texts().Layers()[0].rotation, 3);

    // On the shown picture the caption's ink is wider than it is high.
    const QImage shown = dynamic_cast<CQtImageImp *>(context.Document().Shown())->Picture();
    QRect ink;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (qGray(shown.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.width(), 2 * ink.height());
    EXPECT_LT(ink.left(), 40); // starts near where it was typed (x 10 on the shown picture)
}

TEST(ViewTextTest, CtrlClickAddsToTheSelectionAndAClickOnEmptyPictureClearsIt)
{
    ViewContext context;
    const auto [one, two] = TwoTexts(context);
    VexaEndText(context.handle);
    context.Taken();
    context.selectedFonts.clear();

    context.Click(LayerInView(context, one).center().toPoint());
    EXPECT_EQ(SelectedIds(context), std::vector<int>{one});
    ASSERT_EQ(context.selectedFonts.size(), 1u);
    EXPECT_FLOAT_EQ(context.selectedFonts[0].size, 16.0f);

    context.Click(LayerInView(context, two).center().toPoint(), Qt::ControlModifier);
    EXPECT_EQ(SelectedIds(context), (std::vector<int>{one, two}));
    context.Taken();

    context.Click(QPoint(550, 420)); // on the picture, beside both texts
    EXPECT_TRUE(SelectedIds(context).empty());
    EXPECT_EQ(context.Values(VEXA_NOTIFY_TEXT_SEL), std::vector<int64_t>{kMin});

    context.Click(LayerInView(context, two).center().toPoint());
    context.Key(Qt::Key_Backspace);
    EXPECT_EQ(context.Document().Texts().Layers().size(), 1u);
    context.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(context.Document().Texts().Layers().size(), 2u);
}

TEST(ViewTextTest, DraggedTextsMoveAsOneStepButNotUnderOnePicturePixel)
{
    ViewContext context;
    WhiteCanvas(context);
    VexaBeginText(Font(16), context.handle);
    const int id = PlaceText(context, QPoint(250, 200), QStringLiteral("Moving"));
    VexaEndText(context.handle);
    const CTextLayer start = *context.Document().Texts().Find(id);
    const QPoint grip = LayerInView(context, id).center().toPoint();

    context.Drag(grip, grip + QPoint(40, 25));
    const CTextLayer *moved = context.Document().Texts().Find(id);
    EXPECT_DOUBLE_EQ(moved->x, start.x + 40);
    EXPECT_DOUBLE_EQ(moved->y, start.y + 25);
    context.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(context.Document().Texts().Find(id)->x, start.x);
    context.Key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(context.Document().Texts().Find(id)->x, start.x + 40);

    // At zoom 4 two view pixels are half a picture pixel: not recorded, and the text stays.
    VexaScaleImage(4.0, context.handle);
    const bool couldRedo = VexaRedo(context.handle); // nothing left to redo
    EXPECT_FALSE(couldRedo);
    const QPointF before(context.Document().Texts().Find(id)->x, context.Document().Texts().Find(id)->y);
    const QPoint small = LayerInView(context, id).topLeft().toPoint() + QPoint(4, 4);
    context.Drag(small, small + QPoint(2, 1));
    EXPECT_EQ(QPointF(context.Document().Texts().Find(id)->x, context.Document().Texts().Find(id)->y), before);
    context.Key(Qt::Key_Z, Qt::ControlModifier); // undoes the earlier move, not a small one
    EXPECT_DOUBLE_EQ(context.Document().Texts().Find(id)->x, start.x);
}

TEST(ViewTextTest, DoubleClickInTextModeEditsATextAgain)
{
    ViewContext context;
    const auto [one, two] = TwoTexts(context);
    const QPoint onOne = LayerInView(context, one).center().toPoint();

    // Outside text mode a double-click only selects; the text stays where it is.
    VexaEndText(context.handle);
    context.DoubleClick(onOne);
    EXPECT_FALSE(context.Entry().isVisible());
    EXPECT_EQ(context.Document().Texts().Layers().size(), 2u);

    VexaBeginText(Font(30), context.handle);
    context.Taken();
    context.DoubleClick(onOne);
    ASSERT_TRUE(context.Entry().isVisible());
    EXPECT_EQ(context.Entry().toPlainText(), QStringLiteral("One"));
    EXPECT_EQ(context.Document().Texts().Find(one), nullptr);
    // The double-click's first press selected it (its style), then the edit began.
    const std::vector<int64_t> selection = context.Values(VEXA_NOTIFY_TEXT_SEL);
    ASSERT_EQ(selection.size(), 3u);
    EXPECT_EQ(selection[1], kMin);
    EXPECT_EQ(selection[2], 0);
    EXPECT_FLOAT_EQ(context.View().CurrentFont().size, 16.0f); // the text's own style

    // Emptied and ended: the text comes back unchanged, in its place in the drawing order.
    const size_t steps = context.Values(VEXA_NOTIFY_CAN_UNDO).size();
    context.Entry().clear();
    context.Key(Qt::Key_Return, Qt::NoModifier, &context.Entry());
    ASSERT_EQ(context.Document().Texts().Layers().size(), 2u);
    EXPECT_EQ(context.Document().Texts().Layers()[0].id, one);
    EXPECT_EQ(context.Document().Texts().Layers()[0].caption, u"One");
    EXPECT_EQ(context.Values(VEXA_NOTIFY_CAN_UNDO).size(), steps);

    // Typed over and ended: one undoable step back to the old caption.
    context.DoubleClick(onOne);
    context.Type(QStringLiteral("Uno"));
    context.Key(Qt::Key_Return, Qt::NoModifier, &context.Entry());
    EXPECT_EQ(context.Document().Texts().Find(one)->caption, u"Uno");
    VexaUndo(context.handle);
    EXPECT_EQ(context.Document().Texts().Find(one)->caption, u"One");
    EXPECT_NE(context.Document().Texts().Find(two), nullptr);
}

TEST(ViewTextTest, DraggingTheEmptyPictureOutsideAnyModePansIt)
{
    ViewContext context;
    ASSERT_TRUE(VexaCreateImage(2000, 1000, 0xFF808080u, context.handle));
    context.SetClientSize(QSize(800, 600), true, true);
    context.Drag(QPoint(400, 300), QPoint(300, 250));
    EXPECT_EQ(context.View().PictureOffset(), QPoint(-100, -50));
    EXPECT_EQ(context.Bar(Qt::Horizontal).value(), 10);
    EXPECT_EQ(context.Bar(Qt::Vertical).value(), 5);
    context.Drag(QPoint(700, 500), QPoint(-4000, -4000));
    EXPECT_EQ(context.View().PictureOffset(), QPoint(-1200, -400));
    context.Drag(QPoint(10, 10), QPoint(5000, 5000));
    EXPECT_EQ(context.View().PictureOffset(), QPoint(0, 0));
}

} // namespace
