#pragma once
// The files of a project that only a run's work folder holds: each edited photo's copy, its edit
// script and its thumbnail, and the background picture's reduced copy. The work folder goes when
// its run ends, so a saved project keeps them in its companion folder "<name>_vlpj", and every run
// that reads the project (the window's Open, a second start handing over a project, a headless
// publish) brings them back into its own work folder and points the project at them there.

#include <QString>
#include <QStringList>

class TProjItem;

// The edit script beside an edited copy: its path with the extension ".xml".
QString EditScriptPath(const QString &editFile);

// Fills the companion folder of `projectPath` with the work files the project points at, in place
// of what it held. The new folder is made beside the old one and replaces it only when every file
// is in it; a file missing from the work folder is taken from the old companion folder. Returns
// one line per file that could not be kept (the old companion folder then stays as it was).
QStringList SaveWorkFiles(const TProjItem &project, const QString &projectPath);

// Copies the work files of the project read from `projectPath` from its companion folder into this
// run's work folder and points the project at them; an edit script is pointed at its edited copy's
// new place and at its photo's source. Moving them is no change of the project. Returns one
// warning per file that could not be brought back, saying what the project does without it: an
// edited photo without its copy is shown and published as its original; a background picture
// whose copy is gone is made anew from the picture the user chose, where that is still there.
QStringList RestoreWorkFiles(TProjItem &project, const QString &projectPath);
