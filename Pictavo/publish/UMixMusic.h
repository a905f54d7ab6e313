#pragma once
// Stage 1 of a publish: the project's music laid end to end on a music component, each file cut
// to its clip with 3-second fades where chosen, and mixed by the mixing library on its own
// thread into the MP3 file that the publish engine packs.
//
// The publisher runs it for the window and the command line alike (MixProjectMusic), turning the
// library's notifications (code, value) from the library's thread into progress reports.

#include "VexaMixAudio.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

class TAudioList;
class TProgressReceiver;
class TProjItem;

// The mixed music of a publish: TempMusic.mp3 in this run's publish folder.
QString MixedMusicPath();

class TMusicMix {
public:
    // Called on the mixing library's thread with each notification.
    using Listener = std::function<void(int code, int value)>;

    explicit TMusicMix(Listener listener);
    // Releases the component; a running mix is cancelled and waited for.
    ~TMusicMix();
    TMusicMix(const TMusicMix &) = delete;
    TMusicMix &operator=(const TMusicMix &) = delete;

    // Adds every usable music file end to end, each clip cut to the part its file has, and starts
    // mixing to `target` at 128 000 bit/s.
    // False when no file could be used or the mix could not be started; then no notification
    // follows.
    bool MixMusic(const TAudioList &audios, const QString &target);
    // Asks a running mix to stop; it then finishes with the cancelled result.
    void Cancel();

    // Length of the whole mix in whole seconds.
    qint64 TotalSeconds() const { return Seconds; }
    // What makes the mix worse than the project asks for, for the user: music files left out,
    // and, once the mix has ended, a mix that failed.
    QStringList Warnings() const;
    // Progress of the mix for a notified value in seconds: 0 while the total length is 0.
    int Percent(int seconds) const;

private:
    static void Notify(int32_t code, int32_t value, void *self);

    const Listener Listen;
    QString Target;
    QStringList LeftOut;
    QStringList ClipNotes; // clips cut to their file, or left out
    std::atomic<bool> Failed{false};
    MusicComponent *MixerHandle = nullptr;
    qint64 Seconds = 0;
};

// Runs stage 1 to its end, reporting to `progress`, warnings included. A failed mix leaves no music file, so the movie is made without music. Returns false when the publish was
// cancelled meanwhile (`project.CancelRequested()`, which also cancels the mix).
bool MixProjectMusic(TProjItem &project, TProgressReceiver &progress);
