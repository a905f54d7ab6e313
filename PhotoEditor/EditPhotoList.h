#pragma once
// The photos an editor run works on: read from the gallery maker's hand-off file, or made from
// picture files and edit scripts that the user opens.

#include <QList>
#include <QString>
#include <optional>

struct TEditPhoto {
    enum Kind {
        Picture, // a picture not edited yet: loaded from `srcFile`, saved to `desFile`
        Script   // an earlier edit: rebuilt from `scriptFile`, saved where that script says
    };
    Kind kind = Picture;
    std::optional<int> notifyParam; // reported to the gallery maker after each save
    QString srcFile;    // the picture the edit starts from
    QString desFile;    // where the edited picture goes
    QString scriptFile; // the edit script (for a picture: the one to be written beside `desFile`)
    QString shownFile;  // what the photo strip shows: the last saved picture, else the source
    int turns = 0;      // quarter turns the edit script gives the picture (0 to 3)
    bool saved = false; // saved in this run
};

// After a save: the photo is an edit script from now on, shown by its saved picture.
void MarkSaved(TEditPhoto &photo);
// The photo's file name, for captions.
QString DisplayName(const TEditPhoto &photo);

// The edit script beside an edited picture: its path with the extension ".xml".
QString ScriptBeside(const QString &picture);

// The original photo, of `photo` or of any photo of `photos`, that saving `photo` would write
// over: its edited picture (under the name any output type gives it) or its edit script being
// that very file, however spelled or linked. Empty when the save touches no original.
QString OriginalWrittenOver(const TEditPhoto &photo, const QList<TEditPhoto> &photos);

struct THandOffList {
    int def = 0; // the position of the photo to open first
    QList<TEditPhoto> photos;
};

// Reads the hand-off file ("imagelist" with one "Photo" each, in order). On failure: nothing, and
// `error` says why in plain words.
std::optional<THandOffList> ReadHandOffFile(const QString &path, QString &error);

// Photos for files opened by the user: an ".xml" file is an edit script; any other file is a
// picture whose edit is saved beside it, as "<name>_edited.jpeg" (numbered when taken).
QList<TEditPhoto> PhotosFromFiles(const QStringList &files);
