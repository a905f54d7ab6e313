/*
 * Each report takes a numbered ticket under the lock, emits with the lock released, then waits
 * until Handled() has counted up to that ticket or Close() was called; both of those wake every
 * waiter.
 */
#include "publish/UPublishThread.h"

template <typename Emit> void TProgressRelay::Report(Emit emitReport)
{
    std::unique_lock<std::mutex> lock(Lock);
    if (Closed)
        return;
    const quint64 ticket = ++SentCount;
    // Released while emitting: a directly connected receiver that calls Handled() would otherwise
    // block on this same non-recursive mutex.
    lock.unlock();
    emitReport();
    lock.lock();
    Done.wait(lock, [&] { return Closed || HandledCount >= ticket; });
}

void TProgressRelay::PublishProgress(int percent, int stage)
{
    Report([&] { emit Progressed(percent, stage); });
}

void TProgressRelay::PublishNotice(const QString &text)
{
    Report([&] { emit Noticed(text); });
}

void TProgressRelay::PublishWarning(const QString &text)
{
    Report([&] { emit Warned(text); });
}

void TProgressRelay::Handled()
{
    {
        std::lock_guard<std::mutex> lock(Lock);
        ++HandledCount;
    }
    Done.notify_all();
}

void TProgressRelay::Close()
{
    {
        std::lock_guard<std::mutex> lock(Lock);
        Closed = true;
    }
    Done.notify_all();
}
