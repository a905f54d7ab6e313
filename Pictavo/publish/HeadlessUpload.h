#pragma once
// Uploading a web gallery from the command line:
//   Pictavo --upload URL --output GALLERY-FOLDER
// and, after a web gallery publish, through --publish ... --kind web --upload URL. Progress goes
// to the standard output, errors to the standard error; Ctrl+C cancels.
//
// A WebDAV password comes from the environment variable LUMIVUE_UPLOAD_PASSWORD, else from the
// desktop's secret store, else it is asked for on the terminal (and kept in the secret store when
// the upload succeeds). SFTP signs in with the user's SSH keys and agent; a server missing from
// ~/.ssh/known_hosts is refused with its key's fingerprint and how to accept it.

#include <QString>
#include <QStringList>

// Exit statuses shared with the publish command.
enum class TUploadExit { Uploaded = 0, Failed = 1, Usage = 2 };

// Checks an upload address before anything is made; the problem for the user, or empty.
QString UploadAddressProblem(const QString &address);

// Uploads the web gallery in `folder` to `address`. Returns the exit status (128 + the signal's
// number when cancelled by a signal).
int RunHeadlessUpload(const QString &folder, const QString &address);

// `Pictavo --upload URL --output FOLDER`: `arguments` are the program's arguments after its name.
int RunUploadCommand(const QStringList &arguments);
