// Takes the README's screenshots of photo editing: the main window with the sample photos hands
// them to the photo editor (run in this process in place of Phototrim.exe, on the same list and
// endpoint), which crops, writes a caption, turns the photo, shows the effect browser with a
// parameter, applies it and saves (the status bar saying so); the main window then shows the edited photo's thumbnail. Run it on an X server
// with a window manager, LUMIVUE_HOME naming a program folder:
//   PhotoEditShots out-folder photo1.jpg photo2.jpg ...

#include "ChosenPhotos.h"
#include "EditorOptions.h"
#include "PhotoEditorWindow.h"
#include "shell/bridge/ShockwaveEx.h"
#include "ToolPanels.h"
#include "platform/ULanguage.h"
#include "shell/UMain.h"
#include "shell/bridge/ParseFlashFunc.h"
#include "platform/DefaultErrorHandler.h"
#include "platform/Desktop.h"
#include "shell/bridge/QuickFlashPlayer.h"
#include "platform/SingleInstance.h"
#include "platform/WindowMessages.h"
#include "WidgetInput.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <cstdio>
#include <memory>

namespace {

// Starts the photo editor in this process instead of the program.
class InProcessEditor final : public TDesktop {
public:
    bool OpenUrl(const QUrl &) override { return true; }
    void ShowInFileManager(const QString &) override {}
    bool StartProgram(const QString &, const QStringList &arguments) override
    {
        editor = std::make_unique<TPhotoEditorWindow>();
        editor->resize(1180, 780);
        editor->move(40, 30);
        editor->show();
        editor->Start(ParseEditorOptions(arguments));
        return true;
    }
    QString FindProgram(const QStringList &) override { return {}; }

    std::unique_ptr<TPhotoEditorWindow> editor;
};

void press(TPhotoEditorWindow &editor, const char *command)
{
    if (auto *button = editor.findChild<QToolButton *>(QString::fromLatin1(command) + QStringLiteral("Button")))
        button->click();
    Settle(300);
}

bool shoot(QWidget &window, const QString &path)
{
    window.raise();
    window.activateWindow();
    Settle(800);
    const QPixmap shot = window.screen()->grabWindow(0).copy(window.frameGeometry());
    if (!shot.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: PhotoEditShots out-folder photo...\n");
        return 2;
    }
    const QString out = arguments[0] + u'/';
    TChosenPhotos prompts(arguments.mid(1));
    SetPrompts(&prompts);
    InProcessEditor desktop;
    SetDesktop(&desktop);
    LoadProgramLanguage();

    TInstanceChannel channel(QStringLiteral("lumivue-shots-%1").arg(QCoreApplication::applicationPid()));
    channel.Claim();
    TFrmmain window(
        [] { return std::unique_ptr<TShockwaveFlash>(std::make_unique<TQuickFlashPlayer>()); }, {});
    window.SetNotifyEndpoint(channel.Name());
    QObject::connect(&channel, &TInstanceChannel::messageReceived, &window,
                     [&window](const InstanceMessage &message) { window.HandleInstanceMessage(message); });
    window.show();
    Settle(1500);
    auto &player = static_cast<TQuickFlashPlayer &>(window.FlashControl()->Player());
    QQuickItem *add = player.RootItem() ? player.RootItem()->findChild<QQuickItem *>(QStringLiteral("addPhotos")) : nullptr;
    if (!add) {
        std::fprintf(stderr, "the editor UI did not load\n");
        return 1;
    }
    Click(player.Widget(), add->mapToScene(QPointF(add->width() / 2, add->height() / 2)));
    Settle(2500);

    // The UI's Edit on the second photo.
    PostWindowMessage(&window, WindowMessage::UICommand, 0, 0, MakeInvokeText(QStringLiteral("EditPhoto"), {QStringLiteral("1")}));
    Settle(1500);
    if (!desktop.editor) {
        std::fprintf(stderr, "the photo editor was not started\n");
        return 1;
    }
    TPhotoEditorWindow &editor = *desktop.editor;
    QWidget *view = editor.Context().View();
    if (!view) {
        std::fprintf(stderr, "the editing view is missing\n");
        return 1;
    }

    // A caption, then a crop being dragged around it.
    press(editor, "text");
    const QRect area = view->rect();
    Click(view, QPoint(area.width() * 30 / 100, area.height() * 62 / 100));
    Settle(300);
    if (auto *entry = view->findChild<QPlainTextEdit *>()) {
        Type(entry, QStringLiteral("Summer by the sea"));
        Key(entry, Qt::Key_Return);
    }
    press(editor, "text");
    press(editor, "crop");
    Drag(view, QPoint(area.width() * 22 / 100, area.height() * 18 / 100), QPoint(area.width() * 80 / 100, area.height() * 84 / 100));
    if (!shoot(editor, out + QStringLiteral("photo-editor.png")))
        return 1;
    Key(view, Qt::Key_Return);
    Settle(300);
    press(editor, "rotateRight");
    Settle(300);

    // The effect browser, previewing the photo cropped and turned, with "Brightness" (the fourth cell) picked and its slider moved.
    press(editor, "effects");
    const int columns = std::max(1, (view->width() - 20) / 160);
    Click(view, QPoint((3 % columns) * 160 + 80, (3 / columns) * 140 + 60));
    Settle(300);
    if (QSlider *slider = editor.EffectPanel()->Parameter(0))
        slider->setValue(72);
    if (!shoot(editor, out + QStringLiteral("photo-editor-effects.png")))
        return 1;
    if (auto *apply = editor.findChild<QAbstractButton *>(QStringLiteral("applyEffect")))
        apply->click();
    press(editor, "save");
    Settle(1500);
    // The status bar: the photo's own name and its size as turned.
    if (!shoot(editor, out + QStringLiteral("photo-editor-saved.png")))
        return 1;

    // Back in the main window, which took the edited photo's thumbnail.
    editor.hide();
    if (!shoot(window, out + QStringLiteral("main-window-edited.png")))
        return 1;
    desktop.editor->Context().Close();
    SetDesktop(nullptr);
    SetPrompts(nullptr);
    return 0;
}
