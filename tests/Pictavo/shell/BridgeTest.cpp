// The editor UI bridge: request and invoke texts, the command table, and the commands' effects.

#include "ShellFixture.h"
#include "../dialogs/DialogFixture.h"
#include "shell/bridge/ShockwaveEx.h"
#include "photos/UPhotoList.h"
#include "platform/FileLocations.h"
#include "platform/WindowMessages.h"
#include "publish/WebGalleryOutput.h"

#include <QMouseEvent>

// MakeInvokeText wraps the name and each argument in <string> elements. With no arguments it still
// writes one empty <string>. Ampersands and angle brackets pass through as they are.
TEST(FlashTexts, InvokeTextIsBuiltByConcatenationWithoutEscaping)
{
    EXPECT_EQ(MakeInvokeText(QStringLiteral("SetReLoadImage")),
              QStringLiteral("<invoke name=\"SetReLoadImage\" returntype=\"xml\"><arguments>"
                             "<string></string></arguments></invoke>"));
    EXPECT_EQ(MakeInvokeText(QStringLiteral("UpdateThumbImg"), {QStringLiteral("/a&b/<x>.jpeg"), QStringLiteral("3")}),
              QStringLiteral("<invoke name=\"UpdateThumbImg\" returntype=\"xml\"><arguments>"
                             "<string>/a&b/<x>.jpeg</string><string>3</string></arguments></invoke>"));
}

TEST(FlashTexts, InvokeTextsReadBackLenientlyWithNestedXml)
{
    const QString photos = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <photos><photo><thumb>/t/a&b.jpeg</thumb>"
        "<title><string>odd</string></title></photo></photos>");
    // The arguments hold a whole XML document, a bare ampersand and even the text "</arguments>".
    // The parse still gives back exactly the two texts that were put in.
    const auto call = ParseInvokeText(MakeInvokeText(QStringLiteral("AddPhoto"), {photos, QStringLiteral("x</arguments>")}));
    ASSERT_TRUE(call);
    EXPECT_EQ(call->function, QStringLiteral("AddPhoto"));
    EXPECT_EQ(call->arguments, QStringList({photos, QStringLiteral("x</arguments>")}));
    // Text that is not an invoke gives an empty result rather than throwing.
    EXPECT_FALSE(ParseInvokeText(QStringLiteral("<call/>")));
}

TEST(FlashTexts, RequestArgumentsAreTheTextsOfTheLastChild)
{
    // Arguments are the texts of the children of the request's last child, whatever their tag, so
    // the <number> element reads as "2".
    const TFlashRequest request(QStringLiteral(
        "<invoke name=\"DelPhoto\" returntype=\"xml\"><arguments><string>4-9-</string>"
        "<number>2</number></arguments></invoke>"));
    EXPECT_EQ(request.Name(), QStringLiteral("DelPhoto"));
    EXPECT_EQ(request.Argument(0), QStringLiteral("4-9-"));
    EXPECT_EQ(request.IntArgument(1), 2);
    // An index past the end gives an empty string. IntArgument throws both for that case and for
    // text that is not an integer, such as "4-9-". IntArgumentOr returns the fallback instead.
    EXPECT_EQ(request.Argument(2), QString());
    EXPECT_THROW(request.IntArgument(0), AppError);
    EXPECT_THROW(request.IntArgument(2), AppError);
    EXPECT_EQ(request.IntArgumentOr(0, 0), 0);
    // An unclosed element throws while the request is being built.
    EXPECT_THROW(TFlashRequest(QStringLiteral("<invoke name=\"x\"")), AppError);
}

class BridgeTest : public ShellTest {};

