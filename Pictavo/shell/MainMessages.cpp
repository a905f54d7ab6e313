// The main window's messages: the editor UI's requests, the window's own messages and those of
// other programs, delivered by the instance channel.

#include "UMain.h"

#include "UMainFeatures.h"
#include "platform/DefaultErrorHandler.h"
#include "platform/Desktop.h"
#include "platform/FileLocations.h"
#include "platform/SingleInstance.h"
#include "platform/WindowMessages.h"
#include "project/UDataDef.h"
#include "publish/WebGallery.h"
#include "publish/WebGalleryOutput.h"
#include "shell/bridge/ParseFlashFunc.h"
#include "templates/TemplateInfo.h"

#include <QFileInfo>

void TFrmmain::PostCommand(const QString &name)
{
    PostWindowMessage(this, WindowMessage::UICommand, 0, 0, MakeInvokeText(name));
}

void TFrmmain::flashplayerFlashCall(const QString &request)
{
    // The command runs later from the event loop, never inside the control's call.
    PostWindowMessage(this, WindowMessage::UICommand, 0, 0, request);
}

bool TFrmmain::event(QEvent *event)
{
    // Every change of the project arrives as a message (commands, dialogs they open, other
    // programs), so the title follows the project once each one is handled.
    const bool handled = HandleMessage(event);
    if (event->type() >= QEvent::User)
        RefreshTitle();
    return handled || QWidget::event(event);
}

bool TFrmmain::HandleMessage(QEvent *event)
{
    switch (int(event->type())) {
    case WindowMessage::UICommand: {
        const QString request = static_cast<TMessageEvent *>(event)->text();
        RunGuarded([&] { HandleUICommand(request); });
        return true;
    }
    case WindowMessage::UIContextMenu:
        RunGuarded([&] { CallUI(QStringLiteral("PopuRightMenu")); });
        return true;
    case WindowMessage::Repaint:
        repaint();
        return true;
    case WindowMessage::TemplateChanged: {
        const qint64 lParam = static_cast<TMessageEvent *>(event)->lParam();
        RunGuarded([&] {
            CallUI(QStringLiteral("SetTemplateInfo"), {MakeTemplateInfoXml(*m_project->Template())});
            if (lParam == 1)
                CallUI(QStringLiteral("ReLoadSelectedTemplate"));
        });
        return true;
    }
    case WindowMessage::PreviewReady:
        RunGuarded([&] {
            const QString movie = WorkFolder() + QStringLiteral("TempFlash.swf");
            if (QFileInfo::exists(movie))
                CallUI(QStringLiteral("PreViewFlash"), {movie});
            // The movie plays nowhere today: the preview opens as a web gallery in the browser.
            if (IsWebGalleryFolder(PreviewGalleryFolder()))
                Desktop().OpenUrl(WebGalleryPageUrl(PreviewGalleryFolder()));
        });
        return true;
    case WindowMessage::PhotoEdited: {
        auto *message = static_cast<TMessageEvent *>(event);
        RunGuarded([&] { m_features->PhotoEdited(*this, message->wParam(), message->lParam()); });
        return true;
    }
    case WindowMessage::Restore:
        RestoreApplication();
        return true;
    case WindowMessage::PublishWebGallery:
        RunGuarded([&] { PublishCommand(PublishKind::WebGallery); });
        return true;
    default:
        return false;
    }
}

void TFrmmain::HandleInstanceMessage(const InstanceMessage &message)
{
    switch (message.message) {
    case WindowMessage::CopyData:
        RunGuarded([&] { HandleCopyData(message.data); });
        break;
    case WindowMessage::PhotoEdited:
    case WindowMessage::Repaint:
    case WindowMessage::Restore:
        PostWindowMessage(this, int(message.message), message.wParam, message.lParam);
        break;
    default:
        break;
    }
}

void TFrmmain::HandleCopyData(const QByteArray &data)
{
    const QString path = TInstanceChannel::PathFromCopyData(data);
    if (!path.isEmpty() && QFileInfo(path).isFile())
        m_features->OpenProject(*this, path);
    RestoreApplication();
}

void TFrmmain::RestoreApplication()
{
    if (isMinimized())
        setWindowState(m_shownState);
    raise();
    activateWindow();
}
