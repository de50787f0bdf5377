#pragma once
// Internal to the audio layer: one libvorbisfile decoder over a file or shared
// bytes, and the mixer's random-access window over it. Not for game code.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::audio_detail {

/// Where an Ogg Vorbis stream comes from: a local file or bytes in memory.
struct OggSource {
    std::string path;  ///< used when `bytes` is null
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
};

/// One libvorbisfile decoder with its own read position. Allocates and opens
/// the source when created; reads are not thread-safe (one owner at a time).
class VorbisDecoder {
  public:
    /// Opens and checks the stream; on failure returns null and sets `error`
    /// to a short reason ("not an Ogg Vorbis stream", ...).
    static std::unique_ptr<VorbisDecoder> Open(const OggSource& source, std::string& error);
    ~VorbisDecoder();
    VorbisDecoder(const VorbisDecoder&) = delete;
    VorbisDecoder& operator=(const VorbisDecoder&) = delete;

    int Channels() const { return m_Channels; }
    int Rate() const { return m_Rate; }
    /// Frames per channel the stream declares (its last granule position).
    std::int64_t DeclaredFrames() const { return m_DeclaredFrames; }

    /// Decodes up to `frames` frames into `out` as `outChannels` (1 or 2)
    /// interleaved floats. Returns the frames written; 0 at the end or after
    /// an unrecoverable stream error.
    int Read(float* out, int frames, int outChannels);
    /// Positions the next Read at `frame`; false when the stream cannot seek there.
    bool Seek(std::int64_t frame);

  private:
    struct Impl;
    explicit VorbisDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_Impl;
    int m_Channels = 0;
    int m_Rate = 0;
    std::int64_t m_DeclaredFrames = 0;
};

/// Random access to a streamed clip's frames as stereo, for one mixer voice.
/// Sequential access decodes ahead in blocks; a jump seeks. Frames past what
/// the stream really holds read as silence. Allocates only when created.
class StreamWindow {
  public:
    StreamWindow(std::unique_ptr<VorbisDecoder> decoder, std::int64_t frames);

    /// Stereo frame `index` (0 <= index < frames) into `lr[0..1]`.
    void Frame(std::int64_t index, float* lr) {
        const std::int64_t offset = index - m_Start;
        if (offset < 0 || offset >= m_Count) {
            Fill(index);
            if (index - m_Start < 0 || index - m_Start >= m_Count) {
                lr[0] = lr[1] = 0.0f;
                return;
            }
        }
        const float* f = &m_Buffer[static_cast<std::size_t>(index - m_Start) * 2];
        lr[0] = f[0];
        lr[1] = f[1];
    }

  private:
    void Fill(std::int64_t index);

    std::unique_ptr<VorbisDecoder> m_Decoder;
    std::vector<float> m_Buffer;
    std::int64_t m_Frames = 0;
    std::int64_t m_Start = 0;  ///< first frame held
    std::int64_t m_Count = 0;  ///< frames held
    std::int64_t m_Next = 0;   ///< the frame the decoder reads next
    bool m_Broken = false;
};

}  // namespace engine::audio_detail
