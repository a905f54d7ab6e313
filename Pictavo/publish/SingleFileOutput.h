#pragma once
// The one-file gallery as an output of the gallery maker: the "One File" kind, the page that
// travels with an e-mail's movie, and the galleries that published movies are played from.

#include <QString>
#include <cstdint>

class TProgressReceiver;
class TProjItem;

// Mail services commonly refuse messages larger than this; a larger e-mail is not made unasked.
constexpr qint64 MailSizeLimit = 20'000'000;

// The one-file gallery that goes with the e-mail's movie `movie`: the movie's name with ".html".
QString MailGalleryPath(const QString &movie);

// The size of what the e-mail of movie `movie` attaches: the movie and its one-file gallery.
qint64 MailAttachmentsSize(const QString &movie);

// Writes the project's one-file gallery of the published movie `movie` to `path` with the program
// folder's player, reporting progress within stage 3 and stopping at the project's cancel request.
void WriteProjectSingleFile(TProjItem &project, const QString &movie, const QString &path, TProgressReceiver &progress);

// The one-file gallery that plays the published movie at `movie`, written to the user's cache
// folder (PlayedGalleryFolder) under a name made from the movie's content, so that playing the
// same movie again reuses it. Raises AppError with a message for the user when the file is no
// published movie or the gallery cannot be written.
QString PlayedGallery(const QString &movie);
