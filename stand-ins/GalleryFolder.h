#pragma once
// Writing a host's gallery to disk: as a folder the user names, or into the user's cache where
// each movie has one folder (named by a hash of its bundle) that later runs reuse, and where the
// galleries of movies not played for a while are cleared away.

#include "AttachedMovie.h"

#include <ctime>
#include <string>
#include <vector>

namespace attached {

// Writes the gallery files of `entries` as the folder `target`, which must not exist or be an
// empty folder. The files are written under a temporary name beside it and renamed into place,
// so a failure leaves nothing behind. "" on success, else the reason.
std::string WriteGalleryFolder(const std::vector<BundleEntry> &entries, const std::string &target);

// Writes `data` as the file `target` through a temporary file beside it. Refuses to replace
// anything but a regular file, and the file `keep` (the running program itself).
std::string WriteFileSafely(std::string_view data, const std::string &target, const std::string &keep);

// The folder holding the cached galleries: $XDG_CACHE_HOME/lumivue/galleries, else the same in
// ~/.cache, else a
// private lumivue-UID folder in $TMPDIR or /tmp. "" with `error` set when none can be made.
std::string CacheFolder(std::string &error);

// "gallery-" and 16 hex digits of a hash of the gallery and the movie: the same movie gives the
// same name.
std::string CachedGalleryName(const Attachment &carried);

// The cached gallery of `carried` (its `entries`) in `cache`: reused when all its files are there
// with their sizes, written anew otherwise; marked as used now. "" with `error` set on failure.
std::string CachedGallery(const std::string &cache, const Attachment &carried, const std::vector<BundleEntry> &entries,
                          std::string &error);

// How long an unplayed gallery stays, and how many others are kept at most.
constexpr time_t StaleGallerySeconds = 14 * 24 * 3600;
constexpr size_t KeptGalleries = 8;

// Removes from `cache` the galleries (by their name pattern only) other than `current` that were
// not used for StaleGallerySeconds or are beyond the KeptGalleries most recently used, and the
// partial folders of runs that ended more than an hour before `now`.
void ClearOldGalleries(const std::string &cache, const std::string &current, time_t now);

} // namespace attached
