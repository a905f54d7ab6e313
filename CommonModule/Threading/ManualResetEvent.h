#pragma once
// ManualResetEvent: the one event the libraries' threads wait on (the codecs' packet reader, the
// mixing engine and its takers). Header only, plain C++.
//
// The event stays signalled from Set until Reset; while it is signalled, Wait returns at once for
// every caller. Every user follows one pattern, which loses no wake-up:
//   the one who changes the state: change it under the owner's mutex, release the mutex, Set();
//   the one who waits for it:      check the state under the owner's mutex; when it is not yet
//                                  right, release the mutex, Wait(), Reset(), and check again.
// A Set that lands between a waiter's Wait and its Reset is cleared, but the change it announced
// is already visible to the check that follows. Only one thread may wait-and-reset an event;
// where several waiters share one owner's mutex and must sleep in the same step as they release
// it, the owner uses a std::condition_variable on that mutex instead (as the codecs' consumers do).
//
// Copying is refused: the event is shared by reference between the threads that use it.

#include <condition_variable>
#include <mutex>

class ManualResetEvent {
public:
    explicit ManualResetEvent(bool signalled = false) : signalled_(signalled) {}
    ManualResetEvent(const ManualResetEvent &) = delete;
    ManualResetEvent &operator=(const ManualResetEvent &) = delete;

    // Signals the event and wakes every thread waiting on it.
    void Set()
    {
        {
            std::lock_guard lock(mutex_);
            signalled_ = true;
        }
        changed_.notify_all();
    }
    // Clears the signal; later waits block until the next Set.
    void Reset()
    {
        std::lock_guard lock(mutex_);
        signalled_ = false;
    }
    // Blocks until the event is signalled; does not clear it.
    void Wait()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return signalled_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool signalled_;
};
