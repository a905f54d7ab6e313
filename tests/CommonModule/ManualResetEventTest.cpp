// The libraries' event: what a waiter sees of Set and Reset, and the wait-reset-recheck pattern
// the codecs' reader and the mixing engine build on, which must not lose a wake-up.

#include "ManualResetEvent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A thread that waits on `event` once and records that it got through.
struct Waiter {
    std::atomic<bool> through{false};
    std::thread thread;
    explicit Waiter(ManualResetEvent &event)
        : thread([this, &event] {
              event.Wait();
              through = true;
          })
    {
    }
    ~Waiter() { thread.join(); }
};

// Whether a waiter is still blocked after a pause long enough for a wrongly woken one to pass.
// A blocked waiter always gives true; only a fault can give false.
bool StillBlocked(const Waiter &waiter)
{
    std::this_thread::sleep_for(50ms);
    return !waiter.through;
}

TEST(ManualResetEvent, SetLetsEveryWaiterThroughUntilReset)
{
    struct Case {
        const char *name;
        bool initiallySignalled;
        bool resetFirst;
        bool passesAtOnce;
    };
    const Case cases[] = {
        {"made unsignalled", false, false, false},
        {"made signalled", true, false, true},
        {"made signalled, then reset", true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ManualResetEvent event(c.initiallySignalled);
        if (c.resetFirst)
            event.Reset();
        if (c.passesAtOnce) {
            event.Wait(); // would hang the test if the signal were not kept
            event.Wait(); // a wait does not consume the signal
            continue;
        }
        std::vector<std::unique_ptr<Waiter>> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.push_back(std::make_unique<Waiter>(event));
        EXPECT_TRUE(StillBlocked(*waiters.front()));
        event.Set();
        waiters.clear(); // joins: one Set releases all three
        event.Wait();    // and stays set
    }
}

// The pattern of its users: the state lives under the owner's mutex, the signaller changes it
// and then sets, the waiter waits, resets and checks the state again. Many short waits with a
// signal landing at every point of them: the consumer must see every item and never hang.
TEST(ManualResetEvent, WaitResetRecheckLosesNoSignal)
{
    constexpr int kItems = 20000;
    std::mutex lock;
    int produced = 0;
    int consumed = 0;
    ManualResetEvent itemReady;
    ManualResetEvent spaceFree;
    constexpr int kRoom = 2; // a tiny queue, so both sides wait often

    std::thread producer([&] {
        for (int i = 0; i < kItems;) {
            std::unique_lock guard(lock);
            if (produced - consumed == kRoom) {
                guard.unlock();
                spaceFree.Wait();
                spaceFree.Reset();
                continue;
            }
            ++produced;
            ++i;
            guard.unlock();
            itemReady.Set();
        }
    });
    int seen = 0;
    while (seen < kItems) {
        std::unique_lock guard(lock);
        if (produced == consumed) {
            guard.unlock();
            itemReady.Wait();
            itemReady.Reset();
            continue;
        }
        ++consumed;
        ++seen;
        guard.unlock();
        spaceFree.Set();
    }
    producer.join();
    EXPECT_EQ(consumed, kItems);
}

} // namespace