TEST_F(BridgeTest, EachCommandReachesItsHandlerAndCaseMatters)
{
    OpenWindow();
    struct Case {
        const char *name;
        QStringList arguments;
        const char *handedOver; // what the features saw; empty: nothing
    };
    // Names are matched exactly. "Menu_ABout" reaches ShowAbout, but "Menu_About", other spellings
    // with different case and unknown names reach nothing.
    const Case cases[] = {
        {"Menu_New", {}, "NewProject"},
        {"Menu_Open", {}, "OpenProjectDialog"},
        {"Menu_Save", {}, "SaveProject"},
        {"Menu_SaveAs", {}, "SaveProjectAs"},
        {"Menu_ABout", {}, "ShowAbout"},
        {"SetDesction", {QStringLiteral("3")}, "EditDescription 3"},
        {"EditPhoto", {QStringLiteral("2")}, "EditPhoto 2"},
        {"AddMusic", {}, "MusicSettings"},
        {"SetTemplate", {}, "TemplateSettings"},
        {"Menu_About", {}, ""},
        {"menu_new", {}, ""},
        {"MENU_SAVE", {}, ""},
        {"Addmusic", {}, ""},
        {"NoSuchCommand", {}, ""},
    };
    for (const Case &c : cases) {
        // Cleared for each case, so the joined list holds only this command's calls. An empty
        // handedOver expects an empty join.
        features->calls.clear();
        Command(QString::fromLatin1(c.name), c.arguments);
        EXPECT_EQ(features->calls.join(u','), QString::fromLatin1(c.handedOver)) << c.name;
    }
    // Ignored command names raise no message either.
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(BridgeTest, CommandsRunLaterFromTheEventLoopInTheOrderSent)
{
    OpenWindow();
    // Injected commands are posted, not run, so nothing reaches the features until the window's
    // posted events are delivered.
    control->InjectCommand(QStringLiteral("SetTemplate"));
    control->InjectCommand(QStringLiteral("Menu_ABout"));
    control->InjectCommand(QStringLiteral("AddMusic"));
    EXPECT_TRUE(features->calls.isEmpty());
    QCoreApplication::sendPostedEvents(window.get());
    // Delivered in the order they were injected.
    EXPECT_EQ(features->calls, QStringList({"TemplateSettings", "ShowAbout", "MusicSettings"}));
}

TEST_F(BridgeTest, ErrorsOfACommandAreShownAndTheProgramGoesOn)
{
    OpenWindow();
    // The unclosed invoke is reported as a prompt rather than escaping the event loop.
    control->Inject(QStringLiteral("<invoke name=\"Menu_New\""));
    QCoreApplication::sendPostedEvents(window.get());
    // "first" is not an integer, so the handler stops before reaching the features and shows the
    // conversion message under the program's caption.
    Command(QStringLiteral("SetDesction"), {QStringLiteral("first")});
    ASSERT_EQ(prompts.messages.size(), 2);
    EXPECT_TRUE(prompts.messages[0].contains(QStringLiteral("not valid XML")));
    EXPECT_EQ(prompts.messages[1], QStringLiteral("'first' is not a valid integer value"));
    EXPECT_EQ(prompts.captions[1], QStringLiteral("Vexasoft Lumivue"));
    EXPECT_TRUE(features->calls.isEmpty());
    // After both failures a valid command still runs.
    Command(QStringLiteral("Menu_New"));
    EXPECT_EQ(features->calls, QStringList({"NewProject"}));
}

TEST_F(BridgeTest, TemplateSelectedStoresTheChoiceAndEnablesImageReloads)
{
    TFrmmain &main = OpenWindow();
    // A photo is in the project, but no template has been chosen yet.
    AddPhotoToProject(main.Project(), MakePicture(QStringLiteral("p.png")), {}, -1);
    // Before any template choice, changes to the photo list never ask for a reload.
    Command(QStringLiteral("RefreshPhoto"), {QStringLiteral("1-")});
    EXPECT_FALSE(control->log.contains(QStringLiteral("SetReLoadImage")));

    // Template_Selected takes the offset, the size and the ID in that order. The ID "x" becomes 0,
    // and the choice alone sends nothing to the control.
    Command(QStringLiteral("Template_Selected"),
            {QStringLiteral("1200"), QStringLiteral("56000"), QStringLiteral("x")});
    const TTemplate *templ = main.Project().Template();
    EXPECT_EQ(templ->TemplateID(), 0);
    EXPECT_EQ(templ->SelectOffset(), 1200u);
    EXPECT_EQ(templ->SelectSize(), 56000u);
    EXPECT_TRUE(main.TemplateSelected());
    EXPECT_TRUE(control->log.isEmpty());

    // 4294967297 is 2^32 + 1, so it wraps to 1 when stored as an unsigned 32-bit value. The same
    // template object now has ID 12.
    Command(QStringLiteral("Template_Selected"),
            {QStringLiteral("4294967297"), QStringLiteral("7"), QStringLiteral("12")});
    EXPECT_EQ(templ->TemplateID(), 12);
    EXPECT_EQ(templ->SelectOffset(), 1u); // a 64-bit value stored as unsigned 32-bit

    Command(QStringLiteral("RefreshPhoto"), {QStringLiteral("1-")});
    // Once a template is chosen, a photo-list change asks the control to reload its images and
    // then stops it playing.
    EXPECT_EQ(control->log, QStringList({"SetReLoadImage", "<StopPlay>"}));
}

TEST_F(BridgeTest, PublishCommandsNeedPhotosThenApplyTheDialogsChoice)
{
    TFrmmain &main = OpenWindow();
    // With no photos, every publish command only warns with msg_thereis and opens no dialog.
    Command(QStringLiteral("BuildSWF"));
    EXPECT_EQ(prompts.messages, QStringList({LangText(QStringLiteral("msg_thereis"))}));
    EXPECT_EQ(prompts.icons, std::vector<PromptIcon>({PromptIcon::Warning}));
    EXPECT_TRUE(features->calls.isEmpty());

    AddPhotoToProject(main.Project(), MakePicture(QStringLiteral("p.png")), {}, -1);
    // The dialog's 800.4 by 449.6 is rounded to the 800x450 export. Its folder and Classic43
    // aspect are stored in the project's settings, along with an image quality of 100.
    features->publishChoice = PublishChoice{800.4, 449.6, 2, QStringLiteral("/out"), PublishChoice::Classic43};
    Command(QStringLiteral("BuildHTML"));
    // BuildHTML opens the settings dialog for kind 2 and then exports kind 2.
    EXPECT_EQ(features->calls, QStringList({"PublishSettings 2 play 0 loop 0", "Export 2 800x450"}));
    const TSeting *seting = main.Project().Seting();
    EXPECT_EQ(seting->ImgQuality(), 100);
    EXPECT_EQ(seting->OutPut(), QStringLiteral("/out"));
    EXPECT_EQ(seting->OutType(), st_43);
    EXPECT_EQ(main.Project().OutputKind(), PublishKind::WebPage);

    // A cancelled dialog still records the kind and exports nothing.
    features->calls.clear();
    // No choice stands for a cancelled dialog. The settings call still happens and the output kind
    // is still recorded, but no Export follows.
    features->publishChoice.reset();
    Command(QStringLiteral("BuildEmail"));
    EXPECT_EQ(features->calls, QStringList({"PublishSettings 3 play 0 loop 0"}));
    EXPECT_EQ(main.Project().OutputKind(), PublishKind::Email);

    features->calls.clear();
    // BuildWeb is kind 6, the web gallery.
    Command(QStringLiteral("BuildWeb"));
    EXPECT_EQ(features->calls, QStringList({"PublishSettings 6 play 0 loop 0"}));
    EXPECT_EQ(main.Project().OutputKind(), PublishKind::WebGallery);
}

TEST_F(BridgeTest, ScreenSaverPlaysAndLoopsButTheProjectKeepsItsChoice)
{
    TFrmmain &main = OpenWindow();
    AddPhotoToProject(main.Project(), MakePicture(QStringLiteral("p.png")), {}, -1);
    TTemplate *templ = main.Project().Template();
    templ->SetAutoPlay(false);
    templ->SetAutoLoop(true);
    // For the screen saver (kind 4) the dialog is offered play 1 and loop 1, even though the
    // template holds autoplay off and loop on. The template's own values stay as they were.
    Command(QStringLiteral("BuildSRC")); // cancelled
    EXPECT_EQ(features->calls, QStringList({"PublishSettings 4 play 1 loop 1"}));
    EXPECT_FALSE(templ->AutoPlay());
    EXPECT_TRUE(templ->AutoLoop());

    features->publishChoice = PublishChoice{640, 480, 0, {}, PublishChoice::Custom};
    templ->SetAutoLoop(false);
    // An accepted screen saver export also leaves the template's settings as they were: loop, now
    // off, stays off.
    Command(QStringLiteral("BuildSRC"));
    EXPECT_FALSE(templ->AutoPlay());
    EXPECT_FALSE(templ->AutoLoop());
}

TEST_F(BridgeTest, PreviewIsSizedToTheControlAndTheSizeIsRestored)
{
    TFrmmain &main = OpenWindow();
    AddPhotoToProject(main.Project(), MakePicture(QStringLiteral("p.png")), {}, -1);
    main.show();
    // 26 and 24 are the height the window takes up around the control here, as the assert below
    // confirms, leaving the control 535 high.
    main.resize(700, 535 + 26 + 24);
    QCoreApplication::processEvents();
    ASSERT_EQ(control->Widget()->height(), 535);
    Command(QStringLiteral("PreViewFlash"));
    // The preview exports kind 5 at 520x360. The project's own size stays 960 by 540.
    EXPECT_EQ(features->calls, QStringList({"Export 5 520x360"}));
    EXPECT_EQ(main.Project().Seting()->Width(), 960);
    EXPECT_EQ(main.Project().Seting()->Height(), 540);
    EXPECT_EQ(main.Project().OutputKind(), PublishKind::Preview);
}

TEST_F(BridgeTest, PreviewReadyHandsTheMovieOverOnlyWhenItExists)
{
    OpenWindow();
    // Without TempFlash.swf in the work folder, PreviewReady hands nothing to the control.
    SendWindowMessage(window.get(), WindowMessage::PreviewReady);
    EXPECT_TRUE(control->calls.isEmpty());
    const QString movie = WorkFolder() + QStringLiteral("TempFlash.swf");
    WriteTestFile(movie, "FWS");
    SendWindowMessage(window.get(), WindowMessage::PreviewReady);
    // Once the movie exists, the control gets a PreViewFlash invoke naming its full path.
    EXPECT_EQ(control->calls, QStringList({MakeInvokeText(QStringLiteral("PreViewFlash"), {movie})}));

    // The preview's web gallery opens in the browser.
    TRecordingDesktop desktop;
    SetDesktop(&desktop);
    // With an index page in the preview gallery folder, PreviewReady opens that page as a file URL
    // through the desktop.
    WriteTestFile(PreviewGalleryFolder() + QStringLiteral("/index.html"), R"(<script id="gallery-data">{}</script>)");
    SendWindowMessage(window.get(), WindowMessage::PreviewReady);
    // Reset before the local desktop goes out of scope, so no later call reaches it.
    SetDesktop(nullptr);
    EXPECT_EQ(desktop.opened, QStringList({QUrl::fromLocalFile(PreviewGalleryFolder() + "/index.html").toString()}));
}

// "Play a Gallery Movie...": a chosen file that is no published movie is refused with the reason,
// nothing is opened; a cancelled choice does nothing. An e-mail too large for mail leads to the
// web gallery's publish settings.
TEST_F(BridgeTest, PlayingAMovieAndTheWebGalleryInsteadOfAnEmail)
{
    OpenWindow();
    TRecordingDesktop desktop;
    SetDesktop(&desktop);
    // Nothing is queued in prompts.files, so the open dialog counts as cancelled and nothing is
    // shown.
    Command(QStringLiteral("PlayMovie"));
    EXPECT_TRUE(prompts.messages.isEmpty());
    WriteTestFile(TestDir() + "notes.swf", "just some text");
    // The queued file is what the next open dialog returns.
    prompts.files.push_back({TestDir() + "notes.swf"});
    Command(QStringLiteral("PlayMovie"));
    SetDesktop(nullptr);
    EXPECT_EQ(prompts.messages, QStringList({QStringLiteral("This file is not a gallery published by Lumivue.")}));
    EXPECT_TRUE(desktop.opened.isEmpty());

    AddPhotoToProject(window->Project(), MakePicture(QStringLiteral("p.png")), {}, -1);
    // This message goes to the web gallery's settings (kind 6), which needs the photo added just
    // before.
    SendWindowMessage(window.get(), WindowMessage::PublishWebGallery);
    EXPECT_EQ(features->calls, QStringList({"PublishSettings 6 play 0 loop 0"}));
}

TEST_F(BridgeTest, TemplateChangesAreSentWithAReloadOnRequest)
{
    TFrmmain &main = OpenWindow();
    // The drag type is sent as "influence move" inside SetTemplateInfo. A last argument of 1 adds
    // ReLoadSelectedTemplate, and 0 sends the info alone, so the log grows by one.
    main.Project().Template()->SetDragType(st_Influence);
    SendWindowMessage(window.get(), WindowMessage::TemplateChanged, 0, 1);
    ASSERT_EQ(control->log, QStringList({"SetTemplateInfo", "ReLoadSelectedTemplate"}));
    EXPECT_TRUE(control->calls[0].contains(QStringLiteral("<dragtype>influence move</dragtype>")));
    SendWindowMessage(window.get(), WindowMessage::TemplateChanged, 0, 0);
    EXPECT_EQ(control->log.size(), 3);
}

TEST_F(BridgeTest, ARightClickOnTheUIAsksItForItsMenuInstead)
{
    OpenWindow();
    int pressesSeen = 0;
    struct Counter : QObject {
        int &seen;
        explicit Counter(int &s) : seen(s) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::MouseButtonPress)
                ++seen;
            return false;
        }
    } counter(pressesSeen);
    // The counter sees only the presses that get through to the control's widget.
    control->Widget()->installEventFilter(&counter);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    // The right press is swallowed before the widget and a menu request is posted instead. It
    // arrives as PopuRightMenu only once posted events are delivered.
    QCoreApplication::sendEvent(control->Widget(), &right);
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(control->Widget(), &left);
    EXPECT_EQ(pressesSeen, 1); // only the left press reached the control
    QCoreApplication::sendPostedEvents(window.get());
    EXPECT_EQ(control->log, QStringList({"PopuRightMenu"}));
}

