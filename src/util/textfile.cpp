// Files are read whole in binary mode, then split: the files are small (shader sources) and the
// stream is closed before any line is handed out.
#include "util/textfile.h"

#include <cstdio>
#include <memory>

namespace util {

FileOpenError::FileOpenError(const std::string& fileName)
    : FileError("Cannot open or create file '" + fileName + "'") {}

FileReadError::FileReadError(const std::string& fileName) : FileError("Cannot read file '" + fileName + "'") {}

std::string readFile(const std::string& fileName) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"), &std::fclose);
    if (!file) throw FileOpenError(fileName);
    std::string bytes;
    char buffer[8192];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) bytes.append(buffer, got);
    if (std::ferror(file.get())) throw FileReadError(fileName);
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

}  // namespace util
