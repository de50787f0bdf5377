// Ogg Vorbis bytes as the web loader and the resources hand them to the decoder:
// decoded whole, streamed and played through the mixer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "FuzzCommon.h"
#include "audio/AudioClip.h"
#include "audio/AudioMixer.h"
#include "audio/AudioSource.h"

namespace {

// Enough to cross several decode windows; a tiny packet may expand to many frames.
constexpr int kMaxFrames = 1 << 16;

void ReadSome(const engine::AudioClip& clip) {
    auto reader = clip.OpenReader();
    if (!reader)
        return;
    std::vector<float> out(2 * 1024);
    int total = 0;
    while (total < kMaxFrames) {
        const int n = reader->Read(out.data(), 1024);
        fuzzing::Check(n >= 0 && n <= 1024);
        if (n == 0)
            break;
        total += n;
    }
    if (reader->Seek(clip.samples() / 2))
        reader->Read(out.data(), 1024);
    fuzzing::Check(!reader->Seek(clip.samples() + 1));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (auto clip = engine::AudioClip::LoadDecodedFromMemory(bytes, "fuzz")) {
        fuzzing::Check(clip->samples() > 0 && clip->channels() > 0 && clip->frequency() > 0);
        ReadSome(*clip);
    }
    if (auto clip =
            engine::AudioClip::LoadStreamedFromMemory({bytes.begin(), bytes.end()}, "fuzz")) {
        ReadSome(*clip);
        engine::AudioSource source;
        source.SetClip(clip);
        source.SetLoop(true);
        source.SetPitch(1.7f);
        source.Play();
        std::vector<float> out(2 * 512);
        for (int i = 0; i < 8; ++i)
            engine::AudioMixer::Get().Mix(out.data(), 512);
        source.SetTime(clip->length() * 0.75f);
        engine::AudioMixer::Get().Mix(out.data(), 512);
    }
    engine::AudioMixer::Get().Advance(0.0);
    return 0;
}
