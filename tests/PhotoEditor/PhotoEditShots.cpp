// Takes the README's screenshots of photo editing: the main window with the sample photos hands
// them to the photo editor (run in this process in place of Phototrim.exe, on the same list and
// endpoint), which crops, writes a caption, shows the effect browser with a parameter, applies
// it and saves; the main window then shows the edited photo's thumbnail. Run it on an X server
// with a window manager, LUMIVUE_HOME naming a program folder:
//   PhotoEditShots out-folder photo1.jpg photo2.jpg ...

#include "EditorOptions.h"
#include "PhotoEditorWindow.h"
#include "ShockwaveEx.h"
#include "ToolPanels.h"
#include "ULanguage.h"
#include "UMain.h"
#include "ParseFlashFunc.h"
#include "platform/DefaultErrorHandler.h"
#include "platform/Desktop.h"
#include "platform/Prompts.h"
#include "platform/QuickFlashPlayer.h"
#include "platform/SingleInstance.h"
#include "platform/WindowMessages.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <cstdio>
#include <memory>

namespace {

class ChosenPhotos final : public TPrompts {
public:
    explicit ChosenPhotos(QStringList photos) : m_photos(std::move(photos)) {}
    PromptAnswer Message(QWidget *, const QString &text, const QString &, PromptButtons, PromptIcon) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        return PromptAnswer::Ok;
    }
    QStringList OpenFiles(QWidget *, const FileDialogRequest &) override { return m_photos; }
    QString SaveFile(QWidget *, const FileDialogRequest &) override { return {}; }

private:
    QStringList m_photos;
};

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

void settle(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void mouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

void click(QWidget *widget, QPoint at)
{
    mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(widget, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void key(QWidget *widget, int code, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

void press(TPhotoEditorWindow &editor, const char *command)
{
    if (auto *button = editor.findChild<QToolButton *>(QString::fromLatin1(command) + QStringLiteral("Button")))
        button->click();
    settle(300);
}

bool shoot(QWidget &window, const QString &path)
{
    window.raise();
    window.activateWindow();
    settle(800);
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
    ChosenPhotos prompts(arguments.mid(1));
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
    settle(1500);
    auto &player = static_cast<TQuickFlashPlayer &>(window.FlashControl()->Player());
    QQuickItem *add = player.RootItem() ? player.RootItem()->findChild<QQuickItem *>(QStringLiteral("addPhotos")) : nullptr;
    if (!add) {
        std::fprintf(stderr, "the editor UI did not load\n");
        return 1;
    }
    const QPointF at = add->mapToScene(QPointF(add->width() / 2, add->height() / 2));
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, player.Widget()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(player.Widget(), &event);
    }
    settle(2500);

    // The UI's Edit on the second photo.
    PostWindowMessage(&window, WindowMessage::UICommand, 0, 0, MakeInvokeText(QStringLiteral("EditPhoto"), {QStringLiteral("1")}));
    settle(1500);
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
    click(view, QPoint(area.width() * 30 / 100, area.height() * 62 / 100));
    settle(300);
    if (auto *entry = view->findChild<QPlainTextEdit *>()) {
        for (const QChar c : QStringLiteral("Summer by the sea"))
            key(entry, c.toUpper().unicode(), QString(c));
        key(entry, Qt::Key_Return);
    }
    press(editor, "text");
    press(editor, "crop");
    mouse(view, QEvent::MouseButtonPress, QPoint(area.width() * 22 / 100, area.height() * 18 / 100), Qt::LeftButton);
    mouse(view, QEvent::MouseMove, QPoint(area.width() * 80 / 100, area.height() * 84 / 100), Qt::LeftButton);
    mouse(view, QEvent::MouseButtonRelease, QPoint(area.width() * 80 / 100, area.height() * 84 / 100), Qt::NoButton);
    if (!shoot(editor, out + QStringLiteral("photo-editor.png")))
        return 1;
    key(view, Qt::Key_Return);
    settle(300);

    // The effect browser with "Brightness" (the fourth cell) picked and its slider moved.
    press(editor, "effects");
    const int columns = std::max(1, (view->width() - 20) / 160);
    click(view, QPoint((3 % columns) * 160 + 80, (3 / columns) * 140 + 60));
    settle(300);
    if (QSlider *slider = editor.EffectPanel()->Parameter(0))
        slider->setValue(72);
    if (!shoot(editor, out + QStringLiteral("photo-editor-effects.png")))
        return 1;
    if (auto *apply = editor.findChild<QAbstractButton *>(QStringLiteral("applyEffect")))
        apply->click();
    press(editor, "save");
    settle(1500);

    // Back in the main window, which took the edited photo's thumbnail.
    editor.hide();
    if (!shoot(window, out + QStringLiteral("main-window-edited.png")))
        return 1;
    desktop.editor->Context().Close();
    SetDesktop(nullptr);
    SetPrompts(nullptr);
    return 0;
}
