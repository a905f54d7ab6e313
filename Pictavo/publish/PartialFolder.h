#pragma once
// The hidden folder beside a product in which a publish makes it, ".NAME.partial-XXXXXX", before
// the product takes its own name. A marker file inside lists every file and folder made there,
// each before it is made, and stays locked (flock) while its maker runs; the system drops the lock
// when the maker dies, however it dies. So a publish to the same product later can tell a folder
// a killed publish left behind (its name, an unlocked marker listing all the folder holds) from
// anything else there, and clears only those.

#include <QString>

#include <functional>
#include <mutex>

class TPartialFolder {
public:
    // Tells whether a folder named like a partial folder of the product, but without a marker, is
    // still provably a publish's own (a finished web gallery swapped out of the product's place).
    using TOwnCheck = std::function<bool(const QString &folder)>;

    // Makes the folder beside `target` (and the folders above it when missing), after clearing
    // the abandoned partial folders of `target`. Raises AppError naming `target`.
    explicit TPartialFolder(const QString &target, const TOwnCheck &alsoOwn = {});
    // Removes the folder with all it holds: what is left of a failed run, or after a swap, the
    // product it replaced.
    ~TPartialFolder();
    TPartialFolder(const TPartialFolder &) = delete;
    TPartialFolder &operator=(const TPartialFolder &) = delete;

    const QString &Path() const { return FolderPath; }
    // Lists `name` (relative to the folder, "/" between its parts) in the marker; to be called
    // before the file or folder is made. Safe on several threads. Raises AppError naming the
    // product when the marker cannot be written.
    void Record(const QString &name);
    // Deletes the marker: what the folder holds is the finished product, about to take its name.
    void Finish();

    const QString Target;

private:
    QString FolderPath;
    int MarkerFd = -1;
    std::mutex Lock;
};

// The name of the marker file inside a partial folder.
extern const char *const PartialFolderMarker;

// Removes the partial folders beside `target` that a publish left when it was killed, proved its
// own by their name and either their marker or `alsoOwn`; anything else is left alone.
void ClearAbandonedPartialFolders(const QString &target, const TPartialFolder::TOwnCheck &alsoOwn = {});
