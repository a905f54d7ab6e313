/*
 * Writes a host's gallery entries to disk, either as a folder the user names or as one folder per
 * movie in a cache, and prunes that cache. Each write first goes to a ".partial-PID" name beside
 * the target and is renamed into place only after all data is written, so the target name holds a
 * finished result or nothing. A failed write removes its partial. CachedGallery reuses a folder
 * whose files all match their entry sizes. ClearOldGalleries later removes other hashed folders by
 * age and count, and partials left behind by runs that ended. Errors come back as strings, with
 * the empty string meaning success.
 */
#include "GalleryFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace attached {

namespace {

std::string SystemError(const std::string &what)
{
    // This must be called right after the call that failed, before anything can change errno.
    // WriteNewFile does cleanup first, so it saves errno and restores it before calling this.
    return what + ": " + std::strerror(errno);
}

std::string PartialName(const std::string &target)
{
    // The process id keeps runs writing the same target apart, and ClearOldGalleries recognises
    // these names by their ".partial-" part. Example: target /c/gallery-0123456789abcdef in
    // process 42 gives /c/gallery-0123456789abcdef.partial-42.
    return target + ".partial-" + std::to_string(getpid());
}

// Makes `path` and the folders above it; true when it is a folder afterwards.
bool MakePath(const std::string &path, mode_t mode)
{
    // The search starts at index 1 so that a leading '/' gives no empty prefix. The results of the
    // mkdir calls are ignored and only the final stat decides. Example: "a/b/c" makes "a", then
    // "a/b", then "a/b/c".
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), mode);
    mkdir(path.c_str(), mode);
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool WriteAll(int fd, std::string_view data)
{
    // write may store only part of the buffer, so this loops until all of it is written. EINTR is
    // retried. A zero return counts as failure and leaves errno as the caller set it.
    while (!data.empty()) {
        const ssize_t written = write(fd, data.data(), data.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data.remove_prefix(size_t(written));
    }
    return true;
}

std::string WriteNewFile(const std::string &path, std::string_view data, mode_t mode)
{
    // O_EXCL makes open fail when anything, including a link, already has this name, so data only
    // ever goes into a newly created file.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        return SystemError("cannot create " + path);
    errno = ENOSPC; // what a write that stops without an error means
    bool written = WriteAll(fd, data);
    int reason = errno;
    // close can report a write error that was deferred until then, so its failure also counts.
    // Only the first error's reason is kept.
    if (close(fd) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (written)
        return {};
    // The half-written file is removed so that the name cannot pass IsComplete or look finished to
    // the user.
    unlink(path.c_str());
    errno = reason;
    return SystemError("cannot write " + path);
}

int RemoveOne(const char *path, const struct stat *, int type, struct FTW *)
{
    // With FTW_DEPTH, a folder arrives as FTW_DP after its contents, so rmdir finds it empty.
    // Every other type is unlinked. A nonzero return stops nftw.
    return type == FTW_DP ? rmdir(path) : unlink(path);
}

// Removes a folder and what it holds, without following links out of it.
void RemoveTree(const std::string &path)
{
    // FTW_PHYS reports links themselves rather than their targets, and FTW_MOUNT stays on one file
    // system. The 16 limits how many folder handles are open at once. Errors are ignored, and
    // whatever could not be removed stays.
    nftw(path.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

bool IsEmptyFolder(const std::string &path)
{
    DIR *folder = opendir(path.c_str());
    if (!folder)
        return false;
    bool empty = true;
    // Every name other than "." and ".." makes the folder count as not empty.
    while (const dirent *item = readdir(folder))
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0)
            empty = false;
    closedir(folder);
    return empty;
}

// Writes every gallery file under `root`, making the folders the names ask for.
std::string WriteEntries(const std::vector<BundleEntry> &entries, const std::string &root)
{
    for (const BundleEntry &entry : entries) {
        if (!IsGalleryFile(entry))
            continue;
        // The part before the last '/' is at least `root` itself, so MakePath always has a folder
        // to make or confirm.
        const std::string path = root + '/' + std::string(entry.Name);
        const size_t slash = path.rfind('/');
        if (!MakePath(path.substr(0, slash), 0755))
            return SystemError("cannot make the folder " + path.substr(0, slash));
        if (std::string problem = WriteNewFile(path, entry.Data, 0644); !problem.empty())
            return problem;
    }
    return {};
}

// True when every gallery file is in `folder` as a regular file of its size.
bool IsComplete(const std::string &folder, const std::vector<BundleEntry> &entries)
{
    // Only gallery entries are checked. lstat makes a link in a file's place count as missing, and
    // a size mismatch catches a file that was cut short.
    for (const BundleEntry &entry : entries) {
        struct stat info {};
        if (IsGalleryFile(entry) && (lstat((folder + '/' + std::string(entry.Name)).c_str(), &info) != 0 ||
                                     !S_ISREG(info.st_mode) || size_t(info.st_size) != entry.Data.size()))
            return false;
    }
    return true;
}

bool IsHexName(std::string_view name, size_t &end)
{
    constexpr std::string_view prefix = "gallery-";
    // Requires "gallery-" followed by at least 16 lowercase hex digits, the form CachedGalleryName
    // produces. `end` becomes 24 so the caller can look at what follows, such as ".partial-42".
    if (name.substr(0, prefix.size()) != prefix || name.size() < prefix.size() + 16)
        return false;
    end = prefix.size() + 16;
    return std::all_of(name.begin() + prefix.size(), name.begin() + end,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A folder owned by this user and nobody else can write to, not a link (a shared /tmp).
bool IsPrivateFolder(const std::string &path)
{
    struct stat info {};
    // 022 covers the group and other write bits. Any of these bits, another owner, or a link makes
    // the folder unusable.
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & 022) == 0;
}

} // namespace

std::string WriteGalleryFolder(const std::vector<BundleEntry> &entries, const std::string &target)
{
    struct stat info {};
    // An existing empty folder is accepted because rename can replace an empty directory. Anything
    // else is refused, including a link to a folder, since lstat reports the link.
    if (lstat(target.c_str(), &info) == 0 && !(S_ISDIR(info.st_mode) && IsEmptyFolder(target)))
        return target + " already exists and is not an empty folder; name a new folder";
    const std::string partial = PartialName(target);
    // mkdir fails if the partial name already exists, so the output of an earlier run is never
    // merged into this one.
    if (mkdir(partial.c_str(), 0755) != 0)
        return SystemError("cannot make the folder " + partial);
    std::string problem = WriteEntries(entries, partial);
    // The rename runs only after every entry is written, so the target appears either complete or
    // not at all.
    if (problem.empty() && rename(partial.c_str(), target.c_str()) != 0)
        problem = SystemError("cannot name the gallery " + target);
    if (!problem.empty())
        RemoveTree(partial);
    return problem;
}

std::string WriteFileSafely(std::string_view data, const std::string &target, const std::string &keep)
{
    struct stat info {}, kept {};
    if (lstat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return target + " exists and is not a regular file";
        // The device and inode of `keep`, followed through links, are compared with the target's.
        // This refuses to overwrite the running program even through another name or a hard link.
        if (stat(keep.c_str(), &kept) == 0 && kept.st_dev == info.st_dev && kept.st_ino == info.st_ino)
            return target + " is this program itself";
    }
    const std::string partial = PartialName(target);
    std::string problem = WriteNewFile(partial, data, 0644);
    // rename replaces an existing regular file in one step, so readers see either the old file or
    // the new one.
    if (problem.empty() && rename(partial.c_str(), target.c_str()) != 0)
        problem = SystemError("cannot write " + target);
    if (!problem.empty())
        unlink(partial.c_str());
    return problem;
}

std::string CacheFolder(std::string &error)
{
    // Only absolute values are used. An unset, empty or relative variable falls through to the
    // next choice.
    const char *cacheHome = std::getenv("XDG_CACHE_HOME");
    const char *home = std::getenv("HOME");
    std::string base;
    if (cacheHome && cacheHome[0] == '/')
        base = cacheHome;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.cache";
    const std::string galleries = base + "/lumivue/galleries";
    // An empty base skips straight to the temporary folder, because "/lumivue/galleries" would
    // otherwise sit at the root.
    if (!base.empty() && MakePath(galleries, 0700) && access(galleries.c_str(), W_OK) == 0)
        return galleries;
    const char *temp = std::getenv("TMPDIR");
    const std::string shared = (temp && temp[0] == '/' ? std::string(temp) : std::string("/tmp")) + "/lumivue-" +
                               std::to_string(getuid());
    // The result of mkdir is ignored and IsPrivateFolder decides. A folder this user made earlier
    // is reused, while one owned by another user, or a link with that name, is refused.
    mkdir(shared.c_str(), 0700);
    if (IsPrivateFolder(shared))
        return shared;
    error = "no folder for the gallery: neither $XDG_CACHE_HOME, ~/.cache nor " + shared + " can be used";
    return {};
}

std::string CachedGalleryName(const Attachment &carried)
{
    // 64-bit FNV-1a: fast and spread well enough to tell movies apart.
    uint64_t hash = 0xcbf29ce484222325ull;
    // The bundle is hashed first, then the movie. The uint8_t cast keeps bytes above 0x7F from
    // sign-extending into the hash.
    for (const std::string_view part : {carried.Bundle, carried.Movie})
        for (const char c : part)
            hash = (hash ^ uint8_t(c)) * 0x100000001b3ull;
    static const char digits[] = "0123456789abcdef";
    std::string name = "gallery-";
    // Writes the 64-bit hash as 16 lowercase hex digits, top nibble first, which is what IsHexName
    // accepts.
    for (int shift = 60; shift >= 0; shift -= 4)
        name += digits[(hash >> shift) & 15];
    return name;
}

std::string CachedGallery(const std::string &cache, const Attachment &carried, const std::vector<BundleEntry> &entries,
                          std::string &error)
{
    const std::string folder = cache + '/' + CachedGalleryName(carried);
    struct stat info {};
    if (lstat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode) && IsComplete(folder, entries)) {
            // A null times argument sets both times to now. The modification time is the date
            // ClearOldGalleries sorts by.
            utimensat(AT_FDCWD, folder.c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
            return folder;
        }
        // Damaged (a file removed or cut short): made anew.
        if (S_ISDIR(info.st_mode))
            RemoveTree(folder);
        else
            unlink(folder.c_str());
    }
    // The folder was removed above, so WriteGalleryFolder finds an existing target only if another
    // run has just renamed its copy into place. It then refuses, and the check below accepts that
    // copy.
    error = WriteGalleryFolder(entries, folder);
    // Another run of the same movie may have got there first; its copy does as well.
    if (!error.empty() && IsComplete(folder, entries))
        error.clear();
    return error.empty() ? folder : std::string();
}

void ClearOldGalleries(const std::string &cache, const std::string &current, time_t now)
{
    DIR *folder = opendir(cache.c_str());
    if (!folder)
        return;
    struct Gallery {
        time_t used;
        std::string path;
    };
    std::vector<Gallery> galleries;
    while (const dirent *item = readdir(folder)) {
        const std::string_view name = item->d_name;
        size_t end = 0;
        // Only names in the hashed form are touched. Anything else in the cache folder stays.
        if (!IsHexName(name, end))
            continue;
        const std::string path = cache + '/' + std::string(name);
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        const std::string_view rest = name.substr(end);
        // A name with nothing after the digits is a finished gallery. A ".partial-" name is a
        // write that may still be running, so it is removed only after an hour.
        if (rest.empty()) {
            if (name != current)
                galleries.push_back({info.st_mtime, path});
        } else if (rest.substr(0, 9) == ".partial-" && now - info.st_mtime > 3600) {
            RemoveTree(path);
        }
    }
    closedir(folder);
    // Sorted newest first, so index i counts the galleries used more recently. The current gallery
    // was left out above. Example: the ninth-newest and older ones go, and so does any of the
    // first eight unused for more than 14 days.
    std::sort(galleries.begin(), galleries.end(), [](const Gallery &a, const Gallery &b) { return a.used > b.used; });
    for (size_t i = 0; i < galleries.size(); ++i)
        if (i >= KeptGalleries || now - galleries[i].used > StaleGallerySeconds)
            RemoveTree(galleries[i].path);
}

} // namespace attached
