/*
 * Builds a publish's music mix on the mixing library's component. MixMusic creates the component
 * with Notify as its callback, lays each usable file end to end with its clip and fades, and
 * starts the mix. From then on the library reports on its own thread through Notify, which removes
 * a partial output file, records a failure and forwards each notification to the listener.
 * MixProjectMusic carries those notifications to the calling thread through a mutex, a condition
 * variable and a queue. It polls for cancellation between waits and turns the codes into progress
 * until the finished code arrives.
 */
#include "publish/UMixMusic.h"

#include "platform/FileLocations.h"
#include "project/UDataDef.h"
#include "publish/ProgressReceiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace {

// Component times are in ticks of 100 ns, so one second is 10 000 000 ticks.
constexpr qint64 TicksPerSecond = 10000000;
constexpr qint64 FadeTicks = 3 * TicksPerSecond;
constexpr int32_t MixBitRate = 128000;
constexpr int32_t Mp3FormatId = 16;
// The longest clip of a file whose length is unknown: far beyond any music, far from overflow.
constexpr qint64 MaxClipSeconds = 100 * 3600;

// The pointer is valid only while `text` lives, so each use passes it straight into the library
// call within the same expression.
const char16_t *Wide(const QString &text)
{
    return reinterpret_cast<const char16_t *>(text.utf16());
}

} // namespace

QString MixedMusicPath()
{
    return PublishFolder() + QStringLiteral("TempMusic.mp3");
}

TMusicMix::TMusicMix(Listener listener) : Listen(std::move(listener)) {}

TMusicMix::~TMusicMix()
{
    VexaDeinitializeMusicComponent(MixerHandle);
}

void TMusicMix::Notify(int32_t code, int32_t value, void *self)
{
    // self is the `this` that MixMusic passed to VexaInitializeMusicComponent.
    auto *mix = static_cast<TMusicMix *>(self);
    // A mix that failed may have left part of a file; without it the movie is made without music.
    // The library has closed the file before it reports the end.
    if (code == VEXA_MIX_FINISHED && value != VEXA_MIX_RESULT_DONE)
        QFile::remove(mix->Target);
    // Failed is atomic because it is set on the library's thread and read by Warnings on the
    // caller's thread.
    if (code == VEXA_MIX_FINISHED && value == VEXA_MIX_RESULT_FAILED)
        mix->Failed = true;
    // The listener runs last, after the file is removed and Failed is set, so a waiter that sees
    // the finished code also sees both.
    mix->Listen(code, value);
}

bool TMusicMix::MixMusic(const TAudioList &audios, const QString &target)
{
    // Target is set before the component exists, because Notify reads it once the mix runs.
    Target = target;
    MixerHandle = VexaInitializeMusicComponent(&TMusicMix::Notify, this, nullptr);
    if (!MixerHandle)
        return false;
    qint64 position = 0;
    int added = 0;
    for (int i = 0; i < audios.Count(); ++i) {
        const TAudio &audio = *audios.Items(i);
        MusicElement *element = VexaAddMusicElement(Wide(audio.FileName()), MixerHandle);
        if (!element) {
            LeftOut << audio.FileName(); // a file that cannot be used is left out
            continue;
        }
        // A clip lies within the file: what lies beyond would only be silence.
        const qint64 last = element->length > 0 ? element->length / TicksPerSecond : MaxClipSeconds;
        // Begin and end are clamped separately. For example, a 60 s file with a clip from 70 s to
        // 90 s clamps to 60..60 and is left out below.
        const qint64 begin = std::clamp<qint64>(audio.BeginTime(), 0, last);
        const qint64 end = std::clamp<qint64>(audio.EndTime(), 0, last);
        if (end <= begin) {
            ClipNotes << QStringLiteral("The clip of the music file %1 (%2 s to %3 s) holds nothing of the file; the "
                                        "file is left out.")
                             .arg(audio.FileName()).arg(audio.BeginTime()).arg(audio.EndTime());
            VexaDeleteMusicElement(element->id, MixerHandle);
            continue;
        }
        if (begin != audio.BeginTime() || end != audio.EndTime())
            ClipNotes << QStringLiteral("The clip of the music file %1 (%2 s to %3 s) is cut to %4 s to %5 s, the part "
                                        "the file has.")
                             .arg(audio.FileName()).arg(audio.BeginTime()).arg(audio.EndTime()).arg(begin).arg(end);
        element->clipStart = begin * TicksPerSecond;
        element->clipLength = (end - begin) * TicksPerSecond;
        // Clips are laid end to end: each one starts where the previous clips' lengths, summed in
        // ticks, end.
        element->start = position;
        element->clipEnabled = 1;
        // Fades are always 3 s at each chosen end; they are not shortened here for a short clip.
        element->fadeIn = audio.bFadeIn() ? FadeTicks : 0;
        element->fadeOut = audio.FadeOut() ? FadeTicks : 0;
        position += element->clipLength;
        ++added;
    }
    // Without a usable file there is nothing to mix; the movie is then made without music.
    if (added == 0)
        return false;
    // Called once, after every element has been edited and before the mix's length is read.
    VexaMusicElementChanged(MixerHandle);
    Seconds = VexaGetMixAudioLength(MixerHandle) / TicksPerSecond;
    QDir().mkpath(QFileInfo(target).absolutePath());
    // A nonzero result means the mix has started; notifications then arrive from the library's
    // thread.
    return VexaStartMixAudio(Wide(target), MixerHandle, MixBitRate, Mp3FormatId) != 0;
}

