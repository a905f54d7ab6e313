#pragma once
// Photos chosen or dropped that the project holds already: the same file, whatever path led to
// it (symbolic links, "..", a second mount of one folder are resolved). The user is asked once
// per choice whether to skip them or add them again.

#include <QStringList>

class QWidget;
class TProjItem;

// The files of `files` that are the source of a photo of the project, in their order.
QStringList PhotosAlreadyInProject(const TProjItem &project, const QStringList &files);

// "3 of these photos are already in the project" (the question's text for `already` of `chosen`).
QString AlreadyInProjectText(int already, int chosen);

// The files to import: all of them when none is in the project yet or the user adds them again,
// else those that are not (the answer "Skip them", also when the question is closed).
QStringList SkipPhotosAlreadyInProject(QWidget *parent, const TProjItem &project, const QStringList &files);
