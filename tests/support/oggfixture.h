// Makes real OGG Vorbis files at test time with sox and oggenc, and decodes them independently
// with oggdec, so that our decoder is checked against the reference tools on the same bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/shell.h"
#include "support/tempdir.h"

namespace support {

// Writes an OGG Vorbis file at `path`: `seconds` of sox's synth with `synth` as its sound
// description (one generator per channel, e.g. "sine 440 sine 660"). The stream serial number
// is fixed so that the same call makes the same bytes; streams to be chained need distinct ones.
inline std::string makeOgg(const std::string& path, int channels, double seconds, const std::string& synth,
                           int rate = 44100, int serial = 1) {
    const std::string wav = path + ".wav";
    run("sox -D -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 " + shellQuote(wav) +
        " synth " + std::to_string(seconds) + " " + synth);
    run("oggenc -Q -s " + std::to_string(serial) + " " + shellQuote(wav) + " -o " + shellQuote(path));
    std::filesystem::remove(wav);
    return path;
}

inline std::vector<std::uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

// Little-endian signed 16-bit samples from raw bytes.
inline std::vector<std::int16_t> samplesFromLE16(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return samples;
}

// Ogg's page checksum: CRC-32 with polynomial 0x04c11db7, no reflection, initial value 0.
inline std::uint32_t oggCrc(const std::vector<std::uint8_t>& bytes) {
    std::uint32_t crc = 0;
    for (std::uint8_t byte : bytes) {
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
        }
    }
    return crc;
}

// Writes a valid Ogg container at `path` with each packet (under 255 bytes) on a page of its
// own, so that files whose container is sound but whose content is not Vorbis can be made.
inline void writeOggPackets(const std::string& path, const std::vector<std::vector<std::uint8_t>>& packets) {
    std::vector<std::uint8_t> file;
    for (std::size_t page = 0; page < packets.size(); ++page) {
        const auto& packet = packets[page];
        if (packet.size() >= 255) {
            throw std::runtime_error("writeOggPackets: packets must be shorter than 255 bytes");
        }
        std::vector<std::uint8_t> bytes = {'O', 'g', 'g', 'S', 0};
        bytes.push_back(page == 0 ? 0x02 : (page + 1 == packets.size() ? 0x04 : 0x00));
        bytes.insert(bytes.end(), 8, 0);                                           // granule position
        for (std::uint32_t v : {0x1234u, static_cast<std::uint32_t>(page), 0u}) {  // serial, sequence, CRC
            for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
        }
        bytes.push_back(1);
        bytes.push_back(static_cast<std::uint8_t>(packet.size()));
        bytes.insert(bytes.end(), packet.begin(), packet.end());
        const std::uint32_t crc = oggCrc(bytes);
        for (int b = 0; b < 4; ++b) bytes[22 + b] = static_cast<std::uint8_t>(crc >> (8 * b));
        file.insert(file.end(), bytes.begin(), bytes.end());
    }
    writeBytes(path, file);
}

// Offsets of the pages of an Ogg file, in file order (found by their capture pattern and
// header, so payload bytes that happen to read "OggS" are not taken for a page).
inline std::vector<std::size_t> oggPages(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::size_t> pages;
    for (std::size_t at = 0; at + 27 <= bytes.size();) {
        if (std::string(bytes.begin() + at, bytes.begin() + at + 4) != "OggS") {
            throw std::runtime_error("oggPages: no page at " + std::to_string(at));
        }
        const std::size_t segments = bytes[at + 26];
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments && at + 27 + i < bytes.size(); ++i) body += bytes[at + 27 + i];
        pages.push_back(at);
        at += 27 + segments + body;
    }
    return pages;
}

// Sets the granule position (the count of frames up to its end) of the page at `page` and
// recomputes its checksum, so the file stays valid while claiming another length.
inline void setGranule(std::vector<std::uint8_t>& bytes, std::size_t page, std::uint64_t granule) {
    for (int b = 0; b < 8; ++b) bytes[page + 6 + b] = static_cast<std::uint8_t>(granule >> (8 * b));
    const std::size_t segments = bytes[page + 26];
    std::size_t size = 27 + segments;
    for (std::size_t i = 0; i < segments; ++i) size += bytes[page + 27 + i];
    for (int b = 0; b < 4; ++b) bytes[page + 22 + b] = 0;
    const std::uint32_t crc = oggCrc({bytes.begin() + page, bytes.begin() + page + size});
    for (int b = 0; b < 4; ++b) bytes[page + 22 + b] = static_cast<std::uint8_t>(crc >> (8 * b));
}

// The reference decoding: oggdec's raw signed 16-bit little-endian output, channels interleaved.
inline std::vector<std::int16_t> oggdecSamples(const std::string& oggPath) {
    const std::string raw = oggPath + ".raw";
    run("oggdec -Q -b 16 -e 0 -s 1 -R -o " + shellQuote(raw) + " " + shellQuote(oggPath));
    auto samples = samplesFromLE16(readBytes(raw));
    std::filesystem::remove(raw);
    return samples;
}

}  // namespace support
