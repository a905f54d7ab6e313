// The effect browser in the editing view: its layout, picks with their notification, previews,
// remembered values, scrolling and committing.

#include "ViewFixtures.h"

namespace {

// The browser open on a grey picture in a client of the given size (the browser's vertical bar
// always shows).
void OpenBrowser(ViewContext &context, QSize client = QSize(500, 600))
{
    // The picture is made first, because the browser is opened on the document's picture and its
    // previews come from it.
    ASSERT_TRUE(VexaCreateImage(400, 300, 0xFF808080u, context.handle));
    VexaBeginEffect(context.handle);
    context.SetClientSize(client, false, true);
}

// The centre of the cell of the n-th effect (0 is "None") in a grid of `columns`, unscrolled.
QPoint CellCentre(int index, int columns)
{
    // Cells are 160 wide and 140 apart. For example, Brightness, index 3 in three columns, is at
    // (3 mod 3 x 160 + 80, 3 / 3 x 140 + 60) = (80, 200).
    return QPoint(index % columns * 160 + 80, index / columns * 140 + 60);
}

constexpr int kNone = 0, kGray = 1, kBrightness = 3, kContrast = 4;

// The value of the latest effect notification, or -1 when none has come.
int64_t LastPick(ViewContext &context)
{
    const std::vector<int64_t> picks = context.Values(VEXA_NOTIFY_EFFECT);
    return picks.empty() ? -1 : picks.back();
}

TEST(EffectBrowserTest, ColumnsAndGridHeightFollowTheViewAndTheBitmapIsReused)
{
    const struct {
        int width, columns, gridHeight;
    } layouts[] = {{500, 3, 840}, {100, 1, 2240}, {660, 4, 140 * 19 / 4}};
    for (const auto &layout : layouts) {
        SCOPED_TRACE(layout.width);
        ViewContext context;
        OpenBrowser(context, QSize(layout.width, 600));
        const CEffectBrowser &browser = context.View().Browser();
        EXPECT_EQ(browser.Columns(), layout.columns);
        EXPECT_EQ(browser.GridHeight(), layout.gridHeight);
        // The bitmap is as wide as the client and as tall as the larger of the 600-pixel client
        // and the grid.
        EXPECT_EQ(browser.Bitmap().size(), QSize(layout.width, std::max(600, layout.gridHeight)));
        QScrollBar &bar = context.Bar(Qt::Vertical);
        EXPECT_TRUE(bar.isVisible());
        // The bar always shows but is enabled only when the grid overflows the client. For 840 its
        // range then ends at 840 - 600 + 29 = 269, with a page step of 30.
        EXPECT_EQ(bar.isEnabled(), layout.gridHeight > 600);
        if (layout.gridHeight > 600) {
            EXPECT_EQ(RangeEnd(bar), layout.gridHeight - 600 + 29);
            EXPECT_EQ(bar.pageStep(), 30);
        }
        const uchar *pixels = browser.Bitmap().constBits();
        // Resizing the canvas to the window's present size must keep the same bitmap memory rather
        // than allocate a new one.
        VexaResizeImageCanvas(context.window->width(), context.window->height(), context.handle);
        EXPECT_EQ(browser.Bitmap().constBits(), pixels);
    }
}

TEST(EffectBrowserTest, PicksTellWhetherTheEffectHasParametersAndWhereItsRecordIs)
{
    ViewContext context;
    OpenBrowser(context);
    // Opening the browser already sends one pick, of value 0.
    EXPECT_EQ(context.Values(VEXA_NOTIFY_EFFECT), std::vector<int64_t>{0});

    context.Click(CellCentre(kBrightness, 3));
    const int64_t brightness = LastPick(context);
    // A pick of an effect with parameters reports a nonzero count. VexaPickedEffect turns the pick
    // value into the address of the view's current effect record.
    EXPECT_NE(VexaPickedEffectParameterCount(brightness), 0);
    const VexaEffectRecord *record = VexaPickedEffect(brightness);
    EXPECT_EQ(static_cast<const void *>(record), static_cast<const void *>(&context.View().CurrentEffect()));
    EXPECT_EQ(record->id, 2);
    EXPECT_EQ(record->values[0], 50); // the parameter's default

    context.Click(CellCentre(kGray, 3));
    const int64_t gray = LastPick(context);
    EXPECT_EQ(VexaPickedEffectParameterCount(gray), 0);
    // Gray has no parameters, yet its pick value carries bits above the low 32, so it differs from
    // the 0 of an empty pick. It points at the same record, which now holds id 0.
    EXPECT_NE(uint64_t(gray) >> 32, 0u);
    EXPECT_EQ(VexaPickedEffect(gray), record);
    EXPECT_EQ(record->id, 0);
    // The frame is the second cell of the first row, inset 4 at the sides: x 160 + 4 and width 160
    // - 8, with height 132 from the top.
    EXPECT_EQ(context.View().Browser().SelectionFrame(), QRectF(164, 0, 152, 132));

    context.Click(QPoint(490, 60)); // beside the grid
    // A click on no cell sends 0, sets the current effect to id -1 and clears the selection frame.
    EXPECT_EQ(LastPick(context), 0);
    EXPECT_EQ(context.View().CurrentEffect().id, -1);
    EXPECT_TRUE(context.View().Browser().SelectionFrame().isEmpty());

    context.Click(CellCentre(kNone, 3));
    // Picking None also gives a record, with id -1.
    EXPECT_EQ(VexaPickedEffect(LastPick(context))->id, -1);
}

TEST(EffectBrowserTest, APreviewChangesOnlyItsCellAndOnlyACommitChangesThePicture)
{
    ViewContext context;
    OpenBrowser(context);
    context.Click(CellCentre(kBrightness, 3));
    const QImage before = context.View().Browser().Bitmap().copy();
    const int32_t value = 80;
    // Previewing Brightness at 80 may redraw only Brightness's own cell, the first in the second
    // row at (0, 140). More than 152 x 100 pixels must change, so most of its thumbnail is
    // redrawn.
    VexaExcuteEffect(2, &value, 1, context.handle);
    const QImage after = context.View().Browser().Bitmap();
    const QRect cell(0, 140, 160, 140);
    int changed = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                ++changed;
                ASSERT_TRUE(cell.contains(x, y)) << x << "," << y;
            }
    EXPECT_GT(changed, 152 * 100);

