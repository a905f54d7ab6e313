/*
 * Plays the engine's blocks through SDL. Play opens the default device at 48 000 Hz stereo and
 * unpauses it, and SDL's audio thread then calls Fill, which copies out of one block at a time and
 * asks the engine for the next when the block is used up. BytesPlayed and Playing are shared with
 * that thread; Seek and Stop reset the count and move the engine. Pause and Stop close the device,
 * and Play opens it again.
 */
#include "AudioPlayer.h"

#include <algorithm>
#include <cstring>

CAudioPlayer::CAudioPlayer(CMixEngine &engine, NotifyCallback notify, void *userData)
    : Engine(engine), NotifyHost(notify), UserData(userData), AudioReady(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
{
}

CAudioPlayer::~CAudioPlayer()
{
    CloseDevice();
    if (AudioReady)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void CAudioPlayer::Notify(int32_t code, int32_t value) const
{
    if (NotifyHost)
        NotifyHost(code, value, UserData);
}

void CAudioPlayer::Play()
{
    Playing = true;
    // Playing is set first either way; an already open device is left running.
    if (!AudioReady || Device != 0)
        return;
    SDL_AudioSpec wanted{};
    wanted.freq = Rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = Channels;
    wanted.samples = 1024;
    wanted.callback = &CAudioPlayer::Callback;
    wanted.userdata = this;
    // Without a sound card SDL initialises but opening fails; then nothing plays.
    SDL_AudioSpec obtained{};
    Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (Device != 0)
        SDL_PauseAudioDevice(Device, 0);
}

void CAudioPlayer::CloseDevice()
{
    if (Device == 0)
        return;
    SDL_CloseAudioDevice(Device); // returns once the device thread has ended
    Device = 0;
}

bool CAudioPlayer::Seek(int64_t time)
{
    // With Playing cleared, the device thread writes silence while the engine moves.
    Playing = false;
    // Example: 10 000 000 ticks (one second) gives 192 000 bytes.
    BytesPlayed = BytesPerSecond * time / TicksPerSecond;
    const bool moved = Engine.Seek(time);
    Playing = true;
    return moved;
}

void CAudioPlayer::Stop()
{
    CloseDevice();
    Playing = false;
    BytesPlayed = 0;
    Engine.Seek(0);
    Playing = true;
}

void CAudioPlayer::Callback(void *player, Uint8 *stream, int length)
{
    static_cast<CAudioPlayer *>(player)->Fill(stream, length);
}

void CAudioPlayer::Fill(Uint8 *stream, int length)
{
    if (!Playing) {
        std::memset(stream, 0, size_t(length));
        return;
    }
    while (length > 0) {
        // BlockPosition starts at BlockBytes, so the first fill takes a block from the engine at
        // once.
        if (BlockPosition == BlockBytes) {
            // At the end of the mix the rest of the buffer is silence and FINISHED is notified;
            // Playing stays false, so later callbacks write silence until Seek or Stop sets it
            // again.
            if (!Engine.TakeBlock(Block.data())) {
                std::memset(stream, 0, size_t(length));
                Playing = false;
                Notify(VEXA_MIX_FINISHED, VEXA_MIX_RESULT_DONE);
                return;
            }
            BlockPosition = 0;
        }
        const int part = std::min(length, BlockBytes - BlockPosition);
        std::memcpy(stream, Block.data() + BlockPosition, size_t(part));
        BlockPosition += part;
        stream += part;
        length -= part;
        const int64_t played = BytesPlayed.fetch_add(part) + part;
        // Progress is notified once per callback, when the buffer is full, in whole seconds
        // played.
        if (length == 0)
            Notify(VEXA_MIX_PROGRESS, int32_t(played / BytesPerSecond));
    }
}
