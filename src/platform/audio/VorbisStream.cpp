/*
 * Decodes Ogg Vorbis from memory or a file through libvorbisfile, and keeps a short stereo window
 * of decoded frames for streaming. VorbisDecoder::Open chooses the I/O callbacks and rejects
 * streams with an unusable rate, channel count or length; Read and Seek then work on the open
 * stream. StreamWindow::Fill moves its window by pulling from that decoder, seeking only when the
 * wanted frame is not the next one. Errors are sticky: after a failed read or seek the decoder
 * returns nothing until a Seek succeeds.
 */
#include "audio/VorbisStream.h"

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace engine::audio_detail {

namespace {

// Bounded so a damaged stream of holes cannot spin a read forever.
constexpr int kMaxHolesPerRead = 64;
constexpr int kWindowFrames = 2048;

// A read position in shared bytes, which the pointer keeps alive. MemRead and MemSeek keep `pos`
// within 0..size, so the subtraction in MemRead cannot wrap.
struct Cursor {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::size_t pos = 0;
};

std::size_t MemRead(void* dst, std::size_t size, std::size_t count, void* user) {
    auto* c = static_cast<Cursor*>(user);
    if (size == 0)
        return 0;
    const std::size_t left = c->bytes->size() - c->pos;
    // Only whole items are copied, as with fread: 10 bytes left at size 4 give 2 items and move
    // the cursor by 8.
    const std::size_t n = std::min(count, left / size);
    if (n > 0)
        std::memcpy(dst, c->bytes->data() + c->pos, n * size);
    c->pos += n * size;
    return n;
}

int MemSeek(void* user, ogg_int64_t offset, int whence) {
    auto* c = static_cast<Cursor*>(user);
    const auto size = static_cast<ogg_int64_t>(c->bytes->size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(c->pos);
    if (whence == SEEK_END)
        base = size;
    // Bounding the offset by the size first keeps the sum below from overflowing. In 100 bytes,
    // SEEK_END with -10 lands on 90, while +1 would give 101 and is refused.
    if (offset > size || offset < -size)
        return -1;
    const ogg_int64_t target = base + offset;
    if (target < 0 || target > size)
        return -1;
    c->pos = static_cast<std::size_t>(target);
    return 0;
}

long MemTell(void* user) {
    return static_cast<long>(static_cast<Cursor*>(user)->pos);
}

std::size_t FileRead(void* dst, std::size_t size, std::size_t count, void* user) {
    return std::fread(dst, size, count, static_cast<std::FILE*>(user));
}
int FileSeek(void* user, ogg_int64_t offset, int whence) {
    return fseeko(static_cast<std::FILE*>(user), static_cast<off_t>(offset), whence);
}
int FileClose(void* user) {
    return std::fclose(static_cast<std::FILE*>(user));
}
long FileTell(void* user) {
    return static_cast<long>(ftello(static_cast<std::FILE*>(user)));
}

const char* DescribeOpenError(int code) {
    switch (code) {
        case OV_EREAD:
            return "read error";
        case OV_ENOTVORBIS:
            return "not an Ogg Vorbis stream";
        case OV_EVERSION:
            return "unsupported Vorbis version";
        case OV_EBADHEADER:
            return "damaged Vorbis header";
        default:
            return "not a readable Ogg Vorbis stream";
    }
}

// Writes `n` frames of `inCh` planar channels as `outCh` interleaved; layouts
// beyond stereo fold to mono rather than guess a speaker map.
void Interleave(float** pcm, int inCh, int n, float* out, int outCh) {
    for (int i = 0; i < n; ++i) {
        if (outCh == 1) {
            float sum = 0.0f;
            for (int c = 0; c < inCh; ++c)
                sum += pcm[c][i];
            // Averaging instead of summing keeps the fold within the range of its inputs: 1.0 and
            // 0.5 give 0.75.
            out[i] = sum / static_cast<float>(inCh);
        } else if (inCh == 2) {
            out[2 * i] = pcm[0][i];
            out[2 * i + 1] = pcm[1][i];
        } else {
            // Mono also comes here: the average of one channel is the sample itself, copied to
            // both sides.
            float sum = 0.0f;
            for (int c = 0; c < inCh; ++c)
                sum += pcm[c][i];
            const float m = sum / static_cast<float>(inCh);
            out[2 * i] = m;
            out[2 * i + 1] = m;
        }
    }
}

}  // namespace

// Holds what libvorbisfile points at while it is open. It keeps the address of `cursor`, so an
// Impl must stay where it was allocated. `open` is set only after a successful open, since
// ov_clear may run only then; for files it also closes the handle through FileClose.
struct VorbisDecoder::Impl {
    OggVorbis_File file{};
    Cursor cursor;
    bool open = false;
    bool failed = false;
    ~Impl() {
        if (open)
            ov_clear(&file);
    }
};

VorbisDecoder::VorbisDecoder(std::unique_ptr<Impl> impl) : m_Impl(std::move(impl)) {}
VorbisDecoder::~VorbisDecoder() = default;

std::unique_ptr<VorbisDecoder> VorbisDecoder::Open(const OggSource& source, std::string& error) {
    auto impl = std::make_unique<Impl>();
    int rc = 0;
    if (source.bytes) {
        impl->cursor.bytes = source.bytes;
        // No close callback is given, because the cursor belongs to the Impl and is freed with it.
        ov_callbacks cb{MemRead, MemSeek, nullptr, MemTell};
        rc = ov_open_callbacks(&impl->cursor, &impl->file, nullptr, 0, cb);
    } else {
        std::FILE* f = std::fopen(source.path.c_str(), "rb");
        if (f == nullptr) {
            error = "cannot open the file";
            return nullptr;
        }
        ov_callbacks cb{FileRead, FileSeek, FileClose, FileTell};
        rc = ov_open_callbacks(f, &impl->file, nullptr, 0, cb);
        // On failure libvorbisfile leaves the handle to the caller.
        if (rc != 0)
            std::fclose(f);
    }
    if (rc != 0) {
        error = DescribeOpenError(rc);
        return nullptr;
    }
    // From here each early return destroys the Impl, which clears the decoder and closes its file.
    impl->open = true;

    const vorbis_info* vi = ov_info(&impl->file, -1);
    if (vi == nullptr || vi->channels < 1) {
        error = "damaged Vorbis header";
        return nullptr;
    }
    if (vi->rate < 1000 || vi->rate > 192000) {
        error = "unsupported sample rate " + std::to_string(vi->rate) + " Hz";
        return nullptr;
    }
    const ogg_int64_t total = ov_pcm_total(&impl->file, -1);
    // A negative total means that the length cannot be told, as for a source that cannot seek; it
    // is refused like an empty one.
    if (total <= 0) {
        error = "contains no audio";
        return nullptr;
    }
    // Moving the pointer leaves the Impl in place, so `vi`, which points into its file state,
    // stays valid below.
    auto dec = std::unique_ptr<VorbisDecoder>(new VorbisDecoder(std::move(impl)));
    dec->m_Channels = vi->channels;
    dec->m_Rate = static_cast<int>(vi->rate);
    dec->m_DeclaredFrames = total;
    return dec;
}

int VorbisDecoder::Read(float* out, int frames, int outChannels) {
    if (m_Impl->failed)
        return 0;
    int written = 0;
    int holes = 0;
    // One library call often returns fewer frames than asked, so this loops until the request is
    // met, the stream ends or an error stops it. Frames already written still count in the result.
    while (written < frames) {
        float** pcm = nullptr;
        int link = 0;
        const long n = ov_read_float(&m_Impl->file, &pcm, frames - written, &link);
        // A hole is a gap in the data, and decoding can go on after it. The 65th in one call falls
        // through to the error case below; a plain 0 is the end of the stream and not a failure.
        if (n == OV_HOLE && ++holes <= kMaxHolesPerRead)
            continue;
        if (n <= 0) {
            if (n < 0)
                m_Impl->failed = true;
            break;
        }
        // A chained stream may change its channel count from one link to the next.
        const vorbis_info* vi = ov_info(&m_Impl->file, link);
        if (vi == nullptr || vi->channels < 1) {
            m_Impl->failed = true;
            break;
        }
        // Offsets count floats: after 500 stereo frames the next write starts at 1000.
        Interleave(pcm, vi->channels, static_cast<int>(n), out + written * outChannels,
                   outChannels);
        written += static_cast<int>(n);
    }
    return written;
}

bool VorbisDecoder::Seek(std::int64_t frame) {
    if (ov_pcm_seek(&m_Impl->file, frame) != 0) {
        m_Impl->failed = true;
        return false;
    }
    m_Impl->failed = false;
    return true;
}

// The buffer has room for one kept frame plus 2048 new ones, two floats each. The first window is
// decoded at once, so construction already does decoding work.
StreamWindow::StreamWindow(std::unique_ptr<VorbisDecoder> decoder, std::int64_t frames)
    : m_Decoder(std::move(decoder)),
      m_Buffer(static_cast<std::size_t>(kWindowFrames + 1) * 2),
      m_Frames(frames) {
    Fill(0);
}

// Moves the window so that it begins at `index`, or one frame before it when reading on in order.
// For a long clip, Fill(0) gives frames 0..2047; Fill(2048) then keeps frame 2047, reads 2048 more
// and covers 2047..4095. An index outside the clip leaves the window as it was.
void StreamWindow::Fill(std::int64_t index) {
    if (m_Broken || index < 0 || index >= m_Frames)
        return;
    std::int64_t keep = 0;
    if (m_Count > 0 && index == m_Start + m_Count && m_Next == index) {
        // Keep the last frame so the one before `index` stays readable for interpolation.
        std::copy_n(&m_Buffer[static_cast<std::size_t>(m_Count - 1) * 2], 2, m_Buffer.data());
        m_Start = index - 1;
        keep = 1;
    } else {
        // The seek is skipped when the decoder already stands at `index`. If it fails, the window
        // is emptied and marked broken, and the check at the top then turns later fills away.
        if (index != m_Next && !m_Decoder->Seek(index)) {
            m_Broken = true;
            m_Count = 0;
            return;
        }
        m_Start = index;
        m_Next = index;
    }
    // Never asks past the clip's frame count: with 5000 frames and m_Next at 4096, only 904 are
    // wanted.
    const int want = static_cast<int>(std::min<std::int64_t>(kWindowFrames, m_Frames - m_Next));
    const int got = m_Decoder->Read(&m_Buffer[static_cast<std::size_t>(keep) * 2], want, 2);
    // Counting what was really decoded keeps m_Next equal to m_Start + m_Count after a short read,
    // which the test for reading on in order relies on.
    m_Next += got;
    m_Count = keep + got;
}

}  // namespace engine::audio_detail
