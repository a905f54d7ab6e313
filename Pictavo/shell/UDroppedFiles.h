#pragma once
// Files dropped on the main window from a file manager, sorted by what the program does with
// them: pictures are imported (folders searched through, in name order), a project is opened,
// music is added to the music list; anything else is counted and skipped.

#include <QList>
#include <QStringList>
#include <QUrl>

struct TDroppedFiles {
    QStringList pictures;
    QStringList projects;
    QStringList music;
    int skipped = 0;

    bool IsEmpty() const { return pictures.isEmpty() && projects.isEmpty() && music.isEmpty(); }
};

// Only local files and folders count; a folder gives the pictures anywhere below it.
TDroppedFiles SortDroppedFiles(const QList<QUrl> &urls);

// What dropping `urls` does, for the window to say while they are dragged over it; folders are
// named as such, not searched through, so the text comes at once.
QString DropHintText(const QList<QUrl> &urls);
