// Every dialog reads well on the dark forms: each text against what lies behind it at a contrast
// of at least 4.5:1, computed from the widgets' palettes; ticked, unticked and disabled boxes
// look different; message boxes take the same look with their icon; the caption dialog says
// which photo it edits.

#include "DialogFixture.h"
#include "shell/dialogs/UAbout.h"
#include "shell/dialogs/UMsgBox.h"
#include "shell/dialogs/USetDesText.h"
#include "music/UMusicSetting.h"
#include "platform/DarkLook.h"
#include "publish/UProcess.h"
#include "publish/UPublish.h"
#include "templates/UTemplateSet.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionGroupBox>

namespace {

// Line edits, plain text edits, spin boxes, combo boxes and item views draw their text in the
// palette's Text role. QHeaderView is a QAbstractItemView too, so it is excluded here and handled
// with the button faces instead.
bool isField(const QWidget *widget)
{
    return qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QPlainTextEdit *>(widget) ||
           qobject_cast<const QAbstractSpinBox *>(widget) || qobject_cast<const QComboBox *>(widget) ||
           (qobject_cast<const QAbstractItemView *>(widget) && !qobject_cast<const QHeaderView *>(widget));
}

// Push buttons and header sections draw their text with the ButtonText role.
bool isButtonFace(const QWidget *widget)
{
    return qobject_cast<const QPushButton *>(widget) || qobject_cast<const QHeaderView *>(widget);
}

// The colour the widget's palette gives its text.
QColor textColour(const QWidget *widget)
{
    const QPalette &palette = widget->palette();
    // Fields are checked before button faces. A header view fails isField, so it gets ButtonText;
    // everything else uses its own foreground role.
    if (isField(widget))
        return palette.color(QPalette::Text);
    if (isButtonFace(widget))
        return palette.color(QPalette::ButtonText);
    return palette.color(widget->foregroundRole());
}

// Where the widget's text lies within it: a group box's title above its frame, else all of it.
QRect textArea(const QWidget *widget)
{
    // A group box's title sits above its frame. The style reports where the label goes only when
    // the option carries the title and both sub-controls. Otherwise the whole box would be
    // sampled, and that is mostly the group's inside, not what lies behind the title.
    if (const auto *group = qobject_cast<const QGroupBox *>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        return group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    }
    return widget->rect();
}

// The colour that fills most of the widget's text area as the form draws it: what lies behind
// the text, whoever paints it (the form, a group box, a style sheet of an owner).
QColor backgroundColour(const QWidget *widget, const QImage &form, const QWidget &formWidget)
{
    // The text area is moved into form coordinates and clipped to the grabbed image, so pixel()
    // never reads outside it. A widget lying wholly outside gives an empty area, the loops never
    // run, and the colour stays 0, which is read as black.
    const QRect area = QRect(widget->mapTo(&formWidget, textArea(widget).topLeft()), textArea(widget).size())
                           .intersected(form.rect());
    // Every pixel of the area is counted by colour. For example, a 10x20 label with 150 background
    // pixels and 50 glyph pixels yields the background colour, because it fills more of the area.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[form.pixel(x, y)];
    }
    QRgb most = 0;
    int mostCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // The strict comparison keeps the first colour to reach the highest count. When two
        // colours tie, which one wins depends on hash order.
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    }
    return QColor(most);
}

// Labels, buttons and group boxes count only when their text or title is non-empty. Fields and
// header views always count, even when they are empty.
bool showsText(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return !label->text().isEmpty();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return !button->text().isEmpty();
    if (const auto *group = qobject_cast<const QGroupBox *>(widget))
        return !group->title().isEmpty();
    return isField(widget) || qobject_cast<const QHeaderView *>(widget);
}

bool inTitleBar(const QWidget *widget)
{
    // The whole parent chain is walked, so a widget nested at any depth under an ancestor named
    // TopPanel is skipped.
    for (const QWidget *at = widget; at; at = at->parentWidget()) {
        if (at->objectName() == QLatin1String("TopPanel"))
            return true;
    }
    return false;
}

