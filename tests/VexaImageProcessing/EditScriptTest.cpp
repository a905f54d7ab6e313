// The edit script: what is written, how it reads back, the parts that may be missing, and a full
// edit written, rebuilt in a fresh context and written again byte for byte.

#include "EditFixtures.h"
#include "XMLDocument.h"

#include <clocale>

namespace {

// Builds the path of a script file in the context's temporary folder, so the scripts go when the
// context does. The default name lets one test write and read the same file.
QString Script(EditContext &context, const char *name = "edit.xml")
{
    return context.folder.filePath(QString::fromLatin1(name));
}

// Writes the context's document through CXMLDocument and returns the file's bytes. Tests can then
// search the text or compare two writes byte for byte. A failed write is reported, but the file is
// still read.
QByteArray WriteScript(EditContext &context, const char *name = "edit.xml")
{
    const QString path = Script(context, name);
    EXPECT_TRUE(CXMLDocument(context.Document()).Write(U16(path)));
    return ReadTestFile(path);
}

// Loads a script given as text into the context; the result of VexaLoadFromXML.
bool LoadScript(EditContext &context, const QByteArray &text, const char *name = "given.xml")
{
    // The default name is given.xml, not edit.xml, so a loaded text never overwrites a script the
    // context writes itself.
    const QString path = Script(context, name);
    WriteTestFile(path, text);
    return VexaLoadFromXML(U16(path).c_str(), context.handle);
}

// Wraps the inner elements in the ImageProcess and Document elements that every script needs, with
// an empty out path. Each case then only spells out its background, crop and lists.
QByteArray Document(const QByteArray &inner)
{
    return "<?xml version=\"1.0\"?><ImageProcess version=\"1.0.0.0\"><Document outpath=\"\" type=\"1\">" +
           inner + "</Document></ImageProcess>";
}

// A 40 x 30 colour background. Color -1 read as a signed 32-bit value is 0xFFFFFFFF, which is
// opaque white.
const QByteArray kCanvas = "<Background type=\"color\"><Width>40</Width><Height>30</Height>"
                           "<Color>-1</Color></Background>";

// Opaque black, 0xFF000000, is written as a signed 32-bit number, -16777216. Reading accepts both
// that and the unsigned spelling 4278190080, because both give the same 32 bits.
TEST(EditScriptTest, ColoursAreWrittenSignedAndReadInEitherForm)
{
    EditContext context;
    VexaCreateImage(40, 30, 0xFF000000u, context.handle);
    EXPECT_TRUE(WriteScript(context).contains("<Color>-16777216</Color>"));
    for (const char *color : {"-16777216", "4278190080"}) {
        // A fresh reader for each spelling, so nothing from the earlier load carries over.
        EditContext reader;
        ASSERT_TRUE(LoadScript(reader, Document(QByteArray("<Background type=\"color\"><Width>40</Width>"
                                                           "<Height>30</Height><Color>") +
                                                color + "</Color></Background>")));
        EXPECT_EQ(reader.Document().canvasColor, 0xFF000000u);
        // Checks the canvas pixels as well as the field, so the colour must reach the shown
        // picture.
        EXPECT_EQ(reader.Shown().pixel(5, 5), 0xFF000000u);
    }
}

TEST(EditScriptTest, CropsAreWrittenWithTenDecimalsAndAPointInAnyLocale)
{
    // A locale with a decimal comma, where one is installed.
    const char *locale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // setlocale returns null where the locale is not installed. The test then runs in the current
    // locale and proves less.
    EditContext context;
    VexaCreateImage(40, 30, 0xFFFFFFFFu, context.handle);
    const QByteArray whole = WriteScript(context);
    EXPECT_TRUE(whole.contains("<Crop validate=\"1\">"));
    // A document with no crop set still writes a validated crop over the whole picture: origin 0
    // and width 1, both as fractions of the picture.
    EXPECT_TRUE(whole.contains("<x>0.0000000000</x>") && whole.contains("<w>1.0000000000</w>"));
    // On the 40 x 30 picture this crop is 20 x 15 pixels, starting at (10, 7.5).
    VexaSetCrop(VexaRect{0.25, 0.25, 0.5, 0.5}, nullptr, context.handle);
    const QByteArray cropped = WriteScript(context);
    for (const char *value : {"<x>0.2500000000</x>", "<y>0.2500000000</y>", "<w>0.5000000000</w>",
                              "<h>0.5000000000</h>"})
        EXPECT_TRUE(cropped.contains(value)) << value;
    EditContext reader;
    // Reads edit.xml in another context. The crop comes back as 0.25, and the output size becomes
    // 0.5 x 40 by 0.5 x 30, which is 20 x 15.
    ASSERT_TRUE(VexaLoadFromXML(U16(Script(context)).c_str(), reader.handle));
    EXPECT_EQ(reader.Document().Crop().x, 0.25);
    EXPECT_EQ(reader.OutputSize(), QSize(20, 15));
    // Switches back only when the switch above took effect, so later tests see the C locale again.
    if (locale)
        std::setlocale(LC_NUMERIC, "C");
}

TEST(EditScriptTest, CropValidationAndBounds)
{
    // Without validate="1", whether set to 0 or missing, the crop is ignored and the whole picture
    // kept. With it, a missing part takes its whole-picture value (y 0, h 1). Values are brought
    // onto the picture: x -1 becomes 0, width 5 becomes 1, and y 0.5 with height 0.75 is cut to
    // height 0.5. A crop starting at x 1 gives the whole picture. An unreadable x or y reads as 0.
    const struct {
        const char *crop;
        VexaRect expected;
    } cases[] = {
        {"<Crop validate=\"0\"><x>0.5</x><y>0.5</y><w>0.5</w><h>0.5</h></Crop>", {0, 0, 1, 1}},
        {"<Crop><x>0.5</x><y>0.5</y><w>0.5</w><h>0.5</h></Crop>", {0, 0, 1, 1}},
        {"<Crop validate=\"1\"><x>0.5</x><w>0.25</w></Crop>", {0.5, 0, 0.25, 1}},
        // Outside the picture: kept on it.
        {"<Crop validate=\"1\"><x>-1</x><y>0.5</y><w>5</w><h>0.75</h></Crop>", {0, 0.5, 1, 0.5}},
        {"<Crop validate=\"1\"><x>1</x><y>0</y><w>1</w><h>1</h></Crop>", {0, 0, 1, 1}},
        {"<Crop validate=\"1\"><x>nan</x><y>junk</y><w>0.5</w><h>0.5</h></Crop>", {0, 0, 0.5, 0.5}},
    };
    // A fresh context for each case, so no crop is left over from the one before.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.crop);
        EditContext context;
        ASSERT_TRUE(LoadScript(context, Document(kCanvas + c.crop)));
        const VexaRect crop = context.Document().Crop();
        EXPECT_DOUBLE_EQ(crop.x, c.expected.x);
        EXPECT_DOUBLE_EQ(crop.y, c.expected.y);
        EXPECT_DOUBLE_EQ(crop.width, c.expected.width);
        EXPECT_DOUBLE_EQ(crop.height, c.expected.height);
    }
}

