// The template catalogue, the TemplateInfo text and the background colour forms.

#include "project/ProjectDefaults.h"
#include "project/UDataDef.h"
#include "templates/TemplateCatalog.h"
#include "templates/TemplateInfo.h"
#include "TestFiles.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds one catalogue Item in the tag order the lookups are tested against; the default flags mix
// letter cases and use "yes", so the capability parsing is exercised by every entry that keeps
// them.
QByteArray entry(const QByteArray &id, const QByteArray &md5o, const QByteArray &crts,
                 const QByteArray &flags = "<mousedrag>True</mousedrag><autocursor>TRUE</autocursor>"
                                           "<autoscroll>false</autoscroll><usespotlight>yes</usespotlight>")
{
    return "<Item><TemplateID>" + id + "</TemplateID><MD5O>" + md5o + "</MD5O><CRTS>" + crts +
           "</CRTS>" + flags + "</Item>";
}

// Wraps the entries in the ProjName/Templates root that a catalogue must have; the "other root"
// case below shows that any other root gives no result.
QByteArray catalog(const QByteArray &entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ProjName><Templates>" + entries +
           "</Templates></ProjName>";
}

struct CatalogFixture : ::testing::Test {
    QTemporaryDir dir;
    // Points LUMIVUE_HOME at this test's temporary folder, so each lookup sees only the catalogue
    // that writeCatalog wrote for this test.
    void SetUp() override { qputenv("LUMIVUE_HOME", dir.path().toUtf8()); }
    void writeCatalog(const QByteArray &text)
    {
        WriteTestFile(dir.filePath(QStringLiteral("Res/TemplateXML.xml")), text);
    }
};

TEST_F(CatalogFixture, RangeIsTheStoredValuesLess515)
{
    // The XML comment and the entry for ID 3 come first, and ID 7 appears twice, so the lookup has
    // to skip both and take the first ID 7 entry: 1515 - 515 = 1000 and 10515 - 515 = 10000, where
    // the later 515/515 entry would give 0 and 0.
    writeCatalog(catalog("<!-- note -->" + entry("3", "99", "99") + entry("7", "1515", "10515") +
                         entry("7", "515", "515")));
    const auto range = LookupTemplateRange(7);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->Offset, 1000u);
    EXPECT_EQ(range->Size, 10000u);
    const auto entry7 = FindTemplateEntry(7);
    ASSERT_TRUE(entry7.has_value());
    EXPECT_TRUE(entry7->mousedrag);
    EXPECT_TRUE(entry7->autocursor); // "True" in any case
    EXPECT_FALSE(entry7->autoscroll);
    // "yes" does not count as true; only the word true, in any letter case, does.
    EXPECT_FALSE(entry7->usespotlight);
    // An ID with no Item gives no range rather than zeros.
    EXPECT_FALSE(LookupTemplateRange(4).has_value());
}

TEST_F(CatalogFixture, DamagedOrMissingCataloguesGiveNoResult)
{
    // Every case has an Item for ID 1 that is damaged in one way. For example, 4294967811 - 515 =
    // 4294967296 = 2^32, one past the largest 32-bit value, and "01" is not matched by the number
    // 1.
    const std::pair<const char *, QByteArray> cases[] = {
        {"not well-formed", catalog(entry("1", "600", "600")).chopped(5)},
        {"non-numeric offset", catalog(entry("1", "6x0", "600"))},
        {"size below the bias", catalog(entry("1", "600", "514"))},
        {"offset beyond 32 bits", catalog(entry("1", "4294967811", "600"))},
        {"missing size", catalog("<Item><TemplateID>1</TemplateID><MD5O>600</MD5O></Item>")},
        {"missing capability", catalog(entry("1", "600", "600", "<mousedrag>True</mousedrag>"))},
        {"ID compared as text", catalog(entry("01", "600", "600"))},
        {"other root", "<Other><Templates>" + entry("1", "600", "600") + "</Templates></Other>"},
        {"damaged first match", catalog(entry("1", "bad", "600") + entry("1", "600", "600"))},
    };
    // The same ID is looked up after each rewrite, so a stale result from the previous file would
    // make the case fail.
    for (const auto &[name, text] : cases) {
        writeCatalog(text);
        EXPECT_FALSE(LookupTemplateRange(1).has_value()) << name;
    }
    // With no catalogue file at all, the lookup must also give no result rather than fail.
    QFile::remove(TemplateCatalogPath());
    EXPECT_FALSE(LookupTemplateRange(1).has_value()) << "missing file";
}