// Every visible, enabled text of `form` reads at 4.5:1 or more: its palette's text colour against
// what the form draws behind it.
void ExpectReadable(QWidget &form)
{
    // Polishing applies style sheets and palettes before anything is read or grabbed. Without it,
    // textColour could read a palette the drawn image does not use.
    form.ensurePolished();
    for (QWidget *widget : form.findChildren<QWidget *>())
        widget->ensurePolished();
    // The form is grabbed once, and every widget's background is sampled from this one image.
    const QImage drawn = form.grab().toImage();
    int checked = 0;
    for (QWidget *widget : form.findChildren<QWidget *>()) {
        // isVisibleTo is used instead of isVisible because the form itself need not be shown for
        // the test.
        if (!widget->isVisibleTo(&form) || !widget->isEnabled() || !showsText(widget) || inTitleBar(widget))
            continue;
        const QColor text = textColour(widget), back = backgroundColour(widget, drawn, form);
        EXPECT_GE(ContrastRatio(text, back), 4.5)
            << form.objectName().toStdString() << ": " << widget->metaObject()->className() << " "
            << widget->objectName().toStdString() << " " << text.name().toStdString() << " on "
            << back.name().toStdString();
        ++checked;
    }
    // If no widget qualified, the contrast checks above would pass without checking anything.
    EXPECT_GT(checked, 0) << form.objectName().toStdString();
    // No text is cut off at the end of its control.
    for (const QWidget *widget : form.findChildren<QWidget *>()) {
        const auto *label = qobject_cast<const QLabel *>(widget);
        // Only texts that cannot wrap are checked: non-wrapping labels with text and no pixmap,
        // plus check and radio boxes. Each must be at least as wide as its size hint.
        const bool oneLine = (label && !label->wordWrap() && !label->text().isEmpty() && label->pixmap().isNull()) ||
                             qobject_cast<const QCheckBox *>(widget) || qobject_cast<const QRadioButton *>(widget);
        if (oneLine && widget->isVisibleTo(&form) && !inTitleBar(widget)) {
            EXPECT_LE(widget->sizeHint().width(), widget->width())
                << form.objectName().toStdString() << ": " << widget->objectName().toStdString() << " is cut off";
        }
    }
    // Nor do buttons grow onto each other.
    const QList<QPushButton *> buttons = form.findChildren<QPushButton *>();
    for (const QPushButton *a : buttons) {
        for (const QPushButton *b : buttons) {
            // Geometries are relative to the parent, so only buttons sharing a parent are
            // compared. Each pair is visited in both orders.
            if (a == b || !a->isVisibleTo(&form) || !b->isVisibleTo(&form) || a->parentWidget() != b->parentWidget())
                continue;
            // Growing one button by 2 pixels on each side means buttons must have two clear pixels
            // between them. If one ends at x=100, the next may start at 103 but not at 102.
            EXPECT_FALSE(a->geometry().adjusted(-2, -2, 2, 2).intersects(b->geometry()))
                << form.objectName().toStdString() << ": " << a->text().toStdString() << " touches "
                << b->text().toStdString();
        }
    }
}

} // namespace

// An empty subclass that gives these tests their own suite name on the DialogTest fixture.
class DialogLookTest : public DialogTest {};

