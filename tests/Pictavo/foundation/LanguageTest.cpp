/*
 * Tests loading a language XML file, looking its texts up by key, and applying them to widgets
 * found by form and object name. The fixture writes each test's XML into its own temporary folder
 * and loads it from there. TearDown releases the loaded table, so no test sees another's texts.
 * Lookups compare keys with case, keep the first of duplicate keys, and flatten mixed content to
 * plain text. A missing key gives an empty string or the caller's default, and a missing file, a
 * badly formed file or a root other than language leaves nothing loaded.
 */
#include "platform/Multilingual.h"
#include "platform/ULanguage.h"
#include "MemoryUse.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct LanguageFixture : ::testing::Test {
    QTemporaryDir dir;
    // Members initialise in declaration order, so dir already exists when this path is built
    // inside it.
    QString file = dir.filePath(QStringLiteral("language.xml"));
    void load(const QByteArray &xml)
    {
        WriteTestFile(file, xml);
        LoadLanguage(file);
    }
    void TearDown() override { ReleaseLanguage(); }
};

} // namespace

TEST_F(LanguageFixture, KeysCompareWithCaseAndTheFirstDuplicateCounts)
{
    load("<?xml version=\"1.0\"?><language><MSG_ISSAVE>caps</MSG_ISSAVE>"
         "<msg_thereis>first</msg_thereis><msg_thereis>second</msg_thereis>"
         "<frm_main_unit>pho<b>t</b>os<!-- c --></frm_main_unit></language>");
    EXPECT_TRUE(LanguageLoaded());
    // MSG_ISSAVE in capitals does not answer msg_issave, because keys compare with case, so the
    // lookup misses and gives an empty string.
    EXPECT_EQ(LangText(QStringLiteral("msg_issave")), QString());
    // A missing key gives the second argument when one is passed.
    EXPECT_EQ(LangText(QStringLiteral("msg_issave"), QStringLiteral("dflt")), QStringLiteral("dflt"));
    // Of the two msg_thereis entries the first is kept.
    EXPECT_EQ(LangText(QStringLiteral("msg_thereis")), QStringLiteral("first"));
    // Child elements and comments inside a text are flattened: pho<b>t</b>os reads as "photos",
    // and the comment is dropped.
    EXPECT_EQ(LangText(QStringLiteral("frm_main_unit")), QStringLiteral("photos"));
}

TEST_F(LanguageFixture, MissingBrokenOrRootlessFilesLoadNothing)
{
    LoadLanguage(dir.filePath(QStringLiteral("none.xml")));
    EXPECT_FALSE(LanguageLoaded());
    // The earlier missing file left nothing loaded; this one lacks its closing tag and also leaves
    // nothing, so lookups come back empty.
    load("<language><msg_thereis>x</msg_thereis>"); // not well-formed
    EXPECT_FALSE(LanguageLoaded());
    EXPECT_EQ(LangText(QStringLiteral("msg_thereis")), QString());
    // The root must be language itself; the same element nested one level down is not accepted.
    load("<texts><language><msg_thereis>x</msg_thereis></language></texts>");
    EXPECT_FALSE(LanguageLoaded());
}

