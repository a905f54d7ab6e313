// The main window's photo import: the photos chosen or dropped go into the project and the editor
// UI while their thumbnails are made, with the progress in the status bar.

#include "UMain.h"

#include "photos/DuplicatePhotos.h"
#include "photos/UPhotoList.h"
#include "platform/DefaultErrorHandler.h"
#include "platform/Prompts.h"
#include "project/MediaFiles.h"
#include "project/UDataDef.h"
#include "shell/bridge/UEditorInfo.h"

#include <QFileInfo>
#include <QProgressBar>

// Remembers the folder of the first file chosen for the next dialog.
QStringList TFrmmain::ChoosePhotoFiles()
{
    FileDialogRequest dialog;
    dialog.filter = PictureFileFilter();
    dialog.initialFolder = m_recentFolders.PhotoDialogFolder();
    dialog.multiSelect = true;
    dialog.title = QStringLiteral("Add Photos");
    dialog.acceptLabel = QStringLiteral("Add");
    const QStringList files = Prompts().OpenFiles(this, dialog);
    if (!files.isEmpty()) {
        m_recentFolders.SetFolder(TRecentFolders::PhotoFolder, QFileInfo(files.first()).absolutePath());
        repaint();
    }
    return files;
}

void TFrmmain::CmdAddPhoto(const TFlashRequest &)
{
    // Refused while another import runs, before any dialog opens.
    if (m_import) {
        ShowStatus(QStringLiteral("Still adding photos..."));
        return;
    }
    if (!CheckPhotoLimit(*m_project, this))
        return;
    const QStringList files = ChoosePhotoFiles();
    if (!files.isEmpty())
        ImportFiles(files);
}

void TFrmmain::ImportFiles(const QStringList &files, int skipped)
{
    if (m_import) {
        ShowStatus(QStringLiteral("Still adding photos..."));
        return;
    }
    const QStringList toImport = SkipPhotosAlreadyInProject(this, *m_project, files);
    // The number of files removed as already in the project.
    const qsizetype known = files.size() - toImport.size();
    auto *import = new TPhotoImport(*m_project, toImport, this);
    ShowStatus(QStringLiteral("Adding %1 photos...").arg(import->Total()));
    // The progress bar shows only for more than 3 photos. Example of the final status: 5 added, 2
    // known and 1 skipped gives "5 photos added, 2 already in the project skipped, 1 other files
    // skipped".
    RunPhotoImport(import, toImport.size() > 3, QStringLiteral("Adding photos: %1 of %2"), [this, skipped, known](int added) {
        QString status = added == 1 ? QStringLiteral("1 photo added") : QStringLiteral("%1 photos added").arg(added);
        if (known > 0)
            status += QStringLiteral(", %1 already in the project skipped").arg(known);
        if (skipped > 0)
            status += QStringLiteral(", %1 other files skipped").arg(skipped);
        ShowStatus(status);
        // Runs after StopImport, so the photo-limit check may show its prompt without an import
        // holding m_import.
        RunGuarded([&] {
            RequestReloadImages();
            CheckPhotoLimit(*m_project, this);
        });
    });
}

void TFrmmain::ShowProjectPhotos()
{
    // Any running import is stopped first, so its signals stop before the project's photos are
    // shown. An empty project shows nothing.
    StopImport();
    if (m_project->Images()->Count() == 0)
        return;
    RunPhotoImport(TPhotoImport::ShowingProject(*m_project, this), true, QStringLiteral("Opening photos: %1 of %2"),
                   [this](int) {
                       ShowStatus(QString());
                       RunGuarded([&] { RequestReloadImages(); });
                   });
}

void TFrmmain::RunPhotoImport(TPhotoImport *import, bool showBar, const QString &progressText,
                              const std::function<void(int added)> &whenDone)
{
    // m_import is set before the connects so that the finished handler can read Added from it.
    m_import = import;
    QProgressBar *bar = showBar ? m_processAddImg : nullptr;
    if (bar) {
        bar->setValue(0);
        bar->show();
    }
    // Each signal is passed to the editor UI inside RunGuarded, so a failing call for one batch
    // does not stop the import's other signals.
    connect(import, &TPhotoImport::photosAdded, this, [this](const QList<TShownPhoto> &photos) {
        RunGuarded([&] { CallUI(QStringLiteral("AddPhoto"), {MakePhotosXml(photos)}); });
        RefreshPhotoCount();
        RefreshTitle();
    });
    connect(import, &TPhotoImport::detailsKnown, this, [this](const QList<int> &ids) {
        RunGuarded([&] { CallUI(QStringLiteral("SetPhotoDetails"), {MakePhotoDetailsXml(*m_project, ids)}); });
    });
    connect(import, &TPhotoImport::thumbnailMade, this, [this](const QString &path, int position) {
        RunGuarded([&] { CallUI(QStringLiteral("UpdateThumbImg"), {path, QString::number(position)}); });
    });
    connect(import, &TPhotoImport::progress, this, [this, bar, progressText](int added, int all) {
        if (bar && all > 0)
            bar->setValue(qRound(added * 100.0 / all));
        ShowStatus(progressText.arg(added).arg(all));
    });
    connect(import, &TPhotoImport::finished, this, [this, whenDone] {
        // Read before StopImport clears m_import and schedules its deletion.
        const int added = m_import->Added();
        StopImport();
        whenDone(added);
    });
    import->Start();
}

void TFrmmain::StopImport()
{
    if (!m_import)
        return;
    // Disconnecting first means a cancelled import can no longer reach the window. deleteLater
    // lets it end even when this runs from inside one of its own signals.
    m_import->disconnect(this);
    m_import->Cancel();
    m_import->deleteLater();
    m_import = nullptr;
    // Hidden even when this import never showed the bar.
    m_processAddImg->hide();
}
