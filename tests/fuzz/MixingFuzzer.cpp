// libFuzzer harness: any bytes as a music file on the mixing timeline, clipped and faded by the
// input's last bytes, mixed together with a shifted copy of itself and pulled block by block.
// The clip and the shift stay within a tenth of a second, and at most 24 blocks (half a second at
// 44 100 Hz stereo) are pulled: how a sample is mixed does not depend on how many came before
// it, and every further block would only cost time.

#include "FuzzSupport.h"
#include "VexaCodecs.h"
#include "VexaMixAudio.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <memory>
#include <string>

namespace {
constexpr int64_t Tenth = 10000000 / 10; // in the timeline's ticks of 100 ns

std::unique_ptr<AudioFrame> g_frame;
// One component for the whole run: each input's elements are deleted after it.
MusicComponent *g_component;

void IgnoreLog(const char16_t *) {}

int64_t Pick(const uint8_t *data, size_t size, size_t fromEnd, int64_t range)
{
    return size > fromEnd ? int64_t(data[size - 1 - fromEnd]) * range / 255 : 0;
}

void Mix(MusicElement &element, const uint8_t *data, size_t size)
{
    // An update leaves the clip switch alone; a host writes it into the record, as here, while
    // no mix runs.
    element.clipEnabled = 1;
    MusicElement clip = element;
    clip.clipStart = Pick(data, size, 0, clip.length);
    clip.clipLength = std::min(clip.length - clip.clipStart, Tenth);
    clip.fadeIn = Pick(data, size, 1, clip.clipLength / 2);
    clip.fadeOut = Pick(data, size, 2, clip.clipLength / 2);
    clip.volume = int32_t(Pick(data, size, 3, 400));
    VexaUpdateMusicElement(element.id, &clip, g_component);
    clip.start = Pick(data, size, 4, Tenth);
    // Ids count up: the copy takes the one after the element's.
    const bool copied = VexaAddMusicElementEx(&clip, g_component);
    VexaSetMixParameter(size % 2 ? 8000 : 44100, size % 3 ? 2 : 1, g_component);
    VexaMixBlankValidate(size % 5 == 0, g_component);
    if (VexaStartGetMixAudio(g_component))
        for (int block = 0; block < 24 && VexaGetNextMixAudio(g_frame.get(), g_component); ++block) {
        }
    if (copied)
        VexaDeleteMusicElement(element.id + 1, g_component);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::Folder();
    av_log_set_level(AV_LOG_QUIET);
    VexaInitializeCodecs(&IgnoreLog);
    g_frame = std::make_unique<AudioFrame>();
    g_component = VexaInitializeMusicComponent(nullptr, nullptr, nullptr);
    if (!g_component)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::u16string path = fuzz::WriteInput(QStringLiteral("music"), data, size).toStdU16String();
    if (MusicElement *element = VexaAddMusicElement(path.c_str(), g_component)) {
        const int32_t id = element->id;
        Mix(*element, data, size);
        VexaDeleteMusicElement(id, g_component);
    }
    return 0;
}
