// The editing view on a real window: its place in the host, scroll bars, zoom, painting and the
// crop selection driven by the mouse and keys.

#include "ViewFixtures.h"

#include <QCoreApplication>

namespace {

// A global shared by every test in this program, so it is cleared before each use.
std::vector<std::u16string> logLines;

void KeepLog(const char16_t *line)
{
    logLines.emplace_back(line);
}

// The crop selection in pixels of the shown picture.
QRect SelectionInPicture(ViewContext &context)
{
    // The selection is in view pixels: subtracting the picture offset and dividing by the zoom
    // maps view (300, 200, 200, 100) at offset (200, 100) and zoom 1 to (100, 100, 200, 100).
    const QRectF selection = context.View().CropSelection();
    const double zoom = context.View().Zoom();
    const QPointF offset = context.View().PictureOffset();
    return QRectF((selection.topLeft() - offset) / zoom, selection.size() / zoom).toRect();
}

// A grey 400 x 400 picture at zoom 1 in an 800 x 600 view: the picture at (200, 100).
void GreySquare(ViewContext &context)
{
    // Centred in the 800 × 600 client, the picture sits at ((800 − 400) / 2, (600 − 400) / 2) =
    // (200, 100).
    ASSERT_TRUE(VexaCreateImage(400, 400, 0xFF808080u, context.handle));
    context.SetClientSize(QSize(800, 600), false, false);
}

TEST(ViewTest, WindowFillsTheHostAndFollowsCanvasSizes)
{
    ViewContext context(QSize(640, 480));
    ASSERT_NE(context.window, nullptr);
    EXPECT_EQ(context.window->parentWidget(), &context.host);
    EXPECT_EQ(context.window->windowTitle(), QStringLiteral("Image Processing Caption"));
    EXPECT_EQ(context.window->geometry(), QRect(0, 0, 640, 480));
    EXPECT_TRUE(context.window->isVisible());

    // The window takes the size asked for; asking for 0 × 0 makes it fill the host again, at its
    // new size.
    EXPECT_TRUE(VexaResizeImageCanvas(300, 200, context.handle));
    EXPECT_EQ(context.window->geometry(), QRect(0, 0, 300, 200));
    EXPECT_EQ(context.View().ViewSize(), QSize(300, 200));
    context.host.resize(700, 500);
    EXPECT_TRUE(VexaResizeImageCanvas(0, 0, context.handle));
    EXPECT_EQ(context.window->geometry(), QRect(0, 0, 700, 500));
}

TEST(ViewTest, WithoutAWidgetParentTheContextWorksWindowless)
{
    QObject notAWidget;
    logLines.clear();
    // A QObject that is no widget still gets a handle, but without a window, and exactly one line
    // reaches the log callback.
    EditHandle *handle = VexaInitImageProcessing(nullptr, nullptr, &notAWidget, &KeepLog);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(static_cast<CQtView &>(*handle->view).Window(), nullptr);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines[0], u"Vexa Codecs: Create Windows Error Code: 2");
    EXPECT_TRUE(VexaCreateImage(50, 40, 0xFF102030u, handle));
    // Zoom still works without a window.
    EXPECT_DOUBLE_EQ(VexaScaleImage(2.0, handle), 2.0);
    VexaDeinitImageProcessing(handle);

