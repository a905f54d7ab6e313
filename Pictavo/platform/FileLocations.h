#pragma once
// Where every file of the gallery maker lives. Nothing else builds these paths.
//
//   read-only data    the program folder: the running executable's folder, or LUMIVUE_HOME when
//                     set (tests, installs kept elsewhere). Catalogue, language file, movies,
//                     default preview pictures (Res/Images/), helper programs.
//   the user's data   $XDG_DATA_HOME/lumivue/ (~/.local/share/lumivue/): the recent-folders file
//                     TempData.dat and the preview pictures Images/ the templates show.
//   this run's work   a folder of the running process, <pid>-XXXXXX, in $XDG_RUNTIME_DIR/lumivue/
//                     or, where that cannot be used, $XDG_CACHE_HOME/lumivue/ (~/.cache/lumivue/):
//                     TempImg/ (thumbnails, edited copies, the built movie) and Temp/ (the work
//                     files of one publish). Each run has its own, so runs at once never share
//                     work files; it is removed at exit, and those of runs that died are cleared
//                     when the next run starts.

#include <QString>

// The program folder with a trailing "/".
QString ProgramFolder();

// A path below the program folder. Each component of `relative` ("Res/Images/x.png") is matched
// against what exists on disk without regard to case, so the names the program spells in two ways
// ("Images"/"images") reach one folder. Components that do not exist keep the spelling given.
QString ProgramFile(const QString &relative);

// Looks up `relative` below `base` in the same case-tolerant way.
QString ResolvePathIgnoringCase(const QString &base, const QString &relative);

// The user's data folder of the program, $XDG_DATA_HOME/lumivue/, with a trailing "/". Not made
// here: who writes into it makes it.
QString UserDataFolder();
// The recent-folders file, TempData.dat of the user's data folder.
QString RecentFoldersFile();
// The user's settings (recent projects, the main window's place), settings.ini of the user's
// data folder.
QString UserSettingsFile();
// The folder of the twelve preview pictures, Images/ of the user's data folder (trailing "/").
QString PreviewImagesFolder();
// Preview picture `number` (1 to 12): testPic<number>.jpeg of the preview folder.
QString PreviewImagePath(int number);
// Where screen savers are installed for the user: $XDG_DATA_HOME/screensavers.
QString ScreenSaverFolder();

// This run's own folder with a trailing "/". The first call clears the folders of runs that
// died and makes this run's (the program calls StartRunFolder at start); it is removed when the
// process exits normally. AppError when no such folder can be made.
QString RunFolder();
// Makes this run's folder now (see RunFolder); AppError naming the places tried when it fails.
void StartRunFolder();
// TempImg/ of this run's folder (trailing "/"), not made here.
QString WorkFolder();
// Temp/ of this run's folder (trailing "/"), not made here.
QString PublishFolder();
// The preview's web gallery, WebPreview of the work folder (no trailing "/"); the publish makes it.
QString PreviewGalleryFolder();
// The one-file galleries that published movies are played from, "played" of the user's cache
// folder ($XDG_CACHE_HOME/lumivue/played, no trailing "/"); kept across runs, one per movie.
QString PlayedGalleryFolder();
// Makes `folder` where it is missing; AppError when it cannot be made, also when a file of that
// name is in the way (the file is left as it is).
void MakeWorkFolder(const QString &folder);
