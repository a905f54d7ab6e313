#pragma once
// Putting the photo list in order by one of the keys a photographer sorts by. The order is the
// project's photo list itself, so saving keeps it; each sort is one undoable step.

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QUndoCommand;
class TPhotoListHost;
class TProjItem;

enum class PhotoSortKey { DateTaken, Name, FileDate };

// The key a "SortPhotos" request names: "taken", "name" or "filedate"; none for any other text.
std::optional<PhotoSortKey> PhotoSortKeyNamed(const QString &name);
// "Sort by date taken", as the menu and the undo history say it.
QString PhotoSortText(PhotoSortKey key);

// The photos' IDs in the order of `key`, earliest (or A) first. The sort is stable: photos equal
// by the key keep their order. Names compare as people read them ("img2" before "img10"); a photo
// whose date taken is not known yet sorts by its file date; missing files go last.
std::vector<int> SortedPhotoOrder(const TProjItem &project, PhotoSortKey key);

// The undoable sort of the host's photos, shown in the editor UI when pushed; null when the
// photos are in that order already.
std::unique_ptr<QUndoCommand> MakeSortCommand(TPhotoListHost &host, PhotoSortKey key);