    EditHandle *windowless = VexaInitImageProcessing(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(static_cast<CQtView &>(*windowless->view).Window(), nullptr);
    VexaDeinitImageProcessing(windowless);
}

TEST(ViewTest, ScrollBarsHaveTheirRangesPagesAndOffsets)
{
    ViewContext context;
    ASSERT_TRUE(VexaCreateImage(2000, 1000, 0xFF336699u, context.handle));
    QScrollBar &horizontal = context.Bar(Qt::Horizontal);
    QScrollBar &vertical = context.Bar(Qt::Vertical);

    // Zoom 0.4: 800 x 400 fits an 800 x 600 view; no bars, centred.
    EXPECT_DOUBLE_EQ(VexaScaleImage(0.4, context.handle), 0.4);
    context.SetClientSize(QSize(800, 600), false, false);
    EXPECT_FALSE(horizontal.isVisible());
    EXPECT_FALSE(vertical.isVisible());
    // At zoom 0.4 the picture is 800 × 400: it fills the width and is centred down the height at
    // (600 − 400) / 2 = 100.
    EXPECT_EQ(context.View().PictureOffset(), QPoint(0, 100));

    // Zoom 1 in an 800 x 600 client: (2000 - 800) / 10 + 29 = 149 with a page of 30.
    VexaScaleImage(1.0, context.handle);
    context.SetClientSize(QSize(800, 600), true, true);
    ASSERT_TRUE(horizontal.isVisible());
    ASSERT_TRUE(vertical.isVisible());
    EXPECT_EQ(RangeEnd(horizontal), 149);
    EXPECT_EQ(horizontal.pageStep(), 30);
    EXPECT_EQ(RangeEnd(vertical), (1000 - 600) / 10 + 29);
    EXPECT_EQ(context.View().PictureOffset(), QPoint(0, 0));

    // One unit is ten pixels; a page request moves five units; the end shows the picture's end.
    horizontal.triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // One step is one unit of 10 pixels, so the picture shifts 10 left.
    EXPECT_EQ(context.View().PictureOffset(), QPoint(-10, 0));
    horizontal.triggerAction(QAbstractSlider::SliderPageStepAdd);
    // A page request adds 5 units, 50 pixels more, giving −60.
    EXPECT_EQ(context.View().PictureOffset(), QPoint(-60, 0));
    horizontal.triggerAction(QAbstractSlider::SliderToMaximum);
    // The maximum of 120 units shows the picture's right end: −(2000 − 800) = −1200.
    EXPECT_EQ(context.View().PictureOffset(), QPoint(-1200, 0));
    vertical.setValue(7);
    EXPECT_EQ(context.View().PictureOffset(), QPoint(-1200, -70));

    // A picture only a few pixels wider than the view shows its bar disabled.
    ASSERT_TRUE(VexaCreateImage(805, 1000, 0xFF336699u, context.handle));
    EXPECT_TRUE(horizontal.isVisible());
    EXPECT_FALSE(horizontal.isEnabled());
}

TEST(ViewTest, BarsPutAfterStartUpSurviveThePostedReset)
{
    // A host loads its picture right after making the context, before its event loop runs.
    ViewContext context;
    ASSERT_TRUE(VexaCreateImage(2000, 1000, 0xFF336699u, context.handle));
    context.SetClientSize(QSize(800, 600), true, true);
    // Runs the events posted during start-up, after the picture and bars were already set, so the
    // check sees whether they undo the bars.
    QCoreApplication::processEvents();
    EXPECT_TRUE(context.Bar(Qt::Horizontal).isVisible());
    EXPECT_EQ(RangeEnd(context.Bar(Qt::Horizontal)), 149);
}

TEST(ViewTest, ZoomIsClampedAndAutoSizeFitsThePicture)
{
    ViewContext context;
    ASSERT_TRUE(VexaCreateImage(400, 300, 0xFF336699u, context.handle));
    const struct {
        double asked, used;
    } zooms[] = {{100.0, 32.0}, {0.01, double(0.08f)}, {32.0, 32.0}, {0.5, 0.5}};
    for (const auto &zoom : zooms)
        EXPECT_EQ(VexaScaleImage(zoom.asked, context.handle), zoom.used) << zoom.asked;

    context.SetClientSize(QSize(800, 400), false, false);
    // The height limits the fit: 400 / 300 turns 400 × 300 into 533 × 400, which fits the 800 ×
    // 400 client.
    EXPECT_DOUBLE_EQ(VexaAutoSizeImage(context.handle), 400.0 / 300.0);
    EXPECT_EQ(context.View().ViewSize(), QSize(800, 400)); // 533 x 400 fits without bars

    // A picture shown with scroll bars is fitted to the room they leave when they go.
    ASSERT_TRUE(VexaCreateImage(2000, 1000, 0xFF336699u, context.handle));
    ASSERT_TRUE(context.Bar(Qt::Horizontal).isVisible());
    // Measured without bars the 800 × 400 client takes min(800 / 2000, 400 / 1000) = 0.4, filling
    // it exactly, so the bars go and the offset is (0, 0).
    EXPECT_DOUBLE_EQ(VexaAutoSizeImage(context.handle), 0.4);
    EXPECT_FALSE(context.Bar(Qt::Horizontal).isVisible());
    EXPECT_FALSE(context.Bar(Qt::Vertical).isVisible());
    EXPECT_EQ(context.View().PictureOffset(), QPoint(0, 0));
}

TEST(ViewTest, PaintsThePictureAtItsOffsetUnderTheZoomOnTheBackground)
{
    ViewContext context;
    ASSERT_TRUE(VexaCreateImage(400, 400, 0xFFFF0000u, context.handle));
    VexaScaleImage(0.5, context.handle);
    context.SetClientSize(QSize(800, 600), false, false);
    // At zoom 0.5 the 200 × 200 picture is centred at ((800 − 200) / 2, (600 − 200) / 2) = (300,
    // 200).
    ASSERT_EQ(context.View().PictureOffset(), QPoint(300, 200));
    const QImage shot = context.Grab();
    EXPECT_EQ(shot.pixel(400, 300), 0xFFFF0000u);
    EXPECT_EQ(shot.pixel(300, 200), 0xFFFF0000u);
    // (300, 200) and (499, 399) are the first and last picture pixels; (299, 300) and (500, 300)
    // lie just outside.
    EXPECT_EQ(shot.pixel(499, 399), 0xFFFF0000u);
    EXPECT_EQ(shot.pixel(299, 300), 0xFFE5E5E5u);
    EXPECT_EQ(shot.pixel(500, 300), 0xFFE5E5E5u);
    EXPECT_EQ(shot.pixel(10, 10), 0xFFE5E5E5u);

    // In crop mode the selection is outlined with a blue dashed line.
    VexaBeginCrop(context.handle);
    VexaSetCrop(VexaRect{0.25, 0.25, 0.5, 0.5}, nullptr, context.handle);
    const QImage cropping = context.Grab();
    int blue = 0;
    // Picture x 100..300 is shown from x 350 to 450 at zoom 0.5, and row 250 is the selection's
    // top edge; a dashed line colours only part of those 100 pixels, hence between 20 and 90.
    for (int x = 350; x < 450; ++x)
        blue += cropping.pixel(x, 250) == 0xFF0000FFu;
    EXPECT_GT(blue, 20);
    EXPECT_LT(blue, 90);
}

struct CropDragCase {
    const char *name;
    QPoint from, to;
    QRect expected; // in picture pixels
};

TEST(ViewTest, CropHandlesDragWithinTheirLimitsAndThePicture)
{
    // A 400 x 400 picture at zoom 1, centred at (200, 100); the selection starts at picture
    // (100, 100, 200, 100), i.e. view (300, 200, 200, 100).
    const CropDragCase cases[] = {
        {"bottom handle up 150 leaves one pixel", {400, 299}, {400, 149}, {100, 100, 200, 1}},
        {"bottom handle down 150", {400, 299}, {400, 449}, {100, 100, 200, 250}},
        {"top handle past the bottom", {400, 201}, {400, 400}, {100, 199, 200, 1}},
        {"left handle outwards", {301, 250}, {250, 250}, {49, 100, 251, 100}},
        {"right handle past the picture", {499, 250}, {700, 250}, {100, 100, 300, 100}},
        {"inside moved past the right edge", {400, 250}, {800, 250}, {200, 100, 200, 100}},
        {"new from outside the picture", {100, 50}, {300, 250}, {0, 0, 100, 150}},
    };
    for (const CropDragCase &drag : cases) {
        SCOPED_TRACE(drag.name);
        ViewContext context;
        GreySquare(context);
        ASSERT_EQ(context.View().PictureOffset(), QPoint(200, 100));
        VexaBeginCrop(context.handle);
        VexaSetCrop(VexaRect{0.25, 0.25, 0.5, 0.25}, nullptr, context.handle);
        ASSERT_EQ(SelectionInPicture(context), QRect(100, 100, 200, 100));
        // Drops the notifications of setting up, so the crop values read below come from the drag
        // alone.
        context.Taken();
        context.Drag(drag.from, drag.to);
        EXPECT_EQ(SelectionInPicture(context), drag.expected);
        const std::vector<int64_t> crops = context.Values(VEXA_NOTIFY_CROP);
        ASSERT_FALSE(crops.empty());
        const QRect e = drag.expected;
        // The last crop notification carries the final selection, packed.
        EXPECT_EQ(crops.back(), Packed(e.x(), e.y(), e.width(), e.height()));
        EXPECT_EQ(context.OutputSize(), QSize(400, 400)); // dragging crops nothing yet
    }
}

TEST(ViewTest, CropDraggedCommittedWithEnterUndoneAndRedoneByKeys)
{
    ViewContext context;
    GreySquare(context);

    // An empty history: Ctrl+Z and Ctrl+R do nothing and tell nothing.
    context.Taken();
    // With nothing recorded yet, both undo and redo keys leave the log empty.
    context.Key(Qt::Key_Z, Qt::ControlModifier);
    context.Key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(context.Taken().empty());

    VexaBeginCrop(context.handle);
    context.Drag(QPoint(250, 150), QPoint(350, 300));
    context.Key(Qt::Key_Return);
    // Enter commits the crop, reported as kMin, and ends crop mode.
    EXPECT_EQ(context.Values(VEXA_NOTIFY_CROP).back(), kMin);
    EXPECT_EQ(context.View().Mode(), CVexaView::kModeNone);
    // View (250, 150) to (350, 300) is picture (50, 50) to (150, 200), a crop of 100 × 150.
    EXPECT_EQ(context.OutputSize(), QSize(100, 150));

    context.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(context.OutputSize(), QSize(400, 400));
    context.Key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(context.OutputSize(), QSize(100, 150));
}

TEST(ViewTest, DoubleClickCommitsAndEscapeClearsTheSelection)
{
    ViewContext context;
    GreySquare(context);
    VexaBeginCrop(context.handle);
    context.Drag(QPoint(250, 150), QPoint(350, 300));
    context.Taken();
    context.Key(Qt::Key_Escape);
    // Escape gives exactly one crop notification, kMax, and stays in crop mode with the selection
    // emptied.
    EXPECT_EQ(context.Values(VEXA_NOTIFY_CROP), std::vector<int64_t>{kMax});
    EXPECT_TRUE(context.View().CropSelection().isEmpty());
    EXPECT_EQ(context.View().Mode(), CVexaView::kModeCrop);
    context.Key(Qt::Key_Return); // nothing selected, nothing committed
    EXPECT_EQ(context.View().Mode(), CVexaView::kModeCrop);

    context.Drag(QPoint(250, 150), QPoint(350, 300));
    // A double click inside the selection commits it just as Enter does.
    context.DoubleClick(QPoint(300, 200));
    EXPECT_EQ(context.Values(VEXA_NOTIFY_CROP).back(), kMin);
    EXPECT_EQ(context.OutputSize(), QSize(100, 150));
}

TEST(ViewTest, SelectionStaysOnThePictureWhenItScrolls)
{
    ViewContext context;
    ASSERT_TRUE(VexaCreateImage(2000, 1000, 0xFF808080u, context.handle));
    context.SetClientSize(QSize(800, 600), true, true);
    VexaBeginCrop(context.handle);
    context.Drag(QPoint(100, 100), QPoint(300, 200));
    // A bar value of 5 scrolls 50 pixels; the selection keeps its picture pixels instead of its
    // place in the view.
    context.Bar(Qt::Horizontal).setValue(5);
    EXPECT_EQ(SelectionInPicture(context), QRect(100, 100, 200, 100));
    VexaEndCrop(1, context.handle);
    EXPECT_EQ(context.OutputSize(), QSize(200, 100));
    EXPECT_TRUE(VexaCanRestoreCrop(context.handle));
    VexaRect crop{};
    VexaSetCrop(VexaRect{0, 0, 1, 1}, &crop, context.handle);
    // The out-parameter gets 100 / 2000 = 0.05, the committed crop's left edge as a fraction of
    // the 2000-pixel width.
    EXPECT_DOUBLE_EQ(crop.x, 0.05);
}

} // namespace
