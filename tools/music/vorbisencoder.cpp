// Ogg Vorbis encoding through libvorbisenc's VBR mode: headers first on their own pages, then
// the audio in fixed chunks of 4096 frames, so the page layout depends on the samples alone.
#include "vorbisencoder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <vorbis/vorbisenc.h>

#include "audio/constants.h"

namespace music {

namespace {

// Compresses two channels of samples into a complete file held in a string. The settings go into
// the library first, the three header packets follow, then chunks of samples are handed in and the
// finished blocks are drained through packets into pages before the next chunk. The loop ends on
// the page that carries the end-of-stream mark, not when the samples run out.
constexpr long RATE = audio::SAMPLE_RATE;
constexpr std::size_t CHUNK_FRAMES = 4096;

}  // namespace

std::string encodeVorbis(const std::vector<float>& left, const std::vector<float>& right,
                         const VorbisSettings& settings) {
    // The copies below take n frames from both channels but measure only the left, so a shorter
    // right one would be read past its end.
    if (left.size() != right.size()) throw std::runtime_error("left and right channels differ in length");
    std::string file;

    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, RATE, settings.quality) != 0) {
        vorbis_info_clear(&vi);
        throw std::runtime_error("the Vorbis encoder refuses quality " + std::to_string(settings.quality));
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    for (const auto& [tag, value] : settings.tags) vorbis_comment_add_tag(&vc, tag.c_str(), value.c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(settings.serial));

    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // A page points into the stream's own buffers, valid until the next call on the stream, so its
    // bytes are copied at once.
    auto writePage = [&] {
        file.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
        file.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
    };
    while (ogg_stream_flush(&os, &page) != 0) writePage();

    bool eos = false;
    for (std::size_t pos = 0; !eos;) {
        const std::size_t n = std::min(CHUNK_FRAMES, left.size() - pos);
        // 10000 frames go in as 4096, 4096 and 1808; the next pass has n = 0 and announces the
        // end, as the first pass does for empty input.
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);  // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            std::memcpy(buffer[0], left.data() + pos, n * sizeof(float));
            std::memcpy(buffer[1], right.data() + pos, n * sizeof(float));
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            pos += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet) != 0) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0) {
                    writePage();
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
    }
    // State is released in the reverse of its setup, since the analysis state still refers to vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return file;
}

}  // namespace music
