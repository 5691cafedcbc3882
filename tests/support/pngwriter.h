// Writes uncompressed PNG files (deflate "stored" blocks), so image tests control every byte
// and the row order of the file they load without depending on an encoder under test.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace support {

// Builds a whole PNG in memory and returns it as a byte string. pngBytes puts a filter byte before
// each row, wraps the rows in a zlib stream, and passes header, pixel data and end marker in that
// order to appendChunk, which adds length and checksum. The enumerators' values go into the header
// unchanged, so they must stay PNG's own colour type numbers.
enum class PngColour : std::uint8_t { grey = 0, rgb = 2, rgba = 6 };

inline void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

inline std::uint32_t crc32(const std::string& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // The bracket is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

inline void appendChunk(std::string& out, const std::string& type, const std::string& data) {
    // The length counts the data alone, while the CRC also covers the type: the empty IEND has
    // length 0 but still a real CRC.
    appendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    out += type + data;
    appendBigEndian(out, crc32(type + data));
}

// `samples` holds the rows top to bottom, 1, 3 or 4 bytes per pixel as `colour` says.
inline std::string pngBytes(int width, int height, PngColour colour, const std::vector<std::uint8_t>& samples) {
    const int channels = colour == PngColour::grey ? 1 : colour == PngColour::rgb ? 3 : 4;
    std::string raw;
    for (int y = 0; y < height; ++y) {
        raw += '\0';  // filter type None
        raw.append(reinterpret_cast<const char*>(samples.data()) + static_cast<std::size_t>(y) * width * channels,
                   static_cast<std::size_t>(width) * channels);
    }
    std::string zlib = "\x78\x01";
    // Adler-32 of the uncompressed bytes, filter bytes included; it closes the zlib stream.
    std::uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    std::size_t offset = 0;
    do {
        // A stored block's length has 16 bits: 70000 bytes become blocks of 65535 and 4465, and
        // only the second is flagged last.
        const std::size_t length = std::min<std::size_t>(raw.size() - offset, 65535);
        const bool last = offset + length == raw.size();
        zlib += static_cast<char>(last ? 1 : 0);
        zlib += static_cast<char>(length & 0xFF);
        zlib += static_cast<char>(length >> 8);
        zlib += static_cast<char>(~length & 0xFF);
        zlib += static_cast<char>((~length >> 8) & 0xFF);
        zlib.append(raw, offset, length);
        offset += length;
    } while (offset < raw.size());
    appendBigEndian(zlib, (b << 16) | a);

    std::string header;
    appendBigEndian(header, static_cast<std::uint32_t>(width));
    appendBigEndian(header, static_cast<std::uint32_t>(height));
    header += std::string{8, static_cast<char>(colour), 0, 0, 0};

    std::string png = "\x89PNG\r\n\x1a\n";
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", zlib);
    appendChunk(png, "IEND", "");
    return png;
}

}  // namespace support
