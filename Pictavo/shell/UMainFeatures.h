#pragma once
// What the main window hands over to the project, dialog, publishing, music and photo-editor
// parts of the program. Tests override them to record what the window asks for.

#include "project/PublishKind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

class TWindowHost;

// What the publish settings dialog hands back when it closed with OK.
struct PublishChoice {
    enum Aspect { Wide169, Classic43, Custom };
    double width = 0;
    double height = 0;
    int qualityIndex = -1; // 0: 50, 1: 85, 2: 100; anything else keeps the quality
    QString outputFolder;
    Aspect aspect = Custom;
};

class TMainFeatures {
public:
    virtual ~TMainFeatures() = default;

    virtual void NewProject(TWindowHost &window);
    virtual void OpenProjectDialog(TWindowHost &window);
    // Opens the project file (with the save prompt first).
    virtual void OpenProject(TWindowHost &window, const QString &path);
    virtual void SaveProject(TWindowHost &window);
    // True when a file was written.
    virtual bool SaveProjectAs(TWindowHost &window);
    virtual bool SaveProjectTo(TWindowHost &window, const QString &path);

    virtual void ShowAbout(TWindowHost &window);
    virtual void EditDescription(TWindowHost &window, int position);
    virtual void TemplateSettings(TWindowHost &window);
    virtual void MusicSettings(TWindowHost &window);
    // The music dialog with `files` added (dropped on the window).
    virtual void AddMusicFiles(TWindowHost &window, const QStringList &files);
    virtual void EditPhoto(TWindowHost &window, int position);
    // A save reported by the photo editor. While a publish runs, whose worker reads the photos,
    // reports wait until it has ended.
    virtual void PhotoEdited(TWindowHost &window, qint64 wParam, qint64 lParam);

    // The publish settings dialog for publish kind `kind`; nothing when it was cancelled.
    virtual std::optional<PublishChoice> PublishSettings(TWindowHost &window, PublishKind kind);
    // Builds the output of kind `kind` from the project (or the preview in the editor),
    // holding the photo editor's reports while it runs.
    virtual void Export(TWindowHost &window, PublishKind kind);
    // Uploads the web gallery made last to the project's target, with its windows.
    virtual void UploadWebGallery(TWindowHost &window);

protected:
    // The publish itself: its progress window, modal.
    virtual void RunExport(TWindowHost &window, PublishKind kind);

private:
    bool m_publishing = false;
    QList<std::pair<qint64, qint64>> m_heldReports;
};
