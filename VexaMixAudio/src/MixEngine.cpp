/*
 * Runs the producer side of the ring on its own thread and the consumer side in TakeBlock, with
 * Lock guarding the indices, Filled, End, Produced and the reading of elements. Run mixes a block
 * into the write slot while the ring has room and otherwise sleeps on SpaceFree; when ProduceBlock
 * reports the end it sets End and sleeps on EngineWake until Seek or Stop. TakeBlock copies from
 * the read slot and signals SpaceFree, sleeping on BlockReady while empty. Each waiter resets its
 * event after waking.
 */
#include "MixEngine.h"

#include <algorithm>
#include <cstring>

void CMixEngine::Start(std::vector<CMixElement *> elements, int64_t bytesPerSecond, int64_t length, int64_t origin)
{
    // Joins any earlier thread before its state is replaced.
    Stop();
    Quit = false;
    // Clears signals left from an earlier run so no waiter wakes at once.
    SpaceFree.Reset();
    BlockReady.Reset();
    EngineWake.Reset();
    Elements = std::move(elements);
    BytesPerSec = bytesPerSecond;
    MixLength = length;
    Origin = origin;
    Produced = 0;
    End = false;
    Thread = std::thread(&CMixEngine::Run, this);
}

void CMixEngine::Stop()
{
    if (!Thread.joinable())
        return;
    Quit = true;
    // Sets every event so a thread or taker waiting on any of them sees Quit.
    SpaceFree.Set();
    BlockReady.Set();
    EngineWake.Set();
    Thread.join();
    Filled = ReadIndex = WriteIndex = 0;
}

bool CMixEngine::Reads(const CMixElement *element) const
{
    return Running() && std::find(Elements.begin(), Elements.end(), element) != Elements.end();
}

void CMixEngine::Run()
{
    while (!Quit) {
        std::unique_lock lock(Lock);
        // Set again only when ProduceBlock fails, so End is true only while the thread sleeps
        // after the end.
        End = false;
        if (Filled == RingBlocks) {
            BlockReady.Set();
            lock.unlock();
            SpaceFree.Wait();
            SpaceFree.Reset();
            continue;
        }
        if (ProduceBlock(Ring[size_t(WriteIndex)].data())) {
            WriteIndex = (WriteIndex + 1) % RingBlocks;
            ++Filled;
            lock.unlock();
            BlockReady.Set();
        } else {
            End = true;
            lock.unlock();
            // Takers waiting for a block learn that none will come.
            BlockReady.Set();
            EngineWake.Wait();
            EngineWake.Reset();
        }
    }
}

bool CMixEngine::ProduceBlock(int16_t *block)
{
    // Start of the next block in ticks: at 176,400 bytes per second, Produced 352,800 gives
    // 20,000,000 (2 s).
    const int64_t time = Produced * TicksPerSecond / BytesPerSec;
    if (time >= MixLength)
        return false;
    Sums.fill(0);
    int active = 0;
    for (CMixElement *element : Elements) {
        const int64_t start = element->Start() - Origin;
        // Elements are sorted by start, so the first one still ahead ends the scan.
        if (start > time)
            break;
        // Skips elements whose span ends at or before this block.
        if (start + element->Span() <= time)
            continue;
        if (!element->ReadBlock(ElementBlock.data()))
            continue;
        for (int i = 0; i < BlockSamples; ++i)
            Sums[size_t(i)] += ElementBlock[size_t(i)];
        ++active;
    }
    // Averaging keeps overlapping elements within range; one element passes as it is.
    const int divisor = std::max(active, 1);
    for (int i = 0; i < BlockSamples; ++i)
        block[i] = int16_t(std::clamp(Sums[size_t(i)] / divisor, -32768, 32767));
    // Advances even when no element was active, so gaps between elements come out as silence.
    Produced += BlockBytes;
    return true;
}

bool CMixEngine::TakeBlock(uint8_t *out)
{
    while (!Quit) {
        std::unique_lock lock(Lock);
        if (Filled > 0) {
            std::memcpy(out, Ring[size_t(ReadIndex)].data(), BlockBytes);
            ReadIndex = (ReadIndex + 1) % RingBlocks;
            --Filled;
            lock.unlock();
            SpaceFree.Set();
            return true;
        }
        if (End)
            return false;
        lock.unlock();
        BlockReady.Wait();
        BlockReady.Reset();
    }
    return false;
}

bool CMixEngine::Seek(int64_t time)
{
    if (!Thread.joinable())
        return false;
    {
        std::lock_guard lock(Lock);
        for (CMixElement *element : Elements) {
            const int64_t start = element->Start() - Origin;
            // An element containing `time` seeks to its offset; every other one, including one
            // starting exactly at `time`, goes back to its beginning.
            const bool inside = start < time && time <= start + element->Span();
            element->SeekTo(inside ? time - start : 0);
        }
        Filled = ReadIndex = WriteIndex = 0;
        // Inverse of the conversion in ProduceBlock.
        Produced = BytesPerSec * time / TicksPerSecond;
        // Blocks follow again unless the new position is past the end; the engine decides that.
        End = false;
    }
    // Wakes the thread whether it sleeps after the end or for space in the ring.
    EngineWake.Set();
    SpaceFree.Set();
    return true;
}