TEST_F(LanguageFixture, ReadsTheEncodingItsDeclarationNames)
{
    // High bytes are read by the declared encoding: 0x80 would be a control character in Latin-1
    // but reads as U+20AC here.
    load(QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><language><k>caf\xe9 \x80</k></language>"));
    EXPECT_EQ(LangText(QStringLiteral("k")), QString::fromUtf16(u"caf\u00e9 \u20ac"));
    // The FF FE byte order mark marks UTF-16 little-endian, and there is no declaration to go by.
    QByteArray utf16 = "\xff\xfe";
    // Each character is appended low byte first to match that mark.
    for (const QChar c : QStringLiteral("<language><k>\u00e9</k></language>"))
        utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    load(utf16);
    EXPECT_EQ(LangText(QStringLiteral("k")), QString::fromUtf16(u"\u00e9"));
}

TEST_F(LanguageFixture, ASmallFileIsReadWithMemoryForItsSizeOnly)
{
    if (kSanitized)
        GTEST_SKIP() << "a sanitizer's shadow memory leaves no room for an address space limit";
    WriteTestFile(file, "<language><a>text</a></language>");
    // The load runs under a 128 MiB address-space cap (128 << 20 bytes), which a tiny file must
    // fit into; a loader that reserved memory out of proportion to the file would fail here.
    EXPECT_TRUE(RunsWithinAddressSpace(128LL << 20, [&] {
        LoadLanguage(file);
        return LangText(QStringLiteral("a")) == QStringLiteral("text");
    }));
}

TEST_F(LanguageFixture, ApplyLanguageFillsTheTableRowsOfTheForm)
{
    load("<language><frm_main_unit>photos</frm_main_unit>"
         "<frm_addmusic_title>Add music</frm_addmusic_title>"
         "<frm_addmusic_begin>Start</frm_addmusic_begin></language>");
    QWidget main;
    main.setObjectName(QStringLiteral("FRMMAIN")); // form names compare without case
    auto *count = new QLabel(QStringLiteral("design"), &main);
    count->setObjectName(QStringLiteral("LabImageCount"));
    auto *name = new QLabel(QStringLiteral("design"), &main);
    name->setObjectName(QStringLiteral("lblFileName"));
    ApplyLanguage(&main);
    // The count label is built as a number followed by the unit text, so a fresh form shows "0
    // photos".
    EXPECT_EQ(count->text(), QStringLiteral("0 photos"));
    EXPECT_EQ(name->text(), QString()) << "a missing key still replaces the caption";

    QWidget music;
    music.setObjectName(QStringLiteral("FrmMusicSet"));
    auto *caption = new QLabel(&music);
    caption->setObjectName(QStringLiteral("LblBaseCaption"));
    auto *add = new QWidget(&music);
    add->setObjectName(QStringLiteral("BtnAdd"));
    auto *list = new QTreeWidget(&music);
    list->setObjectName(QStringLiteral("FileList"));
    // Three columns, so that header column 1 exists for the begin text.
    list->setColumnCount(3);
    // On FrmMusicSet the caption and the add button's tooltip both take frm_addmusic_title, and
    // the list's header column 1 takes frm_addmusic_begin.
    ApplyLanguage(&music);
    EXPECT_EQ(caption->text(), QStringLiteral("Add music"));
    EXPECT_EQ(add->toolTip(), QStringLiteral("Add music"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Start"));

    QWidget other;
    other.setObjectName(QStringLiteral("FrmOther"));
    auto *label = new QLabel(QStringLiteral("kept"), &other);
    label->setObjectName(QStringLiteral("LblBaseCaption"));
    // A form that no binding names is left as designed.
    ApplyLanguage(&other);
    EXPECT_EQ(label->text(), QStringLiteral("kept"));
}

TEST_F(LanguageFixture, ShippedLanguageFileHoldsEveryKey)
{
    // LUMIVUE_SOURCE_DIR points the test at the language file in the source tree.
    LoadLanguage(QStringLiteral(LUMIVUE_SOURCE_DIR "/data/language/language.xml"));
    ASSERT_TRUE(LanguageLoaded());
    // Every key that a binding uses must have non-empty text in that file.
    for (const LanguageBinding &binding : LanguageBindings())
        EXPECT_FALSE(LangText(QString::fromLatin1(binding.key)).isEmpty()) << binding.key;
    // The listed message keys must be present and non-empty as well.
    for (const char *key : {"msg_adobe_flash_player", "msg_flash_player_detection",
                            "msg_you_need_the_last", "msg_issave", "msg_thereis", "msg_max_photo",
                            "frm_flash_ver", "msg_invalid_file", "msg_projectexists",
                            "frm_publish_create", "frm_publish_edit", "frm_publish_editmusic",
                            "msg_failed_swf", "msg_publishsuccess", "msg_click_here",
                            "msg_click_learn", "msg_the_folder", "msg_the_following",
                            "msg_the_output", "msg_run_is_failed", "frm_addmusic_total",
                            "msg_the_follow", "msg_output_unusable"})
        EXPECT_FALSE(LangText(QString::fromLatin1(key)).isEmpty()) << key;
}
