/*
 * Owns the timeline's elements and starts one consumer of the shared engine at a time: Play
 * creates a player, StartMixToFile a file job and StartPull readies NextPull. Each of them
 * restarts the engine through StartEngine, which sorts the elements by start, prepares and rewinds
 * them, and hands the engine raw pointers. Lock guards the element list and settings, while the
 * engine is started and stopped outside it. Since the elements are owned here, DeleteElement stops
 * an engine that still reads one before it is freed.
 */
#include "MusicComponent.h"

#include <algorithm>
#include <string>

MusicComponent::MusicComponent(NotifyCallback notify, void *userData, void *parentWindow)
    : Notify(notify), UserData(userData)
{
    if (parentWindow) {
        // The view is kept only when it could be created.
        View = std::make_unique<CDetachedAudioView>();
        if (!View->CreateView(parentWindow))
            View.reset();
    }
}

MusicComponent::~MusicComponent()
{
    TearDown();
}

CMixElement *MusicComponent::Add(std::unique_ptr<CMixElement> element, bool byPath)
{
    std::lock_guard lock(Lock);
    // At most MaxElements; further adds fail.
    if (Elements.size() >= MaxElements)
        return nullptr;
    // Terminates a path copied from a host record.
    element->Record.path[259] = 0;
    // The id is used up even when loading fails, so ids are not handed out twice.
    element->Record.id = NextId++;
    if (!element->Load(byPath))
        return nullptr;
    Elements.push_back(std::move(element));
    // Elements live on the heap, so this pointer stays valid as the vector grows.
    return Elements.back().get();
}

MusicElement *MusicComponent::AddElement(const char16_t *path)
{
    auto element = std::make_unique<CMixElement>();
    const size_t length = std::min<size_t>(std::char_traits<char16_t>::length(path), 259);
    std::copy_n(path, length, element->Record.path);
    CMixElement *added = Add(std::move(element), true);
    return added ? &added->Record : nullptr;
}

bool MusicComponent::AddElement(const MusicElement &record)
{
    auto element = std::make_unique<CMixElement>();
    // The whole record is copied and kept, since Load(false) does not overwrite its values.
    element->Record = record;
    return Add(std::move(element), false) != nullptr;
}

void MusicComponent::DeleteElement(int32_t id)
{
    std::unique_ptr<CMixElement> removed;
    {
        std::lock_guard lock(Lock);
        const auto found = std::find_if(Elements.begin(), Elements.end(), [id](const auto &e) { return e->Record.id == id; });
        if (found == Elements.end())
            return;
        // Kept alive past the lock so the element is freed only after any teardown.
        removed = std::move(*found);
        Elements.erase(found);
    }
    // A running mix reads its elements without the lock: one that reads this element ends before
    // the element is freed. Outside the lock: the teardown waits for the device's callback, whose
    // notification may call back into the component.
    if (Engine.Reads(removed.get()))
        TearDown();
}

bool MusicComponent::UpdateElement(int32_t id, const MusicElement &record)
{
    std::lock_guard lock(Lock);
    const auto found = std::find_if(Elements.begin(), Elements.end(), [id](const auto &e) { return e->Record.id == id; });
    if (found == Elements.end())
        return false;
    MusicElement &current = (*found)->Record;
    // When the current length is 0, the record's own length bounds the clip.
    const int64_t fileLength = current.length != 0 ? current.length : record.length;
    int64_t clipEnd, fades;
    // Rejects negative values, sums that overflow, a clip past the file's end and fades longer
    // than the clip: a 10 s clip with fades of 6 s and 5 s fails.
    if (record.clipStart < 0 || record.clipLength < 0 || record.fadeIn < 0 || record.fadeOut < 0 || record.start < 0
        || __builtin_add_overflow(record.clipStart, record.clipLength, &clipEnd) || clipEnd > fileLength
        || __builtin_add_overflow(record.fadeIn, record.fadeOut, &fades) || fades > record.clipLength)
        return false;
    // The id, path, length and clip switch are kept.
    current.clipLength = record.clipLength;
    current.clipStart = record.clipStart;
    current.fadeIn = record.fadeIn;
    current.fadeOut = record.fadeOut;
    current.start = record.start;
    current.volume = record.volume;
    return true;
}

