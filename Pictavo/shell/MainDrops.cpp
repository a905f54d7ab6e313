// Files dragged onto the main window: the hint while they are over it, and what a drop imports,
// opens or adds.

#include "UMain.h"

#include "UDroppedFiles.h"
#include "UMainFeatures.h"
#include "photos/UPhotoList.h"
#include "platform/DefaultErrorHandler.h"
#include "shell/bridge/UEditorInfo.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

void TFrmmain::ShowDropHint(bool shown)
{
    if (shown) {
        // The hint covers the panel less 24 pixels on each side. raise puts it above the panel's
        // other children.
        m_dropHint->setGeometry(m_pan->rect().adjusted(24, 24, -24, -24));
        m_dropHint->raise();
    }
    m_dropHint->setVisible(shown);
}

void TFrmmain::dragEnterEvent(QDragEnterEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // The drag is accepted only when at least one URL is a local file. Otherwise no hint appears
    // and Qt sends no drop.
    if (std::none_of(urls.begin(), urls.end(), [](const QUrl &url) { return url.isLocalFile(); }))
        return;
    event->acceptProposedAction();
    m_dropHint->setText(DropHintText(urls));
    ShowDropHint(true);
}

void TFrmmain::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void TFrmmain::dragLeaveEvent(QDragLeaveEvent *)
{
    ShowDropHint(false);
}

void TFrmmain::dropEvent(QDropEvent *event)
{
    ShowDropHint(false);
    event->acceptProposedAction();
    // The files are taken once the drop has ended, so the file manager is not kept waiting by
    // a question or a dialog.
    const QList<QUrl> urls = event->mimeData()->urls();
    // RefreshTitle runs outside the guarded call, so the title follows the project even when the
    // drop failed.
    QMetaObject::invokeMethod(this, [this, urls] { RunGuarded([&] { HandleDrop(urls); }); RefreshTitle(); },
                              Qt::QueuedConnection);
}

// A project wins: the first one dropped is opened and everything else is ignored. Otherwise
// pictures are imported if the photo limit allows, and music is added too.
void TFrmmain::HandleDrop(const QList<QUrl> &urls)
{
    const TDroppedFiles dropped = SortDroppedFiles(urls);
    if (dropped.IsEmpty()) {
        // The count is of the files dropped that were none of the three kinds.
        ShowStatus(QStringLiteral("Nothing to add: %1 files are not pictures, projects or music").arg(dropped.skipped));
        return;
    }
    if (!dropped.projects.isEmpty()) {
        m_features->OpenProject(*this, dropped.projects.first());
        return;
    }
    if (!dropped.pictures.isEmpty() && CheckPhotoLimit(*m_project, this)) {
        m_recentFolders.SetFolder(TRecentFolders::PhotoFolder, QFileInfo(dropped.pictures.first()).absolutePath());
        ImportFiles(dropped.pictures, dropped.skipped);
    }
    if (!dropped.music.isEmpty()) {
        // The editor UI switches to its page 2 before the music is added.
        CallUI(QStringLiteral("ChangMainIndex"), {QStringLiteral("2")});
        m_features->AddMusicFiles(*this, dropped.music);
        CallUI(QStringLiteral("SetMusicInfo"), {MakeMusicInfoXml(*m_project)});
    }
}
