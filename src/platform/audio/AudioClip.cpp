/*
 * Loads Ogg Vorbis audio as clips of two kinds. A streamed clip keeps its source, and each stream
 * or reader opens a decoder of its own on it; a decoded clip holds all its samples in memory.
 * Decoding goes through AudioClipDecoding: Start, then Step until it returns true, then Finish or
 * Take. Load runs that sequence in one go, while a caller of AudioClipDecoding::Open can spread it
 * over many short steps. AudioClipReader hides the difference between the two kinds and delivers
 * stereo frames.
 */
#include "audio/AudioClip.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "audio/VorbisStream.h"
#include "engine/Log.h"

namespace engine {

using audio_detail::OggSource;
using audio_detail::StreamWindow;
using audio_detail::VorbisDecoder;

namespace {

// Step looks at its deadline once per block, so this size bounds how far it can overrun. At 44100
// Hz a block is about 93 ms of audio.
constexpr int kDecodeBlockFrames = 4096;
// Declared lengths come from the file and may be absurd; reserve no more than this up front.
constexpr std::int64_t kMaxReserveFrames = 1 << 20;

void LogLoadFailure(const std::string& label, const std::string& reason) {
    LogError("AudioClip: cannot load '" + label + "': " + reason);
}

// Empty string when `path` names a non-empty regular file, else the reason.
std::string CheckFile(const std::string& path) {
    if (path.empty())
        return "no path given";
    // c_str() would end at the embedded null, and stat would then check a different, shorter path.
    if (path.find('\0') != std::string::npos)
        return "invalid path";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // ENOTDIR means that a parent in the path is not a directory, so the file cannot exist
        // either.
        return errno == ENOENT || errno == ENOTDIR
                   ? "file not found"
                   : std::string("cannot read: ") + std::strerror(errno);
    }
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    if (st.st_size == 0)
        return "file is empty";
    return {};
}

std::string StemOf(const std::string& path) {
    return std::filesystem::path(path).stem().string();
}

}  // namespace

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::LoadStreamed(const std::string& path) {
    std::string error;
    return LoadStreamed(path, error);
}