TEST_F(BridgeTest, UICallsThatFailAreShownByTheDefaultHandler)
{
    OpenWindow();
    // PopuRightMenu is made to fail, so the posted context-menu message ends in a prompt carrying
    // the control's error text.
    control->failing.insert(QStringLiteral("PopuRightMenu"));
    PostWindowMessage(window.get(), WindowMessage::UIContextMenu);
    QCoreApplication::sendPostedEvents(window.get());
    EXPECT_EQ(prompts.messages, QStringList({"no function"}));
}

TEST(ShockwaveFlashEx, ClickEventsAndTheMouseLock)
{
    auto player = std::make_unique<TRecordingFlashControl>();
    QWidget *surface = player->Widget();
    TShockwaveFlashEx control(std::move(player));
    QStringList seen;
    // TShockwaveFlashEx watches the player's widget. A left press and release give "down" with the
    // point and then "click", and a key press gives its key code.
    control.OnMouseDown = [&](Qt::MouseButton, Qt::KeyboardModifiers, QPoint at) {
        seen << QStringLiteral("down %1,%2").arg(at.x()).arg(at.y());
    };
    control.OnClick = [&] { seen << QStringLiteral("click"); };
    control.OnKeyDown = [&](int key) { seen << QStringLiteral("key %1").arg(key); };
    struct Reached : QObject {
        int count = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
            return false;
        }
    } reached;
    // Filters installed later run first; this one sits behind the control's, like the movie.
    surface->removeEventFilter(&control);
    // Installed before the control's filter is installed again, so the control sees each event
    // first.
    surface->installEventFilter(&reached);
    surface->installEventFilter(&control);

    const auto send = [&](QEvent::Type type, Qt::MouseButton button) {
        QMouseEvent event(type, QPointF(3, 4), QPointF(3, 4), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &event);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(surface, &key);
    EXPECT_EQ(seen, QStringList({"down 3,4", "click", QStringLiteral("key %1").arg(int(Qt::Key_A))}));
    // Unlocked, both the left press and the release pass on to the filter behind.
    EXPECT_EQ(reached.count, 2);

    // With the lock set, the left press and release stop at the control. The right press is
    // swallowed as well, so the count stays 2.
    control.LockMouseClick = true;
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton);
    send(QEvent::MouseButtonPress, Qt::RightButton); // swallowed: the control shows no menu
    EXPECT_EQ(reached.count, 2);
}
