#pragma once
// The hand-off to the photo editor program: the list of photos it is given (TempImg/TempEdit.xml),
// its command line, and taking an edited photo back when the editor reports a save.

#include <QString>
#include <QStringList>

class QWidget;
class TProjItem;

// What taking an edited photo back needs of the main window.
class TPhotoEditUI {
public:
    virtual ~TPhotoEditUI() = default;
    // Calls a function of the editor UI with string arguments.
    virtual void CallUI(const QString &function, const QStringList &arguments) = 0;
    // "SetReLoadImage" once a template was selected.
    virtual void RequestReloadImages() = 0;
};

// The editor program's start: the program itself, its arguments, and the whole command line as
// one text for messages ("<program> --type=imagelist --srcListXML=\"<list>\" --notifyHandle=<endpoint>",
// the program path unquoted).
struct TEditorCommandLine {
    QString program;
    QStringList arguments;
    QString text;
};

// The hand-off file, TempEdit.xml of this run's work folder.
QString HandOffFilePath();
// The photo editor in the program folder, started on `listFile`, reporting to `endpoint`.
TEditorCommandLine PhotoEditorCommandLine(const QString &listFile, const QString &endpoint);

// Writes the hand-off file for every photo of the project, `def` naming the photo to open first.
// Photos that are not edited (or whose edit script has gone) are given a new edit-copy name.
// Raises AppError when the file cannot be written.
void WriteHandOffFile(TProjItem &project, int def);

// "EditPhoto": with photos, writes the hand-off file and starts the photo editor without waiting
// for it; when it cannot be started, the command line and " run is failed!" are shown over
// `parent`. `endpoint` names where the editor reports its saves.
void EditPhoto(TProjItem &project, int def, const QString &endpoint, QWidget *parent);

// Message 0x5F4: with wParam 1 the photo of ID lParam was saved by the editor. It becomes edited,
// gets a thumbnail of the edited copy (and preview image when among the first twelve), drops its
// published copy, and the UI is told. Ignored for other wParams, IDs of no photo and photos
// without an edited copy on disk.
void PhotoEdited(TProjItem &project, TPhotoEditUI &ui, qint64 wParam, qint64 lParam);