TEST_F(CatalogFixture, StartupValuesTakeTemplateZerosRangeOrZero)
{
    TProjItem project;
    project.Template()->SetSelectOffset(5);
    // A project that already holds offset 5 is reset to 0/0 when there is no catalogue, so the
    // earlier value does not survive.
    ApplyStartupValues(project, StartTemplateRange()); // no catalogue
    EXPECT_EQ(project.Template()->SelectOffset(), 0u);
    EXPECT_EQ(project.Template()->SelectSize(), 0u);

    writeCatalog(catalog(entry("0", "520", "1515")));
    ApplyStartupValues(project, StartTemplateRange()); // read afresh
    // Template 0's entry gives 520 - 515 = 5 and 1515 - 515 = 1000, which shows that the catalogue
    // is read again on this call.
    EXPECT_EQ(project.Template()->SelectOffset(), 5u);
    EXPECT_EQ(project.Template()->SelectSize(), 1000u);
    EXPECT_EQ(project.Template()->TemplateID(), 0);
    EXPECT_EQ(project.Template()->DragType(), st_Drag);
    EXPECT_EQ(project.Seting()->Width(), 960);
}

TEST(TemplateInfo, ExactTextForEachDragType)
{
    TTemplate settings;
    settings.SetUseBgImage(true);
    settings.SetBgColor(StoredBgColor(QColor(255, 0, 0)));
    // The path holds '&', '<' and '>', and the expected text shows it written into bgimage exactly
    // as given.
    settings.SetThumbImg(QStringLiteral("/tmp/a&b <c>.jpeg"));
    settings.SetUseLight(true);
    settings.SetAutoDelay(12);
    const std::pair<TDragType, const char *> cases[] = {
        {st_Drag, "drag move"}, {st_Auto, "auto move"}, {st_Influence, "influence move"}};
    for (const auto &[type, text] : cases) {
        settings.SetDragType(type);
        // Booleans are written as 1 and 0, options never set (useframe, usefill) come out as 0,
        // and only the dragtype text changes from case to case.
        EXPECT_EQ(MakeTemplateInfoXml(settings),
                  QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><TemplateInfo>"
                                 "<usebgimage>1</usebgimage><colorvalue>16711680</colorvalue>"
                                 "<bgimage>/tmp/a&b <c>.jpeg</bgimage><useframe>0</useframe>"
                                 "<uselight>1</uselight><usefill>0</usefill>"
                                 "<autodelay>12</autodelay><dragtype>%1</dragtype></TemplateInfo>")
                      .arg(QLatin1String(text)));
    }
}

TEST(TemplateInfo, BgColorSwapsRedAndBlueAndDropsTheHighByte)
{
    // Red 255 is stored as 0xFF0000 = 16711680, so red sits in bits 16 to 23, green in bits 8 to
    // 15 and blue in bits 0 to 7.
    EXPECT_EQ(StoredBgColor(QColor(255, 0, 0)), 16711680);
    // The alpha 0x78 is left out of the stored value, so only the 24 colour bits remain.
    EXPECT_EQ(StoredBgColor(QColor(0x12, 0x34, 0x56, 0x78)), 0x123456);
    // The top byte 0xFF is ignored on the way back, leaving 0x0000FF, which is blue 255.
    EXPECT_EQ(ShownBgColor(int(0xFF0000FF)), QColor(0, 0, 255));
    EXPECT_EQ(ShownBgColor(0x123456), QColor(0x12, 0x34, 0x56));
}

} // namespace
