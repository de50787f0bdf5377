/*
 * Encodes PCM to Ogg Vorbis in memory and can write the result to a file. Samples go to the
 * encoder in runs of at most 1024 frames, come back as packets, and are gathered into Ogg pages
 * that are appended to the output. An empty result means failure, and WriteOggVorbisFile encodes
 * before it opens the path, so rejected input leaves an existing file untouched.
 */
#include "audio/OggVorbisWriter.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cstdio>

#include "engine/Log.h"

namespace engine {

namespace {

// A fixed serial keeps generated files byte-identical from build to build.
constexpr int kStreamSerial = 0x57424541;
constexpr int kBlockFrames = 1024;

// The page only points into the stream state's buffers, so its bytes are copied before the next
// call on that stream can reuse them.
void AppendPage(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<std::uint8_t> EncodeOggVorbis(std::span<const float> interleaved, int channels,
                                          int rate, float quality) {
    std::vector<std::uint8_t> out;
    if (channels < 1 || channels > 2 || rate < 8000 || rate > 192000)
        return out;

    vorbis_info vi;
    vorbis_info_init(&vi);
    // The info struct must be cleared even when this setup fails; nothing else has been
    // initialised yet.
    if (vorbis_encode_init_vbr(&vi, channels, rate, quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, kStreamSerial);

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // Flush forces out pages that are not full, so the three headers end on a page of their own
    // and audio starts on a fresh one, as Vorbis in Ogg requires.
    while (ogg_stream_flush(&os, &page) != 0)
        AppendPage(out, page);

    // The division drops an incomplete last frame: 5 stereo samples make 2 frames.
    const std::size_t totalFrames = interleaved.size() / static_cast<std::size_t>(channels);
    std::size_t done = 0;
    bool eos = false;
    while (!eos) {
        // 2500 frames go in as 1024, 1024 and 452; the next pass finds n == 0.
        const std::size_t n = std::min<std::size_t>(kBlockFrames, totalFrames - done);
        if (n == 0) {
            // Writing zero frames tells the encoder that the input has ended. It then marks its
            // last packet, and the page carrying that mark is what ends the outer loop.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c) {
                    // The input is interleaved and the encoder's buffer has one array per channel:
                    // channel 1 of stereo frame 3 is read from index 7.
                    const float s = interleaved[(done + i) * channels + c];
                    buffer[c][i] = std::clamp(s, -1.0f, 1.0f);
                }
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        // The encoder picks its own block sizes, so one run of samples may give no block or
        // several; all that are ready are drained before more input.
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page))
                        eos = true;
                }
            }
        }
    }

    // Teardown runs in reverse order of setup, because the block refers to the DSP state and that
    // state to the info.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

bool WriteOggVorbisFile(const std::string& path, std::span<const float> interleaved, int channels,
                        int rate, float quality) {
    const auto bytes = EncodeOggVorbis(interleaved, channels, rate, quality);
    if (bytes.empty()) {
        LogError("OggVorbisWriter: cannot encode '" + path + "' (" + std::to_string(channels) +
                 " channels at " + std::to_string(rate) + " Hz)");
        return false;
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        LogError("OggVorbisWriter: cannot open '" + path + "' for writing");
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at close, so a full disk can first show here. The
    // file is closed even after a short write.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        LogError("OggVorbisWriter: cannot write '" + path + "'");
        return false;
    }
    return true;
}

}  // namespace engine