    // Ending with 0 drops the preview: no filter is stored, no undo step is added, and nothing is
    // left to restore.
    VexaEndEffect(0, context.handle);
    EXPECT_EQ(context.View().Mode(), CVexaView::kModeNone);
    EXPECT_FALSE(VexaCanRestoreEffect(context.handle));
    EXPECT_FALSE(context.View().History().CanUndo());

    VexaBeginEffect(context.handle);
    context.Click(CellCentre(kBrightness, 3));
    VexaExcuteEffect(2, &value, 1, context.handle);
    // Ending with 1 commits the last previewed value, 80, as one filter that can be undone.
    VexaEndEffect(1, context.handle);
    EXPECT_TRUE(VexaCanRestoreEffect(context.handle));
    EXPECT_EQ(context.Document().Filters().Nodes().size(), 1u);
    EXPECT_EQ(context.Document().Filters().Nodes()[0].record.param1, 80);
    EXPECT_TRUE(context.View().History().CanUndo());
    EXPECT_FALSE(context.Bar(Qt::Vertical).isVisible()); // the picture's own bars are back
}

TEST(EffectBrowserTest, AnEffectRemembersTheLastValueTried)
{
    ViewContext context;
    OpenBrowser(context);
    context.Click(CellCentre(kBrightness, 3));
    const int32_t value = 80;
    // 80 is tried on Brightness before switching. Contrast still shows its own default of 50, and
    // returning to Brightness brings back the 80.
    VexaExcuteEffect(2, &value, 1, context.handle);
    context.Click(CellCentre(kContrast, 3));
    EXPECT_EQ(VexaPickedEffect(LastPick(context))->values[0], 50);
    context.Click(CellCentre(kBrightness, 3));
    const VexaEffectRecord *record = VexaPickedEffect(LastPick(context));
    EXPECT_EQ(record->id, 2);
    EXPECT_EQ(record->values[0], 80);
}

TEST(EffectBrowserTest, ScrollingMovesTheGridUnderPicksAndFrames)
{
    ViewContext context;
    OpenBrowser(context);
    context.Click(CellCentre(kGray, 3));
    // Scrolling down one row of 140 moves the grid and the selection frame up by 140.
    context.Bar(Qt::Vertical).setValue(140);
    EXPECT_EQ(context.View().Browser().ScrollOffset(), -140);
    EXPECT_EQ(context.View().Browser().SelectionFrame(), QRectF(164, -140, 152, 132));

    context.Click(QPoint(0, 0)); // the top-left corner now shows the second row
    EXPECT_EQ(VexaPickedEffect(LastPick(context))->id, 2); // Brightness
    // The new pick's frame sits at the top of the view, inset 4 at the left.
    EXPECT_EQ(context.View().Browser().SelectionFrame(), QRectF(4, 0, 152, 132));

    // After the 140 scroll, the pointer at (240, 200) lies over the middle cell of the third row.
    // That cell's frame shows at view y 280 - 140 = 140.
    context.Move(CellCentre(kGray, 3) + QPoint(0, 140), false);
    EXPECT_EQ(context.View().Browser().HoverFrame(), QRectF(164, 140, 152, 132)); // Embossment
    context.Move(QPoint(490, 300), false);
    // Beside the grid, no cell is hovered.
    EXPECT_TRUE(context.View().Browser().HoverFrame().isEmpty());
}

TEST(EffectBrowserTest, DoubleClickCommitsThePickedEffect)
{
    ViewContext context;
    OpenBrowser(context);
    // A double click picks and commits at once. The view leaves effect mode with a single filter
    // of id 0.
    context.DoubleClick(CellCentre(kGray, 3));
    EXPECT_EQ(LastPick(context), kMin);
    EXPECT_EQ(context.View().Mode(), CVexaView::kModeNone);
    ASSERT_EQ(context.Document().Filters().Nodes().size(), 1u);
    EXPECT_EQ(context.Document().Filters().Nodes()[0].record.id, 0);
    const QImage shot = context.Grab();
    const QRgb middle = shot.pixel(shot.width() / 2 - 8, shot.height() / 2);
    // Equal red, green and blue near the middle show the grey effect reached the drawn picture.
    EXPECT_EQ(qRed(middle), qGreen(middle));
    EXPECT_EQ(qGreen(middle), qBlue(middle));
}

} // namespace
