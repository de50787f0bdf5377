// Audio costs: decoding a song (times real time), mixing 10 ms with 16 voices
// (percent of the buffer's duration), and the peak memory of a three-minute
// song played headless (VmHWM from /proc/self/status, reset through clear_refs).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "audio/AudioClip.h"
#include "audio/AudioMixer.h"
#include "audio/AudioSource.h"
#include "audio/OggVorbisWriter.h"
#include "engine/Log.h"

namespace {

using namespace engine;

constexpr int kSongRate = 44100;

// A busy stereo "song": chords, a melody and noisy hats, so the encoder spends
// bits as it would on music rather than on a lone sine.
std::vector<float> SongPcm(double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * kSongRate);
    std::vector<float> pcm(frames * 2);
    std::uint32_t noise = 12345;
    const double notes[] = {261.6, 329.6, 392.0, 523.3, 440.0, 349.2};
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kSongRate;
        const auto beat = static_cast<std::size_t>(t * 4);
        double s = 0;
        for (int k = 0; k < 3; ++k)
            s += 0.12 * std::sin(2 * std::numbers::pi * notes[(beat + k) % 6] * t);
        s += 0.2 * std::sin(2 * std::numbers::pi * notes[(beat * 7) % 6] * 2 * t) *
             std::exp(-8 * std::fmod(t, 0.25));
        noise = noise * 1664525u + 1013904223u;
        const double hat = (static_cast<double>(noise >> 9) / (1u << 22) - 1.0) * 0.08 *
                           std::exp(-40 * std::fmod(t, 0.125));
        pcm[2 * i] = static_cast<float>(s + hat);
        pcm[2 * i + 1] = static_cast<float>(s - hat);
    }
    return pcm;
}

// Encoded in a child process, so the encoder's memory never counts against the
// process whose peak is measured.
std::string WriteSong(const std::string& name, double seconds) {
    const auto path = (std::filesystem::temp_directory_path() / name).string();
    if (std::filesystem::exists(path))
        return path;
    const pid_t child = ::fork();
    if (child == 0)
        _exit(WriteOggVorbisFile(path, SongPcm(seconds), 2, kSongRate) ? 0 : 1);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || status != 0)
        return {};
    return path;
}

void BM_DecodeSong(benchmark::State& state) {
    SetLogToStderr(false);
    const std::string path = WriteSong("catgame-bench-song-30s.ogg", 30.0);
    auto clip = AudioClip::LoadStreamed(path);
    if (!clip) {
        state.SkipWithError("song did not load");
        return;
    }
    std::vector<float> out(2 * 4096);
    for (auto _ : state) {
        auto reader = clip->OpenReader();
        while (reader->Read(out.data(), 4096) > 0) {
        }
        benchmark::DoNotOptimize(out.data());
    }
    // Seconds of audio per second of wall time: "times real time".
    state.counters["x_realtime"] =
        benchmark::Counter(clip->lengthSeconds() * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    SetLogToStderr(true);
}
BENCHMARK(BM_DecodeSong)->Unit(benchmark::kMillisecond);

// 16 voices: one streamed song and fifteen decoded effects at assorted pitches,
// all resampled from 44.1 kHz, as the mixer runs them in the device callback.
void BM_Mix16Voices(benchmark::State& state) {
    SetLogToStderr(false);
    AudioMixer& mixer = AudioMixer::Get();
    mixer.Reset();
    auto song = AudioClip::LoadStreamed(WriteSong("catgame-bench-song-30s.ogg", 30.0));
    const auto effectBytes = EncodeOggVorbis(SongPcm(0.5), 2, kSongRate);
    auto effect = AudioClip::LoadDecodedFromMemory(effectBytes, "effect");
    if (!song || !effect) {
        state.SkipWithError("clips did not load");
        return;
    }
    std::vector<std::unique_ptr<AudioSource>> voices;
    for (int i = 0; i < 16; ++i) {
        auto& v = voices.emplace_back(std::make_unique<AudioSource>());
        v->SetClip(i == 0 ? song : effect);
        v->SetLoop(true);
        v->SetVolume(0.5f);
        v->SetPitch(0.8f + 0.05f * static_cast<float>(i));
        v->Play();
    }
    constexpr int kFrames = AudioMixer::kRate / 100;  // 10 ms
    std::vector<float> out(2 * kFrames);
    for (auto _ : state) {
        mixer.Mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    // Wall time per mix as a percentage of the 10 ms it produces.
    state.counters["pct_of_buffer"] =
        benchmark::Counter(1e-4 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    voices.clear();
    mixer.Reset();
    SetLogToStderr(true);
}
BENCHMARK(BM_Mix16Voices)->Unit(benchmark::kMicrosecond);

long ReadHighWaterKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

bool ResetHighWater() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear.flush());
}

void BM_ThreeMinuteSongPeakMemory(benchmark::State& state) {
    SetLogToStderr(false);
    AudioMixer& mixer = AudioMixer::Get();
    mixer.Reset();
    const std::string path = WriteSong("catgame-bench-song-180s.ogg", 180.0);
    double aboveIdleMb = 0;
    double clipBytes = 0;
    double idleMb = 0;
    for (auto _ : state) {
        if (!ResetHighWater()) {
            state.SkipWithError("cannot reset VmHWM (/proc/self/clear_refs)");
            return;
        }
        const long idle = ReadHighWaterKb();
        idleMb = static_cast<double>(idle) / 1024.0;
        {
            auto clip = AudioClip::LoadStreamed(path);
            AudioSource source;
            source.SetClip(clip);
            source.Play();
            while (source.isPlaying())
                mixer.Advance(1.0 / 60);
            clipBytes = static_cast<double>(clip->MemoryBytes());
        }
        aboveIdleMb = static_cast<double>(ReadHighWaterKb() - idle) / 1024.0;
    }
    state.counters["peak_above_idle_MB"] = aboveIdleMb;
    state.counters["idle_MB"] = idleMb;
    state.counters["clip_bytes"] = clipBytes;
    mixer.Reset();
    SetLogToStderr(true);
}
BENCHMARK(BM_ThreeMinuteSongPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