QStringList TMusicMix::Warnings() const
{
    QStringList warnings;
    // Files left out come first, then clip notes, then a failed mix.
    for (const QString &file : LeftOut)
        warnings << QStringLiteral("The music file %1 cannot be played; it is left out.").arg(file);
    warnings << ClipNotes;
    if (Failed)
        warnings << QStringLiteral("The music could not be mixed; the gallery goes without music.");
    return warnings;
}

void TMusicMix::Cancel()
{
    VexaCancelMixAudio(MixerHandle);
}

int TMusicMix::Percent(int seconds) const
{
    if (Seconds <= 0)
        return 0;
    // 45 s of a 180 s mix gives 25; a value beyond the total is held at 100.
    return std::clamp(int(std::lround(double(seconds) / double(Seconds) * 100)), 0, 100);
}

bool MixProjectMusic(TProjItem &project, TProgressReceiver &progress)
{
    // With no music there is nothing to mix, so stage 1 only reports whether a cancel arrived.
    if (project.Audios()->Count() == 0)
        return !project.CancelRequested();

    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::pair<int, int>> notifications;
    // The listener only queues under the mutex and wakes the loop, so every progress report is
    // made on this thread.
    TMusicMix mix([&](int code, int value) {
        {
            std::lock_guard lock(mutex);
            notifications.emplace_back(code, value);
        }
        arrived.notify_one();
    });
    const auto warn = [&] {
        for (const QString &warning : mix.Warnings())
            progress.PublishWarning(warning);
    };
    if (!mix.MixMusic(*project.Audios(), MixedMusicPath())) {
        warn();
        return !project.CancelRequested();
    }

    bool cancelling = false;
    for (bool finished = false; !finished;) {
        std::unique_lock lock(mutex);
        // Waits at most 100 ms, so a cancel request is noticed even while the library sends
        // nothing.
        arrived.wait_for(lock, std::chrono::milliseconds(100), [&] { return !notifications.empty(); });
        // Cancel is sent only once. The loop still waits for the finished notification, which the
        // mix then sends with the cancelled result.
        if (project.CancelRequested() && !cancelling) {
            cancelling = true;
            mix.Cancel();
        }
        // Anything queued after the finished code is left unhandled, because the loop ends there.
        while (!notifications.empty() && !finished) {
            const auto [code, value] = notifications.front();
            notifications.pop_front();
            if (code == VEXA_MIX_STARTED)
                progress.PublishProgress(0, PublishStageMusic);
            else if (code == VEXA_MIX_PROGRESS)
                progress.PublishProgress(mix.Percent(value), 0);
            else if (code == VEXA_MIX_FINISHED) {
                progress.PublishProgress(100, 0);
                finished = true;
            }
        }
    }
    // Warnings are withheld on cancel. Cancellation is read again because it may have arrived
    // after the mix finished.
    if (!project.CancelRequested())
        warn();
    return !project.CancelRequested();
}