TEST(EditScriptTest, TextsAndFiltersNeedTheirKeyParts)
{
    EditContext context;
    // The first text has no Caption and is dropped. The third has only a Caption and takes every
    // default. The filter without an id is dropped as well.
    ASSERT_TRUE(LoadScript(context, Document(kCanvas + "<Rotate>5</Rotate><Flip>2</Flip><TextList>"
        "<Text><Font name=\"DejaVu Sans\" size=\"12\"/><Rect x=\"1\" y=\"2\"/></Text>"
        "<Text><Caption>kept</Caption><Font size=\"10\" color=\"-65536\" alpha=\"128\" style=\"2\" "
        "alignment=\"1\"/><Rect x=\"4.5\" y=\"6\" w=\"999\" h=\"999\"/><Rotate>3</Rotate><Flip>1</Flip></Text>"
        "<Text><Caption>defaults</Caption></Text>"
        "</TextList><FilterList><Filter><Param1>5</Param1></Filter>"
        "<Filter id=\"2\"><Param1>60</Param1></Filter><Filter id=\"0\"/></FilterList>")));
    CImageDocument &document = context.Document();
    // Rotate 5 in the script reads back as rotation 1.
    EXPECT_EQ(document.Rotation(), 1);
    EXPECT_EQ(document.FlipFlags(), 2);
    ASSERT_EQ(context.TextIds(), (std::vector<int>{1, 2}));
    const CTextLayer &kept = document.Texts().Layers()[0];
    EXPECT_EQ(kept.caption, u"kept");
    // The kept text's Font element names no face, so the face name falls back to Arial.
    EXPECT_EQ(FaceName(kept.font), u"Arial");
    EXPECT_EQ(kept.font.size, 10.0f);
    // color -65536 as a signed 32-bit value is 0xFFFF0000, opaque red.
    EXPECT_EQ(kept.font.color, 0xFFFF0000u);
    EXPECT_EQ(kept.font.alpha, 128);
    EXPECT_EQ(kept.font.style, 2);
    EXPECT_EQ(kept.font.alignment, 1);
    EXPECT_EQ(kept.x, 4.5);
    EXPECT_EQ(kept.rotation, 3);
    EXPECT_EQ(kept.flipFlags, 1);
    EXPECT_NE(kept.width, 999.0f); // measured again
    const CTextLayer &defaults = document.Texts().Layers()[1];
    // A text with only a caption gets size 10, opaque black, alpha 255 and position 0.
    EXPECT_EQ(defaults.font.size, 10.0f);
    EXPECT_EQ(defaults.font.color, 0xFF000000u);
    EXPECT_EQ(defaults.font.alpha, 255);
    EXPECT_EQ(defaults.x, 0);
    // Only the two filters with an id remain, in script order: id 2 with Param1 60, then id 0 with
    // its parameters zero.
    ASSERT_EQ(document.Filters().Nodes().size(), 2u);
    EXPECT_EQ(document.Filters().Nodes()[0].record.id, 2);
    EXPECT_EQ(document.Filters().Nodes()[0].record.param1, 60);
    EXPECT_EQ(document.Filters().Nodes()[1].record.param3, 0);
    // Reading filters also leaves an effected picture ready.
    EXPECT_TRUE(document.Effected() != nullptr);
}

