// libFuzzer harness: any bytes as a music file on the mixing timeline, clipped and faded by the
// input's last bytes, mixed together with a shifted copy of itself and pulled block by block.

#include "FuzzSupport.h"
#include "VexaCodecs.h"
#include "VexaMixAudio.h"

extern "C" {
#include <libavutil/log.h>
}

#include <memory>
#include <string>

namespace {
std::unique_ptr<AudioFrame> g_frame;

void IgnoreLog(const char16_t *) {}

int64_t Pick(const uint8_t *data, size_t size, size_t fromEnd, int64_t range)
{
    return size > fromEnd ? int64_t(data[size - 1 - fromEnd]) * range / 255 : 0;
}

void Mix(const MusicElement &element, const uint8_t *data, size_t size, MusicComponent *component)
{
    MusicElement clip = element;
    clip.clipEnabled = 1;
    clip.clipStart = Pick(data, size, 0, clip.length);
    clip.clipLength = clip.length - clip.clipStart;
    clip.fadeIn = Pick(data, size, 1, clip.clipLength / 2);
    clip.fadeOut = Pick(data, size, 2, clip.clipLength / 2);
    clip.volume = int32_t(Pick(data, size, 3, 400));
    VexaUpdateMusicElement(element.id, &clip, component);
    clip.start = Pick(data, size, 4, 2 * clip.length + 1);
    VexaAddMusicElementEx(&clip, component);
    VexaSetMixParameter(size % 2 ? 22050 : 44100, size % 3 ? 2 : 1, component);
    VexaMixBlankValidate(size % 5 == 0, component);
    if (VexaStartGetMixAudio(component))
        for (int block = 0; block < 32 && VexaGetNextMixAudio(g_frame.get(), component); ++block) {
        }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::Folder();
    av_log_set_level(AV_LOG_QUIET);
    VexaInitializeCodecs(&IgnoreLog);
    g_frame = std::make_unique<AudioFrame>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::u16string path = fuzz::WriteInput(QStringLiteral("music"), data, size).toStdU16String();
    // A component for each input: it owns the element records and frees them with itself.
    MusicComponent *component = VexaInitializeMusicComponent(nullptr, nullptr, nullptr);
    if (!component)
        std::abort();
    if (const MusicElement *element = VexaAddMusicElement(path.c_str(), component))
        Mix(*element, data, size, component);
    VexaDeinitializeMusicComponent(component);
    return 0;
}
