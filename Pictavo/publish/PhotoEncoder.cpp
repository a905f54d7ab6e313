/*
 * Runs the re-encode jobs on a pool of threads that claim jobs in list order from a shared
 * counter, while one consumer waits on each job's state through Take. Workers and consumer share
 * States, NextJob, RunningWorkers and Stopping, all guarded by Lock, and every change is signalled
 * on Finished. The destructor stops further claims, joins every worker and deletes the targets
 * that were written but never taken.
 */
#include "publish/PhotoEncoder.h"

#include "VexaImageProcessing.h"

#include <QFile>

// Any value other than 50 or 85 falls to 60; for example, 70 gives 60.
int PublishedPhotoQuality(int imgQuality)
{
    return imgQuality == 50 ? 95 : imgQuality == 85 ? 80 : 60;
}

bool EncodePublishedPhoto(const QString &source, const QString &target, QSize box, int quality)
{
    // The library reports success only by returning 1; any other value counts as a failed encode.
    return VexaSetImageSize(reinterpret_cast<const char16_t *>(source.utf16()),
                            reinterpret_cast<const char16_t *>(target.utf16()), box.width(), box.height(),
                            VEXA_OUT_JPEG, quality) == 1;
}

TPhotoEncoder::TPhotoEncoder(std::vector<Job> jobs, int threads, std::function<bool()> cancelled)
    : Jobs(std::move(jobs)), Cancelled(std::move(cancelled)), States(Jobs.size(), State::Pending)
{
    // For example, 8 threads with 3 jobs start 3 workers, and 0 jobs still start one, which finds
    // nothing to claim and leaves at once.
    const int count = std::max(1, std::min(threads, static_cast<int>(Jobs.size())));
    // Set before any thread starts, so Take cannot see zero running workers while workers are
    // still to begin.
    RunningWorkers = count;
    for (int i = 0; i < count; ++i)
        Workers.emplace_back([this] { Work(); });
}

TPhotoEncoder::~TPhotoEncoder()
{
    {
        std::lock_guard guard(Lock);
        // A worker in the middle of an encode finishes that photo before it sees the flag.
        Stopping = true;
    }
    for (std::thread &worker : Workers)
        worker.join();
    // Every worker has been joined, so States is read without the lock; Taken files belong to the
    // caller and are kept.
    for (size_t i = 0; i < Jobs.size(); ++i)
        if (States[i] == State::Written)
            QFile::remove(Jobs[i].Target);
}

void TPhotoEncoder::Work()
{
    for (;;) {
        size_t index;
        {
            std::lock_guard guard(Lock);
            if (Stopping || NextJob >= Jobs.size())
                break;
            index = NextJob++;
        }
        // A job claimed and then dropped here stays Pending, which Take reports as NotRun once the
        // last worker has left.
        if (Cancelled())
            break;
        const Job &job = Jobs[index];
        // The encode runs outside the lock, so the workers encode in parallel.
        const bool written = EncodePublishedPhoto(job.Source, job.Target, job.Box, job.Quality);
        std::lock_guard guard(Lock);
        States[index] = written ? State::Written : State::Failed;
        Finished.notify_all();
    }
    std::lock_guard guard(Lock);
    // The last worker to leave wakes a Take that waits on a job no one will run.
    --RunningWorkers;
    Finished.notify_all();
}

TPhotoEncoder::Result TPhotoEncoder::Take(size_t index)
{
    std::unique_lock guard(Lock);
    Finished.wait(guard, [&] { return States[index] != State::Pending || RunningWorkers == 0; });
    const State state = States[index];
    if (state == State::Pending)
        return Result::NotRun;
    // Marked Taken so the destructor leaves the file, now the caller's, in place.
    States[index] = State::Taken;
    return state == State::Written ? Result::Written : Result::Failed;
}