TEST(EditScriptTest, TextSizesAreWrittenAsWholePoints)
{
    EditContext context;
    VexaCreateImage(100, 50, 0xFFFFFFFFu, context.handle);
    FontInfo font = DefaultFontInfo();
    // 10.5 points comes out as size="10" and reads back as 10, so fractional sizes do not survive
    // a script.
    font.size = 10.5f;
    context.AddText(u"size", QPointF(3, 4), font);
    EXPECT_TRUE(WriteScript(context).contains("size=\"10\""));
    EditContext reader;
    ASSERT_TRUE(VexaLoadFromXML(U16(Script(context)).c_str(), reader.handle));
    EXPECT_EQ(reader.Document().Texts().Layers().at(0).font.size, 10.0f);
}

TEST(EditScriptTest, UnusableScriptsAndBackgroundsGiveZero)
{
    EditContext context;
    context.LoadMarked(40, 30);
    // The loaded picture and the turn are set up first, so each failed load below can be seen to
    // reset them.
    VexaRotateImage(1, context.handle);
    // Not XML, no Document, unknown background type: the document is left reset.
    for (const QByteArray &text : {QByteArray("garbage <"), QByteArray("<ImageProcess/>"),
                                   Document("<Background type=\"other\"/>")}) {
        // Each unusable text makes the load return false. It also clears the source, the rotation
        // and the output size.
        EXPECT_FALSE(LoadScript(context, text));
        EXPECT_FALSE(context.Document().HasSource());
        EXPECT_EQ(context.Document().Rotation(), 0);
        EXPECT_EQ(context.OutputSize(), QSize(0, 0));
    }
    // A script file that does not exist fails too.
    EXPECT_FALSE(VexaLoadFromXML(u"/nonexistent/edit.xml", context.handle));
    // A canvas without its height after one with it (found by fuzzing: the earlier height made
    // a 7813670-pixel-wide canvas of it).
    ASSERT_TRUE(LoadScript(context, Document(kCanvas)));
    EXPECT_FALSE(LoadScript(context, Document("<Background type=\"color\"><Width>7813670</Width></Background>")));
    EXPECT_FALSE(context.Document().HasSource());
    // A missing picture: texts and filters are still read.
    EXPECT_FALSE(LoadScript(context, Document("<Background type=\"image\"><srcPath>/nonexistent.png"
        "</srcPath></Background><TextList><Text><Caption>a</Caption></Text></TextList>"
        "<FilterList><Filter id=\"1\"/></FilterList>")));
    // The text and the filter are kept even though the load returned false for the missing
    // picture.
    EXPECT_EQ(context.TextIds().size(), 1u);
    EXPECT_EQ(context.Document().Filters().Nodes().size(), 1u);
    // The first script read set the script path; later ones keep it.
    EXPECT_EQ(context.Document().scriptPath, U16(Script(context, "given.xml")));
}

