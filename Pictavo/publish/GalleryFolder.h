#pragma once
// What makes a folder a web gallery that a new publish may replace, and writing one so that it is.
//
// Every web gallery holds its manifest, ".lumivue-gallery": a text file whose first line is
// "lumivue-gallery-files 1" and whose every further line describes one file the gallery wrote,
//     SHA256 SIZE NAME
// the file's SHA-256 as 64 lower-case hex digits, its size in bytes in decimal, and its name
// relative to the gallery folder with "/" between folders ("photos/0001.jpg"), each separated by
// one blank; lines end with "\n". The manifest does not list itself.
//
// A gallery is replaced only when it holds nothing but what its manifest lists, unchanged (files
// it lists may be missing), and the folders those lie in; any file added, changed or of unknown
// origin keeps the whole folder as it is.

#include "publish/PartialFolder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <mutex>
#include <vector>

extern const char *const GalleryManifestName;

// Why a web gallery may not be written at `path`, a message for the user that begins with the
// path; empty when it may: nothing is there, an empty folder, or a web gallery that holds only
// what its manifest lists.
QString WebGalleryReplaceProblem(const QString &path);

// True for a folder that is a finished web gallery holding only what its manifest lists.
bool IsReplaceableWebGallery(const QString &path);

// Writes the files of a web gallery into its partial folder: notes each in the folder's marker
// before it is made and keeps its size and SHA-256 for the manifest. Write and MakeFolder may be
// called from several threads. Every failure raises AppError naming the gallery (not the
// partial folder), the system's reason and the file.
class TGalleryWriter {
public:
    explicit TGalleryWriter(TPartialFolder &folder) : Folder(folder) {}

    void MakeFolder(const QString &name);
    // Writes `data` as the file `name` (relative to the gallery, "/" between folders).
    void Write(const QString &name, QByteArrayView data);
    // Writes the manifest of every file written so far.
    void WriteManifest();

private:
    struct Written {
        QString Name;
        qint64 Size;
        QByteArray Sha256;
    };
    [[noreturn]] void Fail(const QString &name, int error) const;

    TPartialFolder &Folder;
    std::mutex Lock;
    std::vector<Written> Files;
};

// Puts the finished gallery folder `made` in the place of `target` in one step: swapped with an
// earlier gallery there (which then lies at `made`, for its owner to remove), or renamed when
// nothing is there. Where the file system cannot swap, the earlier gallery is moved aside to
// `made` + ".old" first, brought back when the rename fails, and removed after. Raises AppError.
void PutGalleryInPlace(const QString &made, const QString &target);
