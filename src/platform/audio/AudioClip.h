#pragma once
// Sound clips decoded from Ogg Vorbis.

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

namespace audio_detail {
struct OggSource;
class StreamWindow;
class VorbisDecoder;
struct ClipAccess;
}  // namespace audio_detail

class AudioClipReader;

/// A sound read from Ogg Vorbis. A streamed clip (songs) holds only where its
/// data is (a file path, or the compressed bytes when loaded from memory) and
/// every playing source decodes it on demand with a decoder of its own; a
/// decoded clip (short effects) holds its whole PCM. Shared by
/// `std::shared_ptr`: sources keep the clips they play alive. Immutable after
/// loading except for its name; main thread.
class AudioClip : public std::enable_shared_from_this<AudioClip> {
  public:
    /// Loads for streaming: reads the headers and the length only. Null, with
    /// one engine log line naming the file and the reason, when the file is
    /// missing, empty, not a regular file or not Ogg Vorbis.
    static std::shared_ptr<AudioClip> LoadStreamed(const std::string& path);
    /// As above, and on failure sets `error` to the reason (the log line is written as well).
    static std::shared_ptr<AudioClip> LoadStreamed(const std::string& path, std::string& error);
    /// Loads and decodes the whole file (for effects). Null as above.
    static std::shared_ptr<AudioClip> LoadDecoded(const std::string& path);
    /// Streams from compressed bytes held by the clip. `name` names it in log lines.
    static std::shared_ptr<AudioClip> LoadStreamedFromMemory(std::vector<std::uint8_t> bytes,
                                                             std::string name);
    /// Decodes compressed bytes whole. `name` names it in log lines.
    static std::shared_ptr<AudioClip> LoadDecodedFromMemory(std::span<const std::uint8_t> bytes,
                                                            std::string name);

    /// Longest a decoded clip may be; longer sounds must be streamed.
    static constexpr double kMaxDecodedSeconds = 600.0;

    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    /// Defaults to the file name without its extension ("1001" for Audio/1001.ogg).
    const std::string& name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    /// Seconds of audio.
    float length() const { return static_cast<float>(lengthSeconds()); }
    double lengthSeconds() const { return static_cast<double>(m_Frames) / m_Rate; }
    /// Channels of the file (the mixer plays mono in both ears and folds more than two to mono).
    int channels() const { return m_Channels; }
    /// Sample rate of the file in Hz; the mixer resamples to its own.
    int frequency() const { return m_Rate; }
    /// Frames per channel.
    std::int64_t samples() const { return m_Frames; }
    bool IsStreamed() const { return m_Streamed; }
    /// Bytes of audio the clip itself holds: PCM when decoded, compressed bytes
    /// when streamed from memory, 0 when streamed from a file.
    std::size_t MemoryBytes() const;

    /// A reader from frame 0 with a decoder of its own. Null (one log line)
    /// when a streamed clip's file can no longer be opened. Allocates.
    std::unique_ptr<AudioClipReader> OpenReader() const;

  private:
    friend class AudioMixer;
    friend class AudioSource;
    friend class AudioClipReader;
    friend class AudioClipDecoding;
    friend struct audio_detail::ClipAccess;

    AudioClip() = default;
    /// A clip with the decoder's channels, rate and declared length, nothing in it yet.
    static std::shared_ptr<AudioClip> Describe(const audio_detail::VorbisDecoder& decoder,
                                               const std::string& label);
    static std::shared_ptr<AudioClip> Load(const audio_detail::OggSource& source,
                                           const std::string& label, bool decode,
                                           std::string& error);
    /// A mixer window over a fresh decoder (streamed clips only); null with a log line on failure.
    std::unique_ptr<audio_detail::StreamWindow> OpenStream() const;

    std::string m_Name;
    std::string m_Label;  ///< file path or given name, for log lines
    int m_Channels = 0;
    int m_Rate = 0;
    std::int64_t m_Frames = 0;
    bool m_Streamed = false;
    std::unique_ptr<audio_detail::OggSource> m_Source;  ///< streamed clips
    std::vector<float> m_Pcm;  ///< decoded clips, `m_PcmChannels` interleaved
    int m_PcmChannels = 0;     ///< 1 (mono) or 2
};

/// A clip decoded whole, a block at a time, so that the decoding can spread
/// over several frames' idle time. One owner, main thread.
class AudioClipDecoding {
  public:
    /// Null, with one log line, when the file does not open or is too long to decode.
    static std::unique_ptr<AudioClipDecoding> Open(const std::string& path);
    ~AudioClipDecoding();
    /// Decodes blocks (at least one) until `deadline`; true once the clip is whole.
    bool Step(std::chrono::steady_clock::time_point deadline);
    /// The whole clip, named as LoadDecoded names it; null (logged) when the
    /// file held no audio or is not whole yet.
    std::shared_ptr<AudioClip> Take();

  private:
    friend class AudioClip;
    AudioClipDecoding() = default;
    static std::unique_ptr<AudioClipDecoding> Start(const audio_detail::OggSource& source,
                                                    const std::string& label, std::string& error);
    std::shared_ptr<AudioClip> Finish(std::string& error);
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

/// Reads a clip's frames in order as interleaved stereo float at the clip's
/// own rate, decoding on demand. One owner, one thread at a time.
class AudioClipReader {
  public:
    ~AudioClipReader();
    /// Up to `frames` frames into `out` (2 floats each); returns frames read, 0 at the end.
    int Read(float* out, int frames);
    /// Moves to `frame`; false when it lies outside the clip or the stream cannot seek.
    bool Seek(std::int64_t frame);

  private:
    friend class AudioClip;
    AudioClipReader() = default;
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};

}  // namespace engine
