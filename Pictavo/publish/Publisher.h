#pragma once
// One publish, the same for the window and the command line. It works on its own copy of the
// project, taken when it is made, and runs its steps on the calling thread:
//   MixMusic   stage 1, the project's music mixed into one file (only with music);
//   MakeMovie  stage 2, the photos fitted and re-encoded, and stage 3, the movie assembled and
//              the gallery its kind makes from it;
//   Package    the product built around the movie (program, web page, screen saver).
// What each kind does differently is read from its traits (PublishKindTraits.h). The last step,
// finishing (the success message, installing the screen saver, handing the e-mail over, the
// preview), belongs to whoever started the publish: it is what the user is shown and asked.
//
// The publish changes only its copy. What a finished publish leaves in the project (the
// re-encoded photos and the places of the blocks in the movie) is handed back as results, which
// the owner of the project applies on its own thread (ApplyPublishResults).

#include "project/UDataDef.h"

#include <QString>
#include <vector>

class TProgressReceiver;

enum class PublishStatus { Published, Cancelled, Failed };

struct PublishOutcome {
    PublishStatus Status = PublishStatus::Failed;
    QString Message; // why it failed; empty otherwise
};

// What a published movie leaves in the project it was made from.
struct TPublishResults {
    struct Photo {
        QString OutFile; // the re-encoded copy that was packed, or the photo itself
        qint64 Offset = 0;
        qint64 Length = 0;
    };
    std::vector<Photo> Photos; // in list order
    uint TemplateOffset = 0;
    uint TemplateLength = 0;
    uint BackgroundOffset = 0;
    uint BackgroundLength = 0;
    int ImageWidth = 0;
    int ImageHeight = 0;
    int PreparedQuality = 0;
    bool UseMusic = false;
    qint64 MusicOffset = 0;
    qint64 MusicLength = 0;
};

class TPublisher {
public:
    // Copies `project` (its output path and kind included); call on the project's thread.
    explicit TPublisher(const TProjItem &project);
    TPublisher(const TPublisher &) = delete;
    TPublisher &operator=(const TPublisher &) = delete;

    // Runs the stages to their end, reporting to `progress`. A publish that does not end
    // published writes no product and removes the photo copies it made.
    PublishOutcome Run(TProgressReceiver &progress);

    // The stages Run goes through, in this order. Each raises AppError, "Cancel" when it
    // stopped at a cancel request.
    void MixMusic(TProgressReceiver &progress);  // stage 1
    void MakeMovie(TProgressReceiver &progress); // stages 2 and 3, with the gallery made from the movie
    void Package();                              // the product built around the movie

    // Asks the running publish to stop at its next check. Safe from any thread and from a
    // signal handler.
    void Cancel() { Copy.SetCancelRequested(true); }

    // Valid once Run returned Published.
    const TPublishResults &Results() const { return Handed; }

private:
    void CollectResults();
    void RemoveMadePhotos() const;

    TProjItem Copy;
    const PublishKind Kind;
    const QString Output;
    std::vector<QString> OutFilesBefore;
    TPublishResults Handed;
};

// Writes `results` into `project`, the one the publisher copied. False, changing nothing, when
// the project's photos are no longer the ones published (another number of them).
bool ApplyPublishResults(TProjItem &project, const TPublishResults &results);
