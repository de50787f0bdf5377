#pragma once
// Ogg Vorbis encoding for the build-time sound generator, tests and benchmarks.
// The game itself only decodes.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

/// Encodes interleaved float PCM (`channels` per frame, -1..1) at `rate` Hz as
/// Ogg Vorbis with VBR `quality` (-0.1..1). The output is the same bytes for
/// the same input (fixed stream serial). Returns empty on an encoder error.
/// Allocates; any thread.
std::vector<std::uint8_t> EncodeOggVorbis(std::span<const float> interleaved, int channels,
                                          int rate, float quality = 0.4f);

/// Encodes as above and writes `path`; logs one line and returns false on failure.
bool WriteOggVorbisFile(const std::string& path, std::span<const float> interleaved, int channels,
                        int rate, float quality = 0.4f);

}  // namespace engine