void MusicComponent::TearDown()
{
    // The consumers end before the engine they take from.
    Player.reset();
    Job.reset();
    Engine.Stop();
}

int64_t MusicComponent::MixLengthLocked() const
{
    if (Elements.empty())
        return 0;
    int64_t end = INT64_MIN, first = INT64_MAX;
    for (const auto &element : Elements) {
        end = std::max(end, element->End());
        first = std::min(first, element->Start());
    }
    // With BlankValidate the mix runs from timeline zero, else from the first start: elements at
    // 2–5 s and 4–9 s give 9 s or 7 s.
    return BlankValidate ? end : end - first;
}

int64_t MusicComponent::MixLength()
{
    std::lock_guard lock(Lock);
    return MixLengthLocked();
}

void MusicComponent::SetBlankValidate(bool on)
{
    std::lock_guard lock(Lock);
    BlankValidate = on;
}

void MusicComponent::SetMixFormat(int32_t rate, int32_t channels)
{
    if (rate <= 0 || channels <= 0)
        return; // a format without samples cannot be mixed
    std::lock_guard lock(Lock);
    MixRate = rate;
    MixChannels = channels;
}

void MusicComponent::StartEngine(int32_t rate, int32_t channels)
{
    // The engine thread reads elements without this component's lock, so it stops before Prepare
    // and SeekTo change them.
    Engine.Stop();
    std::vector<CMixElement *> order;
    int64_t length = 0, origin = 0;
    {
        std::lock_guard lock(Lock);
        if (rate == 0 || channels == 0) {
            rate = MixRate;
            channels = MixChannels;
        }
        // Stable, so elements with equal starts keep their order; the engine's scan relies on the
        // sort.
        std::stable_sort(Elements.begin(), Elements.end(),
                         [](const auto &a, const auto &b) { return a->Start() < b->Start(); });
        for (const auto &element : Elements) {
            element->Prepare(rate, channels);
            element->SeekTo(0);
            order.push_back(element.get());
        }
        length = MixLengthLocked();
        // Matches the start that MixLengthLocked measures from.
        origin = BlankValidate || Elements.empty() ? 0 : Elements.front()->Start();
    }
    // Bytes per second of 16-bit samples.
    Engine.Start(std::move(order), int64_t(rate) * channels * 2, length, origin);
}

void MusicComponent::Play()
{
    // A running player is reused; a new one ends the file job first.
    if (!Player) {
        Job.reset();
        Player = std::make_unique<CAudioPlayer>(Engine, Notify, UserData);
        StartEngine(CAudioPlayer::Rate, CAudioPlayer::Channels);
    }
    Player->Play();
}

void MusicComponent::Pause()
{
    if (Player)
        Player->Pause();
}

bool MusicComponent::Seek(int64_t time)
{
    return Player && Player->Seek(time);
}

void MusicComponent::Stop()
{
    if (Player)
        Player->Stop();
}

void MusicComponent::StartMixToFile(const char16_t *path, int32_t bitRate, int32_t formatId)
{
    TearDown();
    // Zeros select the mix format, which the job is then given.
    StartEngine(0, 0);
    int32_t rate, channels;
    {
        std::lock_guard lock(Lock);
        rate = MixRate;
        channels = MixChannels;
    }
    Job = std::make_unique<CMixFileJob>(Engine, Notify, UserData, path, formatId, bitRate, rate, channels);
    Job->Start();
}

bool MusicComponent::CancelMixToFile()
{
    if (!Job)
        return false;
    Job->Cancel();
    return true;
}

void MusicComponent::StartPull()
{
    TearDown();
    PullPosition = 0;
    StartEngine(0, 0);
}

bool MusicComponent::NextPull(AudioFrame &frame)
{
    if (!Engine.TakeBlock(frame.data))
        return false;
    frame.size = BlockBytes;
    // Start of the block in ticks: the third block, at 8,192 bytes and 176,400 bytes per second,
    // gets 464,399.
    frame.pts = PullPosition * TicksPerSecond / Engine.BytesPerSecond();
    PullPosition += BlockBytes;
    return true;
}
