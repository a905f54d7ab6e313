#pragma once
// The main window's project operations: New, Open, Save and Save As, with the unsaved-changes
// question, and the companion folder "<name>_vlpj" beside the project file that carries the
// edited photos (edited copy, its edit script and thumbnail) from one run to the next.

#include <QString>

class TWindowHost;

// Whether the caller may discard the project: asks to save a project with photos that is
// untitled or changed. Saving goes through the window's features.
bool ConfirmDiscard(TWindowHost &window);

// Empties photos and music (template and publish settings stay). False when the user kept the
// project.
bool NewProject(TWindowHost &window);

// The open dialog, then OpenProject with the chosen file.
void OpenProjectDialog(TWindowHost &window);
// Reads the project file: missing photos and music are removed and listed, and what only a work
// folder holds is brought back from the companion folder (UWorkFiles.h), with a warning for what
// could not be.
void OpenProject(TWindowHost &window, const QString &path);

// To the current file, or Save As for an untitled project.
void SaveProject(TWindowHost &window);
// The save dialog; true when a file was written.
bool SaveProjectAs(TWindowHost &window);
// Writes the project file and refills its companion folder (UWorkFiles.h), warning of any file
// it could not keep; false (writing nothing) for a project without photos.
bool SaveProjectTo(TWindowHost &window, const QString &path);
