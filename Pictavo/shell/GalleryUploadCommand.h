#pragma once
// "Upload" of the publish page: sends the web gallery made last to the project's target, asking
// where to (the project's target preselected), for a WebDAV password where the secret store has
// none, and about an unknown server, then showing the progress and how it ended.

#include <QString>

class QWidget;
class TProjItem;
struct TUploadResult;
struct TUploadTarget;

enum class TUploadCommandOutcome { NotStarted, Uploaded, Cancelled, Failed };

// Runs the whole upload with its windows over `owner`. The project keeps the target chosen (also
// when the upload then fails, so that trying again starts from it); the recent list gets it once
// an upload succeeded.
TUploadCommandOutcome UploadWebGallery(QWidget *owner, TProjItem &project, const QString &galleryFolder);

// The error box of a failed upload: the target, why in plain words with the server's answer, and
// what waits on the server for the next try.
void ShowUploadFailure(QWidget *owner, const TUploadTarget &target, const TUploadResult &result);
