// The program's start with its window: the checks before it, the window, the event loop.

#include "UMain.h"

#include "platform/AppError.h"
#include "platform/DefaultErrorHandler.h"
#include "platform/FileLocations.h"
#include "platform/Prompts.h"
#include "platform/SingleInstance.h"
#include "platform/ULanguage.h"
#include "platform/WindowMessages.h"
#include "shell/bridge/QuickFlashPlayer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QQuickWindow>
#include <QUrl>
#include <memory>
#include <optional>

QString DefaultNotifyEndpoint()
{
    return TInstanceChannel::DefaultName();
}

std::optional<int> CheckBeforeWindow(const FlashControlFactory &makeControl,
                                     const QStringList &parameters, TInstanceChannel &channel)
{
    try {
        makeControl();
    } catch (const std::exception &) {
        const PromptAnswer answer = Prompts().Message(
            nullptr, LangText(QStringLiteral("msg_adobe_flash_player")),
            LangText(QStringLiteral("msg_flash_player_detection")), PromptButtons::OkCancel,
            PromptIcon::Warning);
        if (answer == PromptAnswer::Ok)
            QDesktopServices::openUrl(
                QUrl::fromLocalFile(ProgramFile(QStringLiteral("install_flash_player_ax.exe"))));
        return 1;
    }
    if (channel.Claim())
        return std::nullopt;
    QList<InstanceMessage> messages{{WindowMessage::Restore, 0, 0, {}}};
    // The running instance has a working folder of its own: a relative path is resolved here.
    if (!parameters.isEmpty())
        messages << TInstanceChannel::CopyDataMessage(QFileInfo(parameters.first()).absoluteFilePath());
    channel.Forward(messages);
    return 0;
}

int RunGalleryMaker(int argc, char **argv)
{
    TApplication app(argc, argv);
    // Ties the windows to the installed desktop entry (its icon and name in task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("lumivue"));
    // The software scene graph draws the editor UI everywhere, also where OpenGL is missing.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    const QStringList parameters = app.arguments().mid(1);
    const FlashControlFactory makeControl = [] {
        return std::unique_ptr<TShockwaveFlash>(std::make_unique<TQuickFlashPlayer>());
    };
    LoadProgramLanguage();
    TInstanceChannel channel;
    if (const std::optional<int> exitCode = CheckBeforeWindow(makeControl, parameters, channel))
        return *exitCode;
    try {
        StartRunFolder();
    } catch (const AppError &error) {
        ShowMessage(nullptr, error.message(), PromptIcon::Error);
        return 1;
    }

    TFrmmain window(makeControl, parameters);
    window.SetNotifyEndpoint(channel.Name());
    QObject::connect(&channel, &TInstanceChannel::messageReceived, &window,
                     [&window](const InstanceMessage &message) {
                         window.HandleInstanceMessage(message);
                     });
    window.show();
    return app.exec();
}