std::shared_ptr<AudioClip> AudioClip::LoadStreamed(const std::string& path, std::string& error) {
    // The assignment also clears whatever the caller's string held before.
    if (error = CheckFile(path); !error.empty()) {
        LogLoadFailure(path, error);
        return nullptr;
    }
    auto clip = Load(OggSource{path, nullptr}, path, false, error);
    if (clip)
        clip->m_Name = StemOf(path);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadDecoded(const std::string& path) {
    if (auto reason = CheckFile(path); !reason.empty()) {
        LogLoadFailure(path, reason);
        return nullptr;
    }
    std::string error;
    auto clip = Load(OggSource{path, nullptr}, path, true, error);
    if (clip)
        clip->m_Name = StemOf(path);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadStreamedFromMemory(std::vector<std::uint8_t> bytes,
                                                             std::string name) {
    if (bytes.empty()) {
        LogLoadFailure(name, "no data");
        return nullptr;
    }
    // The bytes are moved into a shared buffer, so the OggSource copied into the clip refers to
    // the same data instead of duplicating it.
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    std::string error;
    auto clip = Load(OggSource{{}, shared}, name, false, error);
    // Moving `name` is fine at this point, because Describe has already copied it into m_Label.
    if (clip)
        clip->m_Name = std::move(name);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadDecodedFromMemory(std::span<const std::uint8_t> bytes,
                                                            std::string name) {
    if (bytes.empty()) {
        LogLoadFailure(name, "no data");
        return nullptr;
    }
    // The caller's span is copied, so it need not outlive the call. A decoded clip stores no
    // source, so this copy serves the decoding only.
    auto shared = std::make_shared<const std::vector<std::uint8_t>>(bytes.begin(), bytes.end());
    std::string error;
    auto clip = Load(OggSource{{}, shared}, name, true, error);
    if (clip)
        clip->m_Name = std::move(name);
    return clip;
}

// Fills in the format shared by both kinds of clip. The frame count is the one the file declares;
// a decoded clip gets the real count in Finish, while a streamed clip keeps the declared one.
std::shared_ptr<AudioClip> AudioClip::Describe(const VorbisDecoder& decoder,
                                               const std::string& label) {
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->m_Label = label;
    clip->m_Channels = decoder.Channels();
    clip->m_Rate = decoder.Rate();
    clip->m_Frames = decoder.DeclaredFrames();
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const OggSource& source, const std::string& label,
                                           bool decode, std::string& error) {
    if (decode) {
        auto decoding = AudioClipDecoding::Start(source, label, error);
        if (!decoding)
            return nullptr;
        // This deadline is never reached, so a single call decodes to the end, which Finish
        // requires.
        decoding->Step(std::chrono::steady_clock::time_point::max());
        return decoding->Finish(error);
    }
    auto decoder = VorbisDecoder::Open(source, error);
    if (!decoder) {
        LogLoadFailure(label, error);
        return nullptr;
    }
    auto clip = Describe(*decoder, label);
    clip->m_Streamed = true;
    // The decoder opened above only proves that the source can be read and supplies the format.
    // The source is kept so that OpenStream and OpenReader can open decoders with positions of
    // their own.
    clip->m_Source = std::make_unique<OggSource>(source);
    return clip;
}

// `clip` is set until Finish hands it out, and null afterwards. `whole` means that no more frames
// will be read, whether the declared length was reached or the data ended early.
struct AudioClipDecoding::Impl {
    std::unique_ptr<VorbisDecoder> decoder;
    std::shared_ptr<AudioClip> clip;
    std::int64_t frames = 0;  ///< decoded so far
    bool whole = false;
};

// Has to come after Impl is defined, because destroying m_Impl needs the complete type.
AudioClipDecoding::~AudioClipDecoding() = default;

std::unique_ptr<AudioClipDecoding> AudioClipDecoding::Open(const std::string& path) {
    if (auto reason = CheckFile(path); !reason.empty()) {
        LogLoadFailure(path, reason);
        return nullptr;
    }
    std::string error;
    return Start(OggSource{path, nullptr}, path, error);
}

std::unique_ptr<AudioClipDecoding> AudioClipDecoding::Start(const OggSource& source,
                                                            const std::string& label,
                                                            std::string& error) {
    auto decoder = VorbisDecoder::Open(source, error);
    if (!decoder) {
        LogLoadFailure(label, error);
        return nullptr;
    }
    auto clip = AudioClip::Describe(*decoder, label);
    const auto maxFrames = static_cast<std::int64_t>(AudioClip::kMaxDecodedSeconds * clip->m_Rate);
    // Judged by the declared length, so an overlong file is refused before sample memory is
    // reserved.
    if (clip->m_Frames > maxFrames) {
        error = "longer than " + std::to_string(static_cast<int>(AudioClip::kMaxDecodedSeconds)) +
                " s; load it streamed";
        LogLoadFailure(label, error);
        return nullptr;
    }
    // Mono is stored as one channel and everything else as two, whatever the file's channel count.
    const int ch = clip->m_Channels == 1 ? 1 : 2;
    clip->m_PcmChannels = ch;
    // At the cap, a stereo clip reserves 1,048,576 frames, or 8 MiB of floats. Longer clips grow
    // in Step as data really arrives.
    clip->m_Pcm.reserve(static_cast<std::size_t>(std::min(clip->m_Frames, kMaxReserveFrames)) * ch);
    std::unique_ptr<AudioClipDecoding> d(new AudioClipDecoding());
    d->m_Impl = std::make_unique<Impl>();
    d->m_Impl->decoder = std::move(decoder);
    d->m_Impl->clip = std::move(clip);
    return d;
}

// Decodes block by block and returns true once there is nothing left to read. The deadline is
// tested after a block, so even a deadline already past makes progress. If it stops right after
// the last block, the next call finds nothing left and returns true.
bool AudioClipDecoding::Step(std::chrono::steady_clock::time_point deadline) {
    Impl& d = *m_Impl;
    if (!d.clip)
        return true;  // taken already
    AudioClip& clip = *d.clip;
    const int ch = clip.m_PcmChannels;
    auto& pcm = clip.m_Pcm;
    while (!d.whole) {
        // With 10000 declared frames and full reads, the blocks are 4096, 4096 and 1808 frames;
        // the next round gets 0 and ends the loop.
        const int want =
            static_cast<int>(std::min<std::int64_t>(kDecodeBlockFrames, clip.m_Frames - d.frames));
        if (want <= 0) {
            d.whole = true;
            break;
        }
        // Makes room for a full block before reading. After a short read the next round starts at
        // d.frames and overwrites the unused tail.
        pcm.resize(static_cast<std::size_t>(d.frames + want) * ch);
        const int got = d.decoder->Read(&pcm[static_cast<std::size_t>(d.frames) * ch], want, ch);
        d.frames += got;
        // Data that ends before the declared length gives a shorter clip, not an error.
        if (got == 0)
            d.whole = true;
        if (std::chrono::steady_clock::now() >= deadline)
            break;
    }
    return d.whole;
}

std::shared_ptr<AudioClip> AudioClipDecoding::Take() {
    std::string error;
    auto clip = Finish(error);
    // The label is the path given to Open, so "Audio/1001.ogg" yields the name "1001".
    if (clip)
        clip->m_Name = StemOf(clip->m_Label);
    return clip;
}

std::shared_ptr<AudioClip> AudioClipDecoding::Finish(std::string& error) {
    Impl& d = *m_Impl;
    // Called too early, this returns null without a log line and leaves the decoding intact, so
    // stepping can go on.
    if (!d.whole || !d.clip)
        return nullptr;
    // Leaves d.clip null, which makes later calls to Step return true and later calls to Finish
    // return null.
    std::shared_ptr<AudioClip> clip = std::move(d.clip);
    // Cuts off the tail that a short last read left unfilled.
    clip->m_Pcm.resize(static_cast<std::size_t>(d.frames) * clip->m_PcmChannels);
    clip->m_Pcm.shrink_to_fit();
    if (d.frames == 0) {
        error = "contains no decodable audio";
        LogLoadFailure(clip->m_Label, error);
        return nullptr;
    }
    // Replaces the declared length with the decoded one, so that readers stay within the samples
    // held.
    clip->m_Frames = d.frames;
    return clip;
}

// One second of decoded stereo at 44100 Hz counts 352,800 bytes. A clip streamed from memory
// counts its compressed bytes, and one streamed from a file counts 0.
std::size_t AudioClip::MemoryBytes() const {
    if (!m_Streamed)
        return m_Pcm.size() * sizeof(float);
    return m_Source && m_Source->bytes ? m_Source->bytes->size() : 0;
}

std::unique_ptr<StreamWindow> AudioClip::OpenStream() const {
    // A decoded clip has no stream to open; this null is an ordinary answer and is not logged.
    if (!m_Streamed)
        return nullptr;
    std::string error;
    auto decoder = VorbisDecoder::Open(*m_Source, error);
    if (!decoder) {
        LogError("AudioClip: cannot stream '" + m_Label + "': " + error);
        return nullptr;
    }
    return std::make_unique<StreamWindow>(std::move(decoder), m_Frames);
}

struct AudioClipReader::Impl {
    std::shared_ptr<const AudioClip> clip;
    std::unique_ptr<VorbisDecoder> decoder;
    std::int64_t pos = 0;
};

AudioClipReader::~AudioClipReader() = default;

std::unique_ptr<AudioClipReader> AudioClip::OpenReader() const {
    auto impl = std::make_unique<AudioClipReader::Impl>();
    // The reader shares ownership of the clip, so it keeps working after the caller lets go of it.
    // The clip must itself be held by a shared_ptr, as Describe arranges.
    impl->clip = shared_from_this();
    if (m_Streamed) {
        std::string error;
        impl->decoder = VorbisDecoder::Open(*m_Source, error);
        if (!impl->decoder) {
            LogError("AudioClip: cannot stream '" + m_Label + "': " + error);
            return nullptr;
        }
    }
    std::unique_ptr<AudioClipReader> reader(new AudioClipReader());
    reader->m_Impl = std::move(impl);
    return reader;
}

// `out` needs room for 2 * frames floats, and `frames` must not be negative. Returns the frames
// written, 0 at the end of the clip.
int AudioClipReader::Read(float* out, int frames) {
    auto& s = *m_Impl;
    const AudioClip& clip = *s.clip;
    // With 1000 frames in the clip and the position at 900, a request for 256 is cut to 100.
    const int want = static_cast<int>(std::clamp<std::int64_t>(clip.m_Frames - s.pos, 0, frames));
    int got = 0;
    if (s.decoder) {
        got = s.decoder->Read(out, want, 2);
    } else {
        const float* src = clip.m_Pcm.data() + static_cast<std::size_t>(s.pos) * clip.m_PcmChannels;
        for (int i = 0; i < want; ++i) {
            const float* f = src + static_cast<std::size_t>(i) * clip.m_PcmChannels;
            out[2 * i] = f[0];
            // For mono the index is 0, so the one sample goes to both sides; for stereo it is 1,
            // the right channel.
            out[2 * i + 1] = f[clip.m_PcmChannels - 1];
        }
        got = want;
    }
    // Advances by what was really read, which keeps the position in step with the decoder after a
    // short read.
    s.pos += got;
    return got;
}

bool AudioClipReader::Seek(std::int64_t frame) {
    auto& s = *m_Impl;
    // The frame just past the end is allowed; the next Read then returns 0.
    if (frame < 0 || frame > s.clip->m_Frames)
        return false;
    // The position changes only after the decoder has moved, so a failed seek leaves s.pos as it
    // was.
    if (s.decoder && !s.decoder->Seek(frame))
        return false;
    s.pos = frame;
    return true;
}

}  // namespace engine
