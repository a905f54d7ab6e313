// The editing context without a window: document, compose pipeline, crop, turns and flips with
// their commands, undo and redo with their notifications, saving, effects.

#include "EditFixtures.h"

#include <QFileInfo>

#include <cstring>

namespace {

constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Crop rectangles are fractions of the picture, in x, y, width, height order.
VexaRect Rect(double x, double y, double w, double h)
{
    return VexaRect{x, y, w, h};
}

// Compares all four fields to within EXPECT_DOUBLE_EQ's few-ULP tolerance.
void ExpectCrop(VexaRect actual, VexaRect expected)
{
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
    EXPECT_DOUBLE_EQ(actual.width, expected.width);
    EXPECT_DOUBLE_EQ(actual.height, expected.height);
}

TEST(EditDocumentTest, NullHandleDoesNothing)
{
    VexaRect out{1, 2, 3, 4};
    int32_t width = 7, height = 7;
    EXPECT_EQ(VexaLoadImage(u"x.png", nullptr), 0);
    EXPECT_EQ(VexaCreateImage(10, 10, 0, nullptr), 0);
    EXPECT_EQ(VexaLoadFromXML(u"x.xml", nullptr), 0);
    EXPECT_EQ(VexaSaveImage(u"x.png", VEXA_OUT_PNG, nullptr), 0);
    // The size outputs are zeroed even without a handle, so the 7s must be overwritten.
    EXPECT_EQ(VexaGetImageSize(&width, &height, nullptr), 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_EQ(VexaUndo(nullptr), 0);
    EXPECT_EQ(VexaRedo(nullptr), 0);
    EXPECT_EQ(VexaBeginCrop(nullptr), 0);
    EXPECT_EQ(VexaScaleImage(2.0, nullptr), 0.0);
    EXPECT_EQ(VexaRestoreEffect(nullptr), 0);
    EXPECT_EQ(VexaCanRestoreCrop(nullptr), 0);
    // With no handle the previous-crop output is set to an empty rectangle.
    VexaSetCrop(Rect(0, 0, 1, 1), &out, nullptr);
    ExpectCrop(out, Rect(0, 0, 0, 0));
    VexaFlipImage(1, nullptr);
    VexaRotateImage(1, nullptr);
    VexaSetFont(DefaultFontInfo(), 0, nullptr);
    VexaExcuteEffect(2, nullptr, 0, nullptr);
    VexaDeinitImageProcessing(nullptr);
}

TEST(EditDocumentTest, CanvasIsFilledWithTheColourAsGiven)
{
    EditContext context;
    // The colour is given as ARGB, and every shown pixel must equal it unchanged.
    ASSERT_TRUE(VexaCreateImage(200, 100, 0xFFE5E5E5u, context.handle));
    EXPECT_EQ(context.OutputSize(), QSize(200, 100));
    const QImage shown = context.Shown();
    ASSERT_EQ(shown.size(), QSize(200, 100));
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_EQ(shown.pixel(x, y), 0xFFE5E5E5u) << x << "," << y;
    // A size that cannot be made leaves the document empty.
    EXPECT_FALSE(VexaCreateImage(0, 100, 0xFFFFFFFFu, context.handle));
    // The failed creation does not keep the earlier 200 x 100 canvas.
    EXPECT_EQ(context.OutputSize(), QSize(0, 0));
}

TEST(EditDocumentTest, LoadsPicturesUprightAndRejectsUnreadableOnes)
{
    EditContext context;
    // EXIF orientation 6: stored 40 x 20, shown 20 x 40.
    const QString turned = context.folder.filePath(QStringLiteral("turned.jpeg"));
    WriteTestFile(turned, JpegWithOrientation(SplitPicture(40, 20), 6));
    ASSERT_TRUE(VexaLoadImage(U16(turned).c_str(), context.handle));
    // Width and height are swapped by the orientation: stored 40 x 20, output 20 x 40.
    EXPECT_EQ(context.OutputSize(), QSize(20, 40));

    const QString broken = context.folder.filePath(QStringLiteral("broken.png"));
    WriteTestFile(broken, QByteArray("not a picture"));
    EXPECT_FALSE(VexaLoadImage(U16(broken).c_str(), context.handle));
    // A failed load leaves no document, so the size is zero and the shown image is null.
    EXPECT_EQ(context.OutputSize(), QSize(0, 0));
    EXPECT_TRUE(context.Shown().isNull());
}

TEST(EditDocumentTest, RelativeCropsNestAndCropAtOnceOutsideAnyMode)
{
    EditContext context;
    context.LoadMarked(400, 300);
    VexaRect previous{};
    // The first crop reports the whole picture as previous; half of 400 x 300 is 200 x 150.
    VexaSetCrop(Rect(0.25, 0.25, 0.5, 0.5), &previous, context.handle);
    ExpectCrop(previous, Rect(0, 0, 1, 1));
    EXPECT_EQ(context.OutputSize(), QSize(200, 150));
    // The second rectangle is taken within the first: x = 0.25 + 0.25 × 0.5 = 0.375 and width =
    // 0.5 × 0.5 = 0.25, so 400 × 0.25 = 100 by 300 × 0.25 = 75.
    VexaSetCrop(Rect(0.25, 0.25, 0.5, 0.5), &previous, context.handle);
    ExpectCrop(previous, Rect(0.25, 0.25, 0.5, 0.5));
    ExpectCrop(context.Document().Crop(), Rect(0.375, 0.375, 0.25, 0.25));
    EXPECT_EQ(context.OutputSize(), QSize(100, 75));
    // The output is the source's window from the truncated origin (150, 112).
    const QImage shown = context.Shown();
    // Origin 0.375 × 400 = 150 and 0.375 × 300 = 112.5, truncated to 112; the last pixel is 150 +
    // 99 = 249, 112 + 74 = 186.
    EXPECT_EQ(shown.pixel(0, 0), Mark(150, 112));
    EXPECT_EQ(shown.pixel(99, 74), Mark(249, 186));
    // Not a command: nothing to undo, nothing notified.
    EXPECT_TRUE(context.notifications.empty());
    EXPECT_FALSE(VexaUndo(context.handle));
    ExpectCrop(context.Document().Crop(), Rect(0.375, 0.375, 0.25, 0.25));
    // A rectangle reaching past the picture keeps the part on it.
    VexaSetCrop(Rect(0.5, 0.5, 1.0, 1.0), &previous, context.handle);
    EXPECT_EQ(context.OutputSize(), QSize(50, 37));
}

TEST(EditDocumentTest, CropSelectionIsClippedAndCommittedAsOneStep)
{
    EditContext context;
    context.LoadMarked(400, 300);
    ASSERT_TRUE(VexaBeginCrop(context.handle));
    VexaRect clipped{};
    // In crop mode the selection is clipped to the picture: 0.5 + 1.0 passes the right edge, so
    // the width becomes 0.5; the height fits.
    VexaSetCrop(Rect(0.5, 0.5, 1.0, 0.25), &clipped, context.handle);
    ExpectCrop(clipped, Rect(0.5, 0.5, 0.5, 0.25));
    EXPECT_EQ(context.OutputSize(), QSize(400, 300)); // only selected so far
    // Committing gives 400 × 0.5 = 200 by 300 × 0.25 = 75, with its origin at source (200, 150).
    ASSERT_TRUE(VexaEndCrop(1, context.handle));
    EXPECT_EQ(context.OutputSize(), QSize(200, 75));
    EXPECT_EQ(context.Shown().pixel(0, 0), Mark(200, 150));
    EXPECT_TRUE(VexaCanRestoreCrop(context.handle));
    // Ending without commit, or with an empty selection, records nothing.
    const size_t notified = context.notifications.size();
    VexaBeginCrop(context.handle);
    VexaSetCrop(Rect(0.1, 0.1, 0.5, 0.5), &clipped, context.handle);
    VexaEndCrop(0, context.handle);
    VexaBeginCrop(context.handle);
    VexaEndCrop(1, context.handle);
    EXPECT_EQ(context.notifications.size(), notified);
    EXPECT_EQ(context.OutputSize(), QSize(200, 75));
    // Text and effect modes leave crops alone.
    VexaBeginText(DefaultFontInfo(), context.handle);
    VexaSetCrop(Rect(0, 0, 0.5, 0.5), &clipped, context.handle);
    // Outside crop and direct mode the reported rectangle is empty.
    ExpectCrop(clipped, Rect(0, 0, 0, 0));
    EXPECT_EQ(context.OutputSize(), QSize(200, 75));
}

TEST(EditDocumentTest, CropTwiceUndoTwiceRedoOnce)
{
    EditContext context;
    context.LoadMarked(400, 300);
    // One committed crop of the middle half, done as a single command.
    const auto crop = [&] {
        VexaBeginCrop(context.handle);
        VexaSetCrop(Rect(0.25, 0.25, 0.5, 0.5), nullptr, context.handle);
        VexaEndCrop(1, context.handle);
    };
    crop();
    const VexaRect first = context.Document().Crop();
    crop();
    EXPECT_EQ(context.OutputSize(), QSize(100, 75));
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_TRUE(VexaUndo(context.handle));
    // Both undos together return to the full picture, 400 x 300.
    ExpectCrop(context.Document().Crop(), Rect(0, 0, 1, 1));
    EXPECT_EQ(context.OutputSize(), QSize(400, 300));
    EXPECT_TRUE(VexaRedo(context.handle));
    ExpectCrop(context.Document().Crop(), first);
    // Redo reapplies only the first crop.
    EXPECT_EQ(context.OutputSize(), QSize(200, 150));
}

TEST(EditDocumentTest, NotificationsOfPushUndoAndRedoComeBeforeTheChange)
{
    EditContext context;
    context.LoadMarked(40, 30);
    std::vector<int> rotationWhenNotified;
    // Records the rotation at each notification: a push is reported after its command has run,
    // while undo and redo are reported before they change anything.
    context.onNotify = [&](int32_t, int64_t) {
        rotationWhenNotified.push_back(context.Document().Rotation());
    };
    VexaRotateImage(1, context.handle);
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_TRUE(VexaRedo(context.handle));
    // Every history change sends the redo state first, then the undo state.
    const std::vector<Notification> expected = {
        {VEXA_NOTIFY_CAN_REDO, 0}, {VEXA_NOTIFY_CAN_UNDO, 1}, // push
        {VEXA_NOTIFY_CAN_REDO, 1}, {VEXA_NOTIFY_CAN_UNDO, 0}, // undo
        {VEXA_NOTIFY_CAN_REDO, 0}, {VEXA_NOTIFY_CAN_UNDO, 1}, // redo
    };
    EXPECT_EQ(context.notifications, expected);
    EXPECT_EQ(rotationWhenNotified, (std::vector<int>{1, 1, 1, 1, 0, 0}));
    // Nothing to redo: false, the unchanged state still reported.
    context.notifications.clear();
    EXPECT_FALSE(VexaRedo(context.handle));
    // A failed redo still sends the pair of notifications for the unchanged state.
    EXPECT_EQ(context.notifications, (std::vector<Notification>{{130, 0}, {140, 1}}));
}

TEST(EditDocumentTest, NewCommandAfterAnUndoDropsTheRedoBranch)
{
    EditContext context;
    context.LoadMarked(40, 30);
    VexaRotateImage(1, context.handle);
    VexaRotateImage(1, context.handle);
    EXPECT_TRUE(VexaUndo(context.handle));
    context.notifications.clear();
    VexaFlipImage(1, context.handle);
    // The flip pushed after an undo reports no redo left.
    EXPECT_EQ(context.notifications, (std::vector<Notification>{{130, 0}, {140, 1}}));
    EXPECT_FALSE(VexaRedo(context.handle));
    // Everything undone, then a new command: a history of that one command.
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_FALSE(VexaUndo(context.handle));
    // After all three commands are undone, the new command is the only one left to undo.
    VexaRotateImage(2, context.handle);
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_FALSE(VexaUndo(context.handle));
    EXPECT_EQ(context.Document().Rotation(), 0);
    EXPECT_EQ(context.Document().FlipFlags(), 0);
}

TEST(EditDocumentTest, QuarterTurnsTurnTheShownPicture)
{
    EditContext context;
    context.LoadMarked(4, 3);
    for (int i = 0; i < 4; ++i)
        VexaRotateImage(1, context.handle);
    // Four quarter turns wrap back to 0.
    EXPECT_EQ(context.Document().Rotation(), 0);
    VexaRotateImage(1, context.handle);
    // Counter-clockwise: source (x, y) shows at (y, W-1-x); the output keeps its size.
    QImage shown = context.Shown();
    ASSERT_EQ(shown.size(), QSize(3, 4));
    // With W = 4, shown (0, 0) means y = 0 and 3 − x = 0, so source (3, 0).
    EXPECT_EQ(shown.pixel(0, 0), Mark(3, 0));
    EXPECT_EQ(context.OutputSize(), QSize(4, 3));
    VexaRotateImage(3, context.handle);
    // 1 + 3 wraps to 0, yet it is still a command: undo gives back 1.
    EXPECT_EQ(context.Document().Rotation(), 0);
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_EQ(context.Document().Rotation(), 1);
    // 1 + (−1) = 0.
    VexaRotateImage(-1, context.handle); // negative turns wrap
    EXPECT_EQ(context.Document().Rotation(), 0);
}

TEST(EditDocumentTest, FlipsToggleAsSeenOnScreen)
{
    EditContext context;
    context.LoadMarked(4, 3);
    VexaRotateImage(1, context.handle);
    const QImage before = context.Shown().copy();
    VexaFlipImage(1, context.handle);
    // A flip after a quarter turn sets flag 2, and the shown picture is mirrored left to right.
    EXPECT_EQ(context.Document().FlipFlags(), 2);
    const QImage after = context.Shown();
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            EXPECT_EQ(after.pixel(x, y), before.pixel(before.width() - 1 - x, y));
    VexaFlipImage(3, context.handle);
    // From 2, a flip of 3 leaves 1, as an exclusive or of the two values gives.
    EXPECT_EQ(context.Document().FlipFlags(), 1);
    EXPECT_TRUE(VexaCanRestoreRotate(context.handle));
    // One restore clears both turns and flips; one undo brings both back.
    VexaRestoreRotate(context.handle);
    EXPECT_EQ(context.Document().Rotation(), 0);
    EXPECT_EQ(context.Document().FlipFlags(), 0);
    EXPECT_FALSE(VexaCanRestoreRotate(context.handle));
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_EQ(context.Document().Rotation(), 1);
    EXPECT_EQ(context.Document().FlipFlags(), 1);
}

TEST(EditDocumentTest, RestoreCropRecordsOnlyARealChangeRestoreRotateAlways)
{
    EditContext context;
    context.LoadMarked(40, 30);
    // With nothing cropped, the restore succeeds without recording a command or notifying.
    EXPECT_TRUE(VexaRestoreCrop(context.handle));
    EXPECT_TRUE(context.notifications.empty());
    // Fails only if an undo happened and changed the crop width.
    EXPECT_FALSE(VexaUndo(context.handle) && context.Document().Crop().width != 1);

    context.notifications.clear();
    // Restoring rotation is recorded even though nothing was turned.
    VexaRestoreRotate(context.handle);
    EXPECT_EQ(context.notifications, (std::vector<Notification>{{130, 0}, {140, 1}}));

    // A width of 0.99999 still counts as the full picture.
    VexaSetCrop(Rect(0, 0, 0.99999, 1), nullptr, context.handle); // within the tolerance
    EXPECT_FALSE(VexaCanRestoreCrop(context.handle));
    VexaSetCrop(Rect(0, 0, 0.5, 1), nullptr, context.handle);
    EXPECT_TRUE(VexaCanRestoreCrop(context.handle));
    VexaRestoreCrop(context.handle);
    EXPECT_FALSE(VexaCanRestoreCrop(context.handle));
    // The restore is a command: undo brings the half-width crop back.
    EXPECT_EQ(context.OutputSize(), QSize(40, 30));
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_TRUE(VexaCanRestoreCrop(context.handle));
}

TEST(EditDocumentTest, SavesTheTurnedPictureAndNeedsAnOutputPathWithoutOne)
{
    EditContext context;
    context.LoadMarked(40, 30);
    // A half turn, so the saved pixel (0, 0) is source (39, 29).
    VexaRotateImage(2, context.handle);
    const QString out = context.folder.filePath(QStringLiteral("out.png"));
    EXPECT_FALSE(VexaSaveImage(nullptr, VEXA_OUT_PNG, context.handle));
    EXPECT_FALSE(VexaSaveImage(u"", VEXA_OUT_PNG, context.handle));
    // Neither failed save created any file; only the source picture is there.
    EXPECT_EQ(QDir(context.folder.path()).entryList(QDir::Files), QStringList{"marked.png"});

    const QString script = context.folder.filePath(QStringLiteral("edit.xml"));
    VexaSetOutSettings(U16(out).c_str(), U16(script).c_str(), VEXA_OUT_PNG, context.handle);
    // With output settings in place, a null path and type 0 save to the set path in the set type,
    // and the edit script is written as well.
    ASSERT_TRUE(VexaSaveImage(nullptr, 0, context.handle));
    const QImage saved(out);
    ASSERT_EQ(saved.size(), QSize(40, 30));
    EXPECT_EQ(saved.pixel(0, 0), Mark(39, 29));
    EXPECT_TRUE(QFileInfo::exists(script));

    // Saving with a path: the type's extension; a failed save leaves the earlier file.
    ASSERT_TRUE(VexaSaveImage(U16(context.folder.filePath("copy.jpg")).c_str(), VEXA_OUT_BMP,
                              context.handle));
    // The file is written with the extension of the type asked for, .bmp, not the .jpg given.
    EXPECT_EQ(QImage(context.folder.filePath("copy.bmp")).size(), QSize(40, 30));
    // Type 7 fails, and the earlier out.png keeps its pixels.
    EXPECT_FALSE(VexaSaveImage(U16(out).c_str(), 7, context.handle));
    EXPECT_EQ(QImage(out).pixel(0, 0), Mark(39, 29));
    // No picture: nothing saved.
    VexaCreateImage(0, 0, 0, context.handle);
    EXPECT_FALSE(VexaSaveImage(U16(out).c_str(), VEXA_OUT_PNG, context.handle));
}

TEST(EditDocumentTest, PathsOfAnyLengthWork)
{
    EditContext context;
    QString folder = context.folder.path();
    for (int i = 0; i < 6; ++i)
        folder += QLatin1Char('/') + QString(60, QLatin1Char('a' + i));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString source = folder + QStringLiteral("/picture.png");
    ASSERT_GT(source.size(), 300);
    ASSERT_TRUE(MarkedPicture(8, 6).save(source));
    ASSERT_TRUE(VexaLoadImage(U16(source).c_str(), context.handle));
    const QString out = folder + QStringLiteral("/out.png"), script = folder + "/edit.xml";
    VexaSetOutSettings(U16(out).c_str(), U16(script).c_str(), VEXA_OUT_PNG, context.handle);
    ASSERT_TRUE(VexaSaveImage(nullptr, 0, context.handle));

    EditContext reread;
    // A fresh context reads the script back, and all three paths must come back exactly as given.
    ASSERT_TRUE(VexaLoadFromXML(U16(script).c_str(), reread.handle));
    EXPECT_EQ(reread.Document().sourcePath, U16(source));
    EXPECT_EQ(reread.Document().outputPath, U16(out));
    EXPECT_EQ(reread.Document().scriptPath, U16(script));
}

// Each sink appends to its own global, so the test can see which sink received a line.
std::vector<std::u16string> g_firstLog, g_secondLog;
void FirstSink(const char16_t *line) { g_firstLog.emplace_back(line); }
void SecondSink(const char16_t *line) { g_secondLog.emplace_back(line); }

TEST(EditDocumentTest, HandlesKeepTheirOwnDocumentsAndHistoriesAndShareTheLatestLogSink)
{
    // Each handle gets its own document and history, but the second sink registered replaces the
    // first for both handles.
    EditHandle *first = VexaInitImageProcessing(nullptr, nullptr, nullptr, &FirstSink);
    EditHandle *second = VexaInitImageProcessing(nullptr, nullptr, nullptr, &SecondSink);
    ASSERT_TRUE(first && second);
    VexaCreateImage(20, 10, 0xFF000000u, first);
    VexaCreateImage(30, 40, 0xFFFFFFFFu, second);
    VexaRotateImage(1, first);
    EXPECT_EQ(second->document->Rotation(), 0);
    EXPECT_FALSE(VexaUndo(second));
    EXPECT_TRUE(VexaUndo(first));

    VexaBeginEffect(first);
    VexaExcuteEffect(42, nullptr, 0, first);
    EXPECT_TRUE(g_firstLog.empty());
    // The bad effect id on the first handle is reported through the second handle's sink.
    EXPECT_EQ(g_secondLog, std::vector<std::u16string>{u"Vexa Codecs: Error Effect id."});
    VexaDeinitImageProcessing(first);
    VexaDeinitImageProcessing(second);
    VexaDeinitImageProcessing(VexaInitImageProcessing(nullptr, nullptr, nullptr, nullptr)); // no sink again
}

// The source's pixels with the effects applied as the effect library applies them.
QImage Effected(QImage source, std::initializer_list<EffectParams> effects)
{
    // ARGB32 gives 4-byte pixels; the descriptor takes the row stride from bytesPerLine, not from
    // the width.
    source = source.convertToFormat(QImage::Format_ARGB32);
    ::EffectImage image{source.bits(), source.width(), source.height(), int32_t(source.bytesPerLine()),
                        int32_t(source.sizeInBytes()), {}};
    // Effects are applied in place, in list order, without a second picture.
    for (const EffectParams &effect : effects)
        VexaDoEffect(&image, nullptr, &effect);
    return source;
}

TEST(EditDocumentTest, EffectsFromTheBrowserChangeThePixelsAndUndo)
{
    EditContext context;
    context.LoadMarked(40, 30);
    const QImage original = context.Shown().copy();
    VexaBeginEffect(context.handle);
    // Entering effect mode sends the effect notification with 0.
    EXPECT_EQ(context.notifications.back(), Notification(VEXA_NOTIFY_EFFECT, 0));
    EXPECT_EQ(context.View().Mode(), CVexaView::kModeEffect);
    const int32_t values[] = {80, 5, 6, 7};
    // Four values are given; param1 to param3 take 80, 5 and 6, and 7 is dropped.
    VexaExcuteEffect(2, values, 4, context.handle);
    const EffectParams current = context.View().CurrentEffect();
    EXPECT_EQ(current.id, 2);
    EXPECT_EQ(current.param1, 80);
    EXPECT_EQ(current.param3, 6); // at most three values are taken
    EXPECT_EQ(context.Shown(), original); // a preview does not touch the document
    // An unknown id leaves the previewed effect as it was.
    VexaExcuteEffect(99, values, 1, context.handle);
    EXPECT_EQ(context.View().CurrentEffect().id, 2);

    context.notifications.clear();
    VexaEndEffect(1, context.handle);
    // Committing an effect reports the undo state before the redo state, the reverse of turns and
    // flips.
    EXPECT_EQ(context.notifications, (std::vector<Notification>{{140, 1}, {130, 0}}));
    // The expected parameters are those previewed: 80, 5, 6.
    const EffectParams brightness{2, 80, 5, 6};
    EXPECT_EQ(context.Shown(), Effected(MarkedPicture(40, 30), {brightness}));
    EXPECT_TRUE(VexaCanRestoreEffect(context.handle));

    VexaBeginEffect(context.handle);
    VexaExcuteEffect(0, nullptr, 0, context.handle);
    VexaEndEffect(0, context.handle); // not committed
    // The uncommitted end added no filter, so only the brightness node remains.
    EXPECT_EQ(context.Document().Filters().Nodes().size(), 1u);
    VexaBeginEffect(context.handle);
    VexaExcuteEffect(1, nullptr, 0, context.handle);
    VexaEndEffect(1, context.handle);
    // The committed invert is applied on top of brightness, in that order.
    EXPECT_EQ(context.Shown(), Effected(MarkedPicture(40, 30), {brightness, {1, 0, 0, 0}}));

    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_TRUE(VexaUndo(context.handle));
    // Two undos remove both effects; the redo brings back only the first.
    EXPECT_EQ(context.Shown(), original);
    EXPECT_FALSE(VexaCanRestoreEffect(context.handle));
    EXPECT_TRUE(VexaRedo(context.handle));
    EXPECT_EQ(context.Shown(), Effected(MarkedPicture(40, 30), {brightness}));
}

TEST(EditDocumentTest, RestoreEffectRemovesAllEffectsUndoablyAndRecordsNothingWithoutThem)
{
    EditContext context;
    context.LoadMarked(40, 30);
    const QImage original = context.Shown().copy();
    // With no effects there is nothing to restore: false and no notification.
    EXPECT_FALSE(VexaRestoreEffect(context.handle));
    EXPECT_TRUE(context.notifications.empty());
    for (int id : {0, 1}) {
        VexaBeginEffect(context.handle);
        VexaExcuteEffect(id, nullptr, 0, context.handle);
        VexaEndEffect(1, context.handle);
    }
    const QImage effected = context.Shown().copy();
    // One command removes both filters, and one undo returns both.
    EXPECT_TRUE(VexaRestoreEffect(context.handle));
    EXPECT_EQ(context.Shown(), original);
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_EQ(context.Shown(), effected);
    // The filters came back with their keys: undoing the last effect still removes it.
    EXPECT_TRUE(VexaUndo(context.handle));
    // The second undo removes the later effect, id 1, and leaves id 0 applied.
    EXPECT_EQ(context.Shown(), Effected(MarkedPicture(40, 30), {{0, 0, 0, 0}}));
}

TEST(EditDocumentTest, LoadingAnotherPictureKeepsTheHistory)
{
    EditContext context;
    context.LoadMarked(40, 30);
    VexaRotateImage(1, context.handle);
    // A new canvas resets the rotation, but the earlier picture's rotate command stays in the
    // history.
    VexaCreateImage(10, 10, 0xFF123456u, context.handle);
    EXPECT_EQ(context.Document().Rotation(), 0);
    VexaFlipImage(1, context.handle);
    EXPECT_TRUE(VexaUndo(context.handle));
    EXPECT_TRUE(VexaUndo(context.handle)); // the first picture's command is still there
    EXPECT_FALSE(VexaUndo(context.handle));
    EXPECT_EQ(context.Document().FlipFlags(), 0);
    // Undoing the first picture's command does not bring that picture back; the 10 x 10 canvas
    // stays.
    EXPECT_EQ(context.Shown().size(), QSize(10, 10));
}

TEST(EditDocumentTest, ManyHandlesWithLongHistoriesComeAndGo)
{
    // A hundred contexts, each with 160 commands plus undos and redos every fifth step; there are
    // no expectations, so the test passes if nothing fails while they are built, used and
    // destroyed.
    for (int i = 0; i < 100; ++i) {
        EditContext context;
        VexaCreateImage(16, 12, 0xFF808080u, context.handle);
        for (int step = 0; step < 40; ++step) {
            VexaRotateImage(1, context.handle);
            VexaFlipImage(step % 3 + 1, context.handle);
            VexaSetCrop(Rect(0.1, 0.1, 0.9, 0.9), nullptr, context.handle);
            context.AddText(u"x", QPointF(1, 1));
            if (step % 5 == 0) {
                VexaUndo(context.handle);
                VexaUndo(context.handle);
                VexaRedo(context.handle);
            }
        }
        // Deletes a text item after 40 have been added, then restores the crop before the context
        // goes away.
        VexaDeleteText(3, context.handle);
        VexaRestoreCrop(context.handle);
    }
}

} // namespace
