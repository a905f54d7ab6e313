#pragma once
// What a publish may write: never one of the files it reads, and only a regular file (or nothing
// yet) where its product goes.

#include "project/PublishKind.h"

#include <QString>
#include <QStringList>

class TProjItem;

// The files a publish of `project` reads: the project file, every photo's source and edited copy,
// the music files, the background picture and the program folder's data files.
QStringList PublishInputs(const TProjItem &project);

// The files a publish of output kind `kind` replaces at `output`: the output itself and, for a web
// page, its movie beside it. None for a web gallery, a folder with rules of its own.
QStringList PublishedFiles(PublishKind kind, const QString &output);

// Why a publish of `kind` may not write `output`; empty when it may. Refused are one of the
// publish's inputs under any name (links included), and a path that exists as anything but a
// regular file: a folder, device, FIFO or socket, also behind a symbolic link. A web gallery, a
// folder, is refused in the program folder, where it holds one of the inputs, and where
// something else than an earlier gallery lies (WebGalleryReplaceProblem).
QString OutputProblem(const TProjItem &project, PublishKind kind, const QString &output);