TEST_F(DialogLookTest, ContrastRatioFollowsTheGuidelines)
{
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    // Grey 119 on white comes to about 4.48, just under the 4.5 that ExpectReadable requires. A
    // colour this close to the line must fail.
    EXPECT_NEAR(ContrastRatio(QColor(119, 119, 119), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(ContrastRatio(QColor(48, 48, 48), QColor(48, 48, 48)), 1.0, 1e-9);
}

TEST_F(DialogLookTest, EveryDialogReadsWellOnTheDarkForm)
{
    // Any SDL audio opened by the dialogs below uses SDL's dummy driver, which needs no sound
    // device.
    qputenv("SDL_AUDIODRIVER", "dummy");
    TProjItem project;
    AddPhoto(project, MakePicture(QStringLiteral("a.png")));
    TFrmSetDecText caption(&mainWindow);
    caption.setObjectName(QStringLiteral("caption"));
    ExpectReadable(caption);
    TFrmMsgBox missing(&mainWindow);
    // The label and the list are filled so that the box has text in both to check.
    missing.lblCode->setText(MissingFilesText(QStringLiteral("trip.vlpj")));
    missing.filelist->addItem(QStringLiteral("/photos/b.jpg"));
    ExpectReadable(missing);
    TFrmAbout about(&mainWindow);
    ExpectReadable(about);
    TFrmPublish publish(&mainWindow, project, PublishKind::Movie, TestDir());
    ExpectReadable(publish);
    TFrmTemplateSet templates(&mainWindow, project);
    ExpectReadable(templates);
    TFrmMusicSet music(&mainWindow, project);
    ExpectReadable(music);
    TFrmProcess progress(&mainWindow, project, PublishKind::Movie);
    ExpectReadable(progress);
}

TEST_F(DialogLookTest, TheCaptionDialogsLinkGroupStaysDarkUnderAnOwnerWithItsOwnStyle)
{
    // An owner's style sheet reaches the widgets of the forms it owns; the link group and its
    // "apply to all photos" box once drew light that way.
    QWidget owner;
    // This light background cascades through the style sheet to the caption form, which is the
    // owner's child.
    owner.setStyleSheet(QStringLiteral("background: rgb(200,200,200);"));
    TFrmSetDecText caption(&owner);
    caption.setObjectName(QStringLiteral("caption"));
    caption.EdtUrl->setText(QStringLiteral("https://example.org/harbour"));
    // The form is checked in both tick states, because the box and what it enables may draw
    // differently in each.
    for (const bool ticked : {false, true}) {
        caption.ChkAll->setChecked(ticked);
        ExpectReadable(caption);
    }
}

TEST_F(DialogLookTest, TickedUntickedAndDisabledBoxesLookDifferent)
{
    TFrmSetDecText form(&mainWindow);
    QList<QImage> looks;
    // Each of the four combinations builds a fresh box of the same size under the form, so it
    // takes the form's style. The images can then be compared whole.
    for (const auto &[ticked, enabled] : {std::pair{false, true}, {true, true}, {false, false}, {true, false}}) {
        QCheckBox box(QStringLiteral("Box"), &form);
        box.setChecked(ticked);
        box.setEnabled(enabled);
        box.resize(80, 20);
        box.ensurePolished();
        looks << box.grab().toImage();
    }
    // All six pairs of the four images are compared once each.
    for (int i = 0; i < looks.size(); ++i) {
        for (int j = i + 1; j < looks.size(); ++j)
            EXPECT_NE(looks[i], looks[j]) << i << " and " << j << " look alike";
    }
}

TEST_F(DialogLookTest, MessageBoxesTakeTheDarkLookWithTheirIcon)
{
    SetPrompts(nullptr); // the real message box
    bool seen = false;
    // The callback runs while the box is up. Accepting the box lets ShowMessage return, and seen
    // proves the callback ran at all.
    WhenShown<QMessageBox>([&](QMessageBox &box) {
        seen = true;
        EXPECT_EQ(box.palette().color(QPalette::Window), QColor(48, 48, 48));
        EXPECT_FALSE(box.iconPixmap().isNull());
        // ExpectReadable prints the object name in its failures, so this names the box in the
        // output.
        box.setObjectName(QStringLiteral("message"));
        ExpectReadable(box);
        box.accept();
    });
    ShowMessage(&mainWindow, QStringLiteral("Something to read"), PromptIcon::Warning);
    EXPECT_TRUE(seen);
}

TEST_F(DialogLookTest, FileDialogsReadWellAndUseTheWindowsWords)
{
    SetPrompts(nullptr); // the real file dialogs
    const QString folder = TestDir();
    MakePicture(QStringLiteral("harbour.png"));
    // Also under an owner whose style sheet would hand its light look down to the dialog.
    QWidget styledOwner;
    // This owner's style sheet would give the save dialog light text on a light ground if it
    // reached the dialog.
    styledOwner.setStyleSheet(QStringLiteral("QWidget { color: rgb(200,200,200); background: rgb(230,230,230); }"));
    const struct {
        QString title, accept;
        bool save;
        QWidget *owner;
    } cases[] = {
        {QStringLiteral("Add Photos"), QStringLiteral("Add"), false, &mainWindow},
        {QStringLiteral("Save Project As"), QStringLiteral("Save"), true, &styledOwner},
    };
    for (const auto &c : cases) {
        FileDialogRequest request;
        request.filter = QStringLiteral("Pictures (*.png)|*.png");
        request.initialFolder = folder;
        request.title = c.title;
        request.acceptLabel = c.accept;
        bool seen = false;
        // Rejecting the dialog makes OpenFiles or SaveFile return an empty result, which the
        // checks below rely on.
        WhenShown<QFileDialog>([&](QFileDialog &dialog) {
            seen = true;
            EXPECT_EQ(dialog.windowTitle(), c.title);
            EXPECT_EQ(dialog.labelText(QFileDialog::Accept), c.accept);
            EXPECT_EQ(dialog.labelText(QFileDialog::FileType), QStringLiteral("Files of type:"));
            dialog.setObjectName(c.title);
            ExpectReadable(dialog);
            dialog.reject();
        });
        if (c.save)
            EXPECT_TRUE(Prompts().SaveFile(c.owner, request).isEmpty());
        else
            EXPECT_TRUE(Prompts().OpenFiles(c.owner, request).isEmpty());
        EXPECT_TRUE(seen) << c.title.toStdString();
    }
}

// The help names every button, box and field in bold as the window shows it, in the editor UI's
// pages or in the dialogs with the interface texts applied ("Photo quality", not "Image Quality").
TEST_F(DialogLookTest, HelpNamesTheControlsAsTheWindowShowsThem)
{
    qputenv("SDL_AUDIODRIVER", "dummy");
    QSet<QString> shown;
    // Texts are normalised the way the help writes them. For example, "&Photo quality:" becomes
    // "Photo quality", and a trailing " ▾" is dropped.
    const auto add = [&](QString text) {
        text.remove(u'&');
        text = text.trimmed();
        if (text.endsWith(u':'))
            text.chop(1);
        text.remove(QStringLiteral(" \u25be")); // a button that opens a menu
        shown.insert(text.trimmed());
    };
    TProjItem project;
    AddPhoto(project, MakePicture(QStringLiteral("a.png")));
    TFrmPublish publish(&mainWindow, project, PublishKind::Movie, TestDir());
    TFrmTemplateSet templates(&mainWindow, project);
    TFrmMusicSet music(&mainWindow, project);
    TFrmProcess progress(&mainWindow, project, PublishKind::Movie);
    TFrmSetDecText caption(&mainWindow);
    // Only these five forms feed the set of shown texts, along with the QML texts below.
    for (QWidget *form : std::initializer_list<QWidget *>{&publish, &templates, &music, &progress, &caption}) {
        for (const QWidget *widget : form->findChildren<QWidget *>()) {
            if (const auto *label = qobject_cast<const QLabel *>(widget))
                add(label->text());
            else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
                add(button->text());
            else if (const auto *group = qobject_cast<const QGroupBox *>(widget))
                add(group->title());
        }
    }
    const QString movie = QString::fromUtf8(ReadTestFile(QStringLiteral(LUMIVUE_SOURCE_DIR "/data/editor/EditorUI.qml")));
    static const QRegularExpression movieText(QStringLiteral(R"re((?:text|title|action): "([^"]*)")re"));
    for (const QRegularExpressionMatch &match : movieText.globalMatch(movie)) {
        QString text = match.captured(1);
        // The QML writes these characters as escapes. Turning them into the real characters lets
        // them match the help's ellipses.
        text.replace(QStringLiteral("\\u2026"), QStringLiteral("\u2026")).replace(QStringLiteral("\\u25be"), QStringLiteral("\u25be"));
        add(text);
    }
    // A bold term containing another tag does not match, so it is not checked.
    static const QRegularExpression bold(QStringLiteral("<b>([^<]*)</b>"));
    int named = 0;
    for (const QFileInfo &page : QDir(QStringLiteral(LUMIVUE_SOURCE_DIR "/data/help/pages")).entryInfoList({QStringLiteral("*.html")})) {
        const QString text = QString::fromUtf8(ReadTestFile(page.filePath()));
        for (const QRegularExpressionMatch &match : bold.globalMatch(text)) {
            // "&hellip;" becomes the ellipsis character, so "Add Photos&hellip;" is compared as
            // "Add Photos…".
            const QString term = match.captured(1).replace(QStringLiteral("&hellip;"), QStringLiteral("\u2026"));
            EXPECT_TRUE(shown.contains(term)) << page.fileName().toStdString() << ": \"" << term.toStdString()
                                              << "\" is not what the window says";
            ++named;
        }
    }
    // At least eleven bold terms must be found, so the test fails if the pages are missing or
    // carry no bold names.
    EXPECT_GT(named, 10);
}

TEST_F(DialogLookTest, CaptionDialogSaysWhichPhotoItEdits)
{
    TProjItem project;
    AddPhoto(project, TestDir() + QStringLiteral("a.png"));
    AddPhoto(project, TestDir() + QStringLiteral("harbour.jpg"));
    QString said;
    WhenShown<TFrmSetDecText>([&](TFrmSetDecText &dialog) {
        said = dialog.lblPhoto->text();
        // Tab leaves the description; Ctrl+Tab types a tab into it.
        dialog.MemText->setFocus();
        // The event goes straight to the description field. Ctrl+Tab must type a tab even though
        // the field's Tab moves focus.
        QKeyEvent controlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
        QCoreApplication::sendEvent(dialog.MemText, &controlTab);
        EXPECT_EQ(dialog.MemText->toPlainText(), QStringLiteral("\t"));
        EXPECT_TRUE(dialog.MemText->tabChangesFocus());
        dialog.reject();
    });
    // Index 1 is the second of two photos, hence "Photo 2 of 2" with that photo's file name.
    EditPhotoDescription(&mainWindow, project, 1);
    EXPECT_EQ(said, QStringLiteral("Photo 2 of 2: harbour.jpg"));
}
