#pragma once
// Uploading a web gallery folder to the user's web space, sending only what changed.
//
// The gallery's manifest (".lumivue-gallery") is read from the target and compared with the local
// one: files that are new or whose checksum changed are sent, files the earlier gallery had and
// this one has not are removed, and files the target holds that no manifest lists (put there by
// hand) are left alone.
//
// A visitor never sees half a gallery: every file is first sent into the folder ".lumivue-upload"
// of the target, under a name made from its own name and checksum, as NAME.part until it is
// complete. Only when all are there are they renamed into place (in one request where the
// protocol allows), the files no longer needed removed, and the new manifest put last.
//
// An interrupted upload resumes from what that folder holds: a complete file there is the very
// content the gallery needs, so it is not sent again. Nothing is kept on this computer. A
// dropped connection is tried again a few times before the upload fails.

#include "upload/GalleryManifest.h"
#include "upload/RemoteFolder.h"
#include "upload/UploadTarget.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

struct TUploadProgress {
    qint64 BytesSent = 0, BytesTotal = 0;
    int FilesSent = 0, FilesTotal = 0;
    double BytesPerSecond = 0; // 0 while unknown
    double SecondsLeft = -1;   // negative while unknown
    QString File;              // the file being sent
};

enum class TUploadStatus { Uploaded, Cancelled, Failed };

struct TUploadResult {
    TUploadStatus Status = TUploadStatus::Failed;
    TRemoteFailureKind FailureKind = TRemoteFailureKind::Other; // when Failed
    QString Message;     // why it failed, in plain words
    QStringList Sent;    // the gallery's files sent by this run (the manifest not counted)
    QStringList Resumed; // files an earlier, interrupted run had sent already
    QStringList Removed; // files of the earlier gallery removed
    qint64 BytesSent = 0; // file contents sent by this run, the manifest included
};

struct TUploadOptions {
    TRemoteLogin Login;
    // Called as files go up; cancel by setting `Cancel`.
    std::function<void(const TUploadProgress &)> OnProgress;
    std::atomic<bool> *Cancel = nullptr;
    int Attempts = 4;          // each request at most this often when the connection drops
    int RetryDelayMs = 2000;   // waited before the second attempt, doubled before each further one
};

extern const char *const UploadStagingFolder;

// Uploads the web gallery in `galleryFolder` (which holds its manifest) to `target`. Blocks until
// done; run it away from the window's thread.
TUploadResult UploadGallery(const QString &galleryFolder, const TUploadTarget &target, const TUploadOptions &options);

// The same through a remote folder opened by the caller (tests, other transports).
TUploadResult UploadGalleryTo(const QString &galleryFolder, TRemoteFolder &remote, const TUploadOptions &options);
