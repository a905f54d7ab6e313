// Text layers without a window: ids, placing on turned and mirrored pictures, hit tests, the
// text commands with undo and redo, alpha merging, the installed-font list.

#include "EditFixtures.h"

namespace {

// The most negative 64-bit value; the text-mode test expects it as the value of the text-selection
// notification once the selection has been emptied.
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Builds on DefaultFontInfo with the face set to DejaVu Sans, which the font-list test expects to
// be installed; alpha defaults to 255.
FontInfo Font(float size, int alpha = 255)
{
    FontInfo font = DefaultFontInfo();
    SetFaceName(font, u"DejaVu Sans");
    font.size = size;
    font.alpha = alpha;
    return font;
}

// Makes exactly the given ids selected; clearing first matters because selection flags stay on
// layers between calls. Find is dereferenced unchecked, so every id passed must belong to an
// existing layer.
void Select(EditContext &context, std::initializer_list<int> ids)
{
    context.Document().Texts().DeselectAll();
    for (int id : ids)
        context.Document().Texts().Find(id)->selected = true;
}

// Deleting id 1 does not free it: the next add gets 3. Replacing the picture drops every layer,
// yet the count goes on to 4.
TEST(TextLayerTest, IdsComeFromARunningCountThatSurvivesDeletesAndResets)
{
    EditContext context;
    VexaCreateImage(200, 100, 0xFFFFFFFFu, context.handle);
    EXPECT_EQ(context.AddText(u"one", QPointF(10, 10)), 1);
    EXPECT_EQ(context.AddText(u"two", QPointF(10, 40)), 2);
    VexaDeleteText(1, context.handle);
    EXPECT_EQ(context.AddText(u"three", QPointF(10, 70)), 3);
    EXPECT_EQ(context.TextIds(), (std::vector<int>{2, 3}));
    VexaCreateImage(200, 100, 0xFFFFFFFFu, context.handle);
    EXPECT_TRUE(context.TextIds().empty());
    EXPECT_EQ(context.AddText(u"four", QPointF(10, 10)), 4);
}

TEST(TextLayerTest, UndoAndRedoOfAddingAndDeletingKeepTheIds)
{
    EditContext context;
    VexaCreateImage(200, 100, 0xFFFFFFFFu, context.handle);
    // Snapshots are taken with copy() so that each one keeps the pixels of its own moment.
    const QImage blank = context.Shown().copy();
    context.AddText(u"one", QPointF(10, 10));
    const QImage written = context.Shown().copy();
    EXPECT_NE(written, blank);
    // Undoing the add removes the layer and restores the blank pixels; redo brings back the same
    // id 1 rather than drawing a new one.
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_TRUE(context.TextIds().empty());
    EXPECT_EQ(context.Shown(), blank);
    EXPECT_TRUE(VexaRedo(context.handle));
    EXPECT_EQ(context.TextIds(), std::vector<int>{1});

    context.AddText(u"two", QPointF(10, 50));
    Select(context, {1, 2});
    VexaDeleteSelText(context.handle); // one step for both
    EXPECT_TRUE(context.TextIds().empty());
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_EQ(context.TextIds(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(VexaRedo(context.handle));
    EXPECT_TRUE(context.TextIds().empty());
    // This undo brings both layers back, so the steps below start from ids 1 and 2.
    EXPECT_TRUE(VexaUndo(context.handle));

    // Deleting an id no layer has is still a step, and its undo restores nothing.
    VexaDeleteText(9, context.handle);
    // Had deleting id 9 not been recorded, this undo would have undone adding layer 2 and left
    // only {1}; both ids remaining proves the empty delete was its own step.
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_EQ(context.TextIds(), (std::vector<int>{1, 2}));
    // Nothing selected: nothing deleted, nothing recorded.
    context.Document().Texts().DeselectAll();
    // Clearing the log first lets an empty log show that deleting with no selection neither
    // changed the document nor recorded a step.
    context.notifications.clear();
    VexaDeleteSelText(context.handle);
    EXPECT_TRUE(context.notifications.empty());
}

// The bounding box of the pixels of an image that differ from its top-left pixel.
QRect InkBox(const QImage &image)
{
    // A default QRect is null, and uniting a null rect with another yields the other, so the first
    // differing pixel seeds the box; a picture of one colour gives a null box.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The caption "L" written upright has its ink mostly at the left and at the bottom.
bool ReadsUpright(const QImage &shown, const QRect &area)
{
    // InkBox measures the cropped copy, so its box is moved back by the area's top-left into
    // coordinates of the whole picture.
    const QRect ink = InkBox(shown.copy(area)).translated(area.topLeft());
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int y = ink.top(); y <= ink.bottom(); ++y)
        for (int x = ink.left(); x <= ink.right(); ++x) {
            // The background colour is taken from pixel (0, 0) of the whole shown picture, which
            // the caption must not cover.
            if (shown.pixel(x, y) == shown.pixel(0, 0))
                continue;
            (x < ink.center().x() ? left : right) += 1;
            (y < ink.center().y() ? top : bottom) += 1;
        }
    // Needs 30% more ink left than right and bottom than top, kept in integers: left 130 against
    // right 100 gives 1300 > 1300, false; 131 passes. A turned or mirrored L fails one of the two
    // tests.
    return left * 10 > right * 13 && bottom * 10 > top * 13;
}

TEST(TextLayerTest, CaptionsPlacedOnTurnedOrMirroredPicturesReadUpright)
{
    // Each case gives the picture's rotation and flip flags and the rotation the new layer is
    // expected to take; the layer is expected to carry the picture's flip flags unchanged.
    const struct {
        int rotation, flips, layerRotation;
    } cases[] = {
        {0, 0, 0}, {1, 0, 3}, {2, 0, 2}, {3, 0, 1}, {1, 1, 1}, {3, 2, 3}, {1, 3, 3}, {2, 1, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "rotation " << c.rotation << " flips " << c.flips);
        EditContext context;
        VexaCreateImage(300, 200, 0xFFFFFFFFu, context.handle);
        // Cropping 10% off each side moves the shown origin to source (30, 20), so placing has to
        // go through the crop as well as the turn and flips.
        VexaSetCrop(VexaRect{0.1, 0.1, 0.8, 0.8}, nullptr, context.handle);
        context.Document().SetRotation(c.rotation);
        context.Document().SetFlip(c.flips, false);
        const int id = context.AddText(u"L", QPointF(30, 40), Font(40));
        const CTextLayer &layer = *context.Document().Texts().Find(id);
        EXPECT_EQ(layer.rotation, c.layerRotation);
        EXPECT_EQ(layer.flipFlags, c.flips);
        float width = 0, height = 0;
        ASSERT_TRUE(MeasureCaption(u"L", layer.font, &width, &height));
        const QImage shown = context.Shown();
        // The checked area starts 2 pixels before the placing point and is 4 pixels larger than
        // the measured caption, leaving room for the rounding of its corners.
        EXPECT_TRUE(ReadsUpright(shown, QRect(28, 38, int(width) + 4, int(height) + 4)));
        // The caption is where it was placed (within the rounding of its corners).
        const QRect ink = InkBox(shown);
        EXPECT_GE(ink.left(), 28);
        EXPECT_GE(ink.top(), 38);
        EXPECT_LE(ink.right(), 30 + width + 2);
        EXPECT_LE(ink.bottom(), 40 + height + 2);
    }
}

TEST(TextLayerTest, HitTestMapsShownPointsToSourcePixels)
{
    EditContext context;
    VexaCreateImage(400, 300, 0xFFFFFFFFu, context.handle);
    VexaSetCrop(VexaRect{0.25, 0.25, 0.5, 0.5}, nullptr, context.handle); // origin (100, 75)
    const int id = context.AddText(u"Hit", QPointF(20, 30), Font(20));
    const CTextLayer &layer = *context.Document().Texts().Find(id);
    // Layer positions are kept in source pixels: shown (20, 30) plus the crop origin (100, 75)
    // gives (120, 105).
    EXPECT_DOUBLE_EQ(layer.x, 120);
    EXPECT_DOUBLE_EQ(layer.y, 105);
    CImageDocument &document = context.Document();
    // Both edges of the layer's box count as hits, while half a pixel to the left of it does not.
    EXPECT_EQ(document.HitTest(QPointF(20, 30)), id); // edges included
    EXPECT_EQ(document.HitTest(QPointF(20 + layer.width, 30 + layer.height)), id);
    EXPECT_EQ(document.HitTest(QPointF(19.5, 30)), -1);
    // Turned a quarter counter-clockwise, the shown picture is 150 x 200.
    document.SetRotation(1);
    const QPointF shownCorner(105 - 75, 200 - (120 - 100)); // (y, W' - x) of the corner
    // The corner's offset from the crop origin is (20, 30), so it is shown at (30, 200 − 20) =
    // (30, 180); the layer lies to the right of it and above, so (31, 179) hits and (29, 179)
    // misses.
    EXPECT_EQ(document.HitTest(shownCorner + QPointF(1, -1)), id);
    EXPECT_EQ(document.HitTest(shownCorner + QPointF(-1, -1)), -1);
}

TEST(TextLayerTest, FontChangesAndMovesAreUndoable)
{
    EditContext context;
    VexaCreateImage(300, 200, 0xFFFFFFFFu, context.handle);
    const int id = context.AddText(u"Style", QPointF(10, 10), Font(12));
    CTextLayer *layer = context.Document().Texts().Find(id);
    const float narrow = layer->width;
    Select(context, {id});
    FontInfo big = Font(24);
    big.style = VEXA_FONT_BOLD;
    // With layer id selected, the new font becomes both the view's current style and the font of
    // that layer.
    VexaSetFont(big, 1, context.handle);
    EXPECT_EQ(context.View().CurrentFont().size, 24.0f);
    layer = context.Document().Texts().Find(id);
    EXPECT_EQ(layer->font.size, 24.0f);
    context.Shown(); // composed, so rendered again
    // The width of the layer found afterwards is only checked after composing has measured it
    // again at 24.
    EXPECT_GT(layer->width, narrow);
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_EQ(context.Document().Texts().Find(id)->font.size, 12.0f);
    // Undo restores the measured width along with the size, not just the font.
    EXPECT_EQ(context.Document().Texts().Find(id)->width, narrow);

    // The command is run by the test and pushed afterwards; Execute gets the ids, their starting
    // points and an offset, so (10, 10) + (5, −3) = (15, 7).
    auto move = std::make_unique<CMoveTextCommand>(context.Document());
    move->Execute({id}, {QPointF(10, 10)}, QPointF(5, -3));
    context.View().Push(std::move(move));
    EXPECT_EQ(context.Document().Texts().Find(id)->x, 15);
    EXPECT_EQ(context.Document().Texts().Find(id)->y, 7);
    // Undo returns the layer to the starting point given to Execute.
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_EQ(context.Document().Texts().Find(id)->x, 10);
    EXPECT_TRUE(VexaRedo(context.handle));
    EXPECT_EQ(context.Document().Texts().Find(id)->y, 7);

    // Without a selection only the current style changes.
    context.Document().Texts().DeselectAll();
    context.notifications.clear();
    VexaSetFont(Font(30), 1, context.handle);
    EXPECT_TRUE(context.notifications.empty());
    EXPECT_EQ(context.View().CurrentFont().size, 30.0f);
}

TEST(TextLayerTest, ARunOfAlphaChangesIsOneStep)
{
    EditContext context;
    VexaCreateImage(300, 200, 0xFFFFFFFFu, context.handle);
    const int first = context.AddText(u"First", QPointF(10, 10), Font(16));
    const int second = context.AddText(u"Second", QPointF(10, 80), Font(16, 200));
    Select(context, {first});
    context.notifications.clear();
    // Ten changes lower alpha from 250 to 160 on the same selection, each passing 8; only the last
    // value stays on the layer.
    for (int alpha = 250; alpha >= 160; alpha -= 10)
        VexaSetFont(Font(16, alpha), 8, context.handle);
    EXPECT_EQ(context.Document().Texts().Find(first)->font.alpha, 160);
    EXPECT_EQ(context.notifications.size(), 2u); // the first change only
    // A run on another selection is a step of its own.
    Select(context, {second});
    VexaSetFont(Font(16, 100), 8, context.handle);
    VexaSetFont(Font(16, 90), 8, context.handle);
    EXPECT_EQ(context.Document().Texts().Find(second)->font.alpha, 90);
    EXPECT_EQ(context.Document().Texts().Find(first)->font.alpha, 160);
    // The run 100 then 90 on the second layer is undone in one step back to 200; the next undo
    // takes the whole earlier run on the first layer back to 255.
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_EQ(context.Document().Texts().Find(second)->font.alpha, 200);
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_EQ(context.Document().Texts().Find(first)->font.alpha, 255);
    // After an undo the next change is a new step, and the undone one stays redoable no more.
    Select(context, {first});
    VexaSetFont(Font(16, 50), 8, context.handle);
    // A change made after an undo drops what was undone, so there is nothing left to redo; undoing
    // the new step gives 255 again.
    EXPECT_FALSE(VexaRedo(context.handle));
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_EQ(context.Document().Texts().Find(first)->font.alpha, 255);
}

TEST(TextLayerTest, TextModeArmsPlacingAndClearsTheSelection)
{
    EditContext context;
    VexaCreateImage(300, 200, 0xFFFFFFFFu, context.handle);
    // Before text mode has begun, asking for a new caption fails.
    EXPECT_FALSE(VexaNewText(context.handle));
    const int id = context.AddText(u"Text", QPointF(10, 10));
    Select(context, {id});
    ASSERT_TRUE(VexaBeginText(Font(20), context.handle));
    EXPECT_EQ(context.View().Mode(), CVexaView::kModeText);
    context.notifications.clear();
    EXPECT_TRUE(VexaNewText(context.handle));
    // Arming placement empties the selection, announced by the text-selection notification with
    // kMin as its only notification.
    EXPECT_EQ(context.notifications, (std::vector<Notification>{{VEXA_NOTIFY_TEXT_SEL, kMin}}));
    EXPECT_TRUE(context.Document().Texts().SelectedIds().empty());
    // No entry box without a window: ending the entry adds nothing.
    EXPECT_TRUE(VexaEndNewText(0, context.handle));
    EXPECT_TRUE(VexaEndText(context.handle));
    EXPECT_EQ(context.View().Mode(), CVexaView::kModeNone);
    EXPECT_EQ(context.TextIds(), std::vector<int>{id});
}

TEST(TextLayerTest, InstalledFontsAreListedOnFirstRequest)
{
    char16_t buffer[32];
    // Asking for a name before any count has been requested returns null.
    EXPECT_EQ(VexaGetFontName(0, buffer), nullptr); // not listed yet
    const int count = VexaGetFontCount();
    ASSERT_GT(count, 0);
    // A second count gives the same number, since the list is made only on the first request.
    EXPECT_EQ(VexaGetFontCount(), count);
    std::vector<std::u16string> names;
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(VexaGetFontName(i, buffer), buffer);
        names.emplace_back(buffer);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), u"DejaVu Sans"), names.end());
    // Indexes past the end or negative return null instead of filling the buffer.
    EXPECT_EQ(VexaGetFontName(count, buffer), nullptr);
    EXPECT_EQ(VexaGetFontName(-1, buffer), nullptr);
}

} // namespace
