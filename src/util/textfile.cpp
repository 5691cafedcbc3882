// Files are read whole in binary mode, then split: the files are small (shader sources) and the
// stream is closed before any line is handed out.
#include "util/textfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace util {

FileOpenError::FileOpenError(const std::string& fileName)
    : FileError("Cannot open or create file '" + fileName + "'") {}

FileReadError::FileReadError(const std::string& fileName, const std::string& reason)
    : FileError("Cannot read file '" + fileName + "': " + reason), reason_(reason) {}

namespace {

std::string largerThan(std::size_t maxBytes) {
    return maxBytes >= (std::size_t(1) << 20) ? "larger than " + std::to_string(maxBytes >> 20) + " MiB"
                                              : "larger than " + std::to_string(maxBytes) + " bytes";
}

}  // namespace

std::string readFile(const std::string& fileName, std::size_t maxBytes) {
    // Asked before opening, since opening a pipe waits for a writer, and again of the open file,
    // so that what is checked is what is read.
    struct stat info {};
    if (stat(fileName.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        throw FileReadError(fileName, "not a regular file");
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"), &std::fclose);
    if (!file) throw FileOpenError(fileName);
    if (fstat(fileno(file.get()), &info) != 0) throw FileReadError(fileName, std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw FileReadError(fileName, "not a regular file");
    if (static_cast<std::size_t>(info.st_size) > maxBytes) throw FileReadError(fileName, largerThan(maxBytes));
    std::string bytes;
    char buffer[8192];
    std::size_t got;
    // The size may change while it is read: the limit holds for what actually arrives.
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        if (bytes.size() + got > maxBytes) throw FileReadError(fileName, largerThan(maxBytes));
        bytes.append(buffer, got);
    }
    if (std::ferror(file.get())) throw FileReadError(fileName, std::strerror(errno));
    return bytes;
}

LinkedList<std::string> readLines(const std::string& fileName) {
    const std::string bytes = readFile(fileName);
    LinkedList<std::string> lines;
    std::size_t position = 0;
    while (position < bytes.size()) {
        const std::size_t end = bytes.find_first_of(std::string("\n\r\xff", 3), position);
        if (end == std::string::npos) {
            lines.add(bytes.substr(position));
            break;
        }
        lines.add(bytes.substr(position, end - position));
        position = end + 1;
        if (bytes[end] == '\r' && position < bytes.size() && bytes[position] == '\n') ++position;
    }
    return lines;
}

namespace {

// The length of the well-formed UTF-8 sequence at `at` of a character a terminal shows (U+00A0
// and above: no C1 control, no surrogate, no overlong form), or 0.
std::size_t shownCharacterLength(const std::string& text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3f);
    }
    const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code < 0xa0 || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) return 0;
    return length;
}

}  // namespace

std::string printable(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string shown;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte < 0x7f) {
            shown += text[i++];
        } else if (const std::size_t length = byte >= 0x80 ? shownCharacterLength(text, i) : 0; length > 0) {
            shown.append(text, i, length);
            i += length;
        } else {
            shown += "\\x";
            shown += hex[byte >> 4];
            shown += hex[byte & 15];
            ++i;
        }
    }
    return shown;
}

std::string shortestDecimal(double value) {
    char text[40];
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

}  // namespace util