// Writes the script of a context, rebuilds it in a fresh one, and writes that again.
void ExpectRoundTrip(EditContext &context)
{
    const QByteArray written = WriteScript(context);
    EditContext reread;
    // The reread context loads the first context's edit.xml and writes again.xml in its own
    // folder. The two files must match byte for byte, and the shown pictures must match pixel for
    // pixel.
    ASSERT_TRUE(VexaLoadFromXML(U16(Script(context)).c_str(), reread.handle));
    EXPECT_EQ(WriteScript(reread, "again.xml"), written);
    EXPECT_EQ(reread.Shown(), context.Shown());
}

TEST(EditScriptTest, AFullEditRoundTripsByteForByte)
{
    // Runs twice: once over a colour canvas and once over a loaded marked picture, so both
    // background types round trip.
    for (bool picture : {false, true}) {
        SCOPED_TRACE(picture ? "picture" : "canvas");
        EditContext context;
        if (picture)
            context.LoadMarked(320, 240);
        else
            ASSERT_TRUE(VexaCreateImage(320, 240, 0xFF2040C0u, context.handle));
        // The out path holds a non-ASCII letter, spaces, quotes and <&>, all of which must be
        // escaped on writing and come back unchanged. Its .jpeg extension differs from the PNG
        // type set with it, and the round trip needs both kept.
        const QString out = context.folder.filePath(QStringLiteral("résultat <&> \"out\".jpeg"));
        VexaSetOutSettings(U16(out).c_str(), nullptr, VEXA_OUT_PNG, context.handle);
        VexaSetCrop(VexaRect{0.1, 0.2, 0.7, 0.6}, nullptr, context.handle);
        VexaRotateImage(1, context.handle);
        VexaFlipImage(1, context.handle);
        FontInfo font = DefaultFontInfo();
        SetFaceName(font, u"DejaVu Serif");
        font.size = 14.0f;
        font.color = 0xFFC03020u;
        font.alpha = 180;
        font.style = VEXA_FONT_BOLD | VEXA_FONT_ITALIC;
        // The captions hold a line break, non-ASCII letters, leading and trailing spaces and
        // markup characters. All of them must survive writing and reading.
        context.AddText(u"Première ligne\nzweite Zeile", QPointF(12.5, 20.25), font);
        context.AddText(u"  spaced <&> \"quoted\"  ", QPointF(30, 90));
        // Each effect runs as its own command pushed onto the view's history, and the script must
        // keep them in this order.
        for (const EffectParams &effect : {EffectParams{2, 70, 0, 0}, EffectParams{9, 12, 30, 0},
                                           EffectParams{1, 0, 0, 0}}) {
            auto command = std::make_unique<CFilterCommand>(context.Document());
            command->Execute(effect);
            context.View().Push(std::move(command));
        }
        ExpectRoundTrip(context);
    }
}

} // namespace
