// The temporary file is made by mkstemp in the target's folder, so the final rename stays within
// one file system and is atomic; it is synced before the rename, so that a crash right after it
// cannot leave an empty file in place of the old one.
#include "util/outputfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace util {

namespace fs = std::filesystem;

FileWriteError::FileWriteError(const std::string& fileName, const std::string& reason)
    : Error("Cannot write " + fileName + ": " + reason) {}

OutputFile::OutputFile(const std::string& path, const std::vector<std::string>& inputs) : path_(path), target_(path) {
    std::error_code ignored;
    if (path.empty()) throw FileWriteError("\"\"", "an empty file name");
    for (const std::string& input : inputs) {
        if (fs::equivalent(path, input, ignored))
            throw FileWriteError(path, "it is the input " + input + "; name another output");
    }
    const fs::file_status status = fs::status(path, ignored);
    if (fs::is_directory(status)) fail(EISDIR);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        temporary_ = path;
        device_ = true;
        return;
    }
    if (fs::is_symlink(path, ignored) && fs::exists(status)) target_ = fs::canonical(path, ignored).string();
    std::string name = target_ + ".XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0) fail(errno);
    ::close(fd);
    temporary_ = name;
}

OutputFile::~OutputFile() {
    if (stream_ != nullptr) std::fclose(stream_);
    if (!committed_ && !device_) ::unlink(temporary_.c_str());
}

void OutputFile::fail(int error) { throw FileWriteError(path_, std::strerror(error != 0 ? error : EIO)); }

std::FILE* OutputFile::stream() {
    if (stream_ == nullptr) {
        stream_ = std::fopen(temporary_.c_str(), "wb");
        if (stream_ == nullptr) fail(errno);
    }
    return stream_;
}

void OutputFile::write(const void* data, std::size_t size) {
    std::FILE* out = stream();
    errno = 0;
    if (std::fwrite(data, 1, size, out) != size) fail(errno);
}

void OutputFile::commit() {
    if (committed_) return;
    const bool streamed = stream_ != nullptr;
    if (streamed) {
        // A failed buffered write shows in the error flag, or only when the rest is flushed.
        errno = 0;
        int error = std::ferror(stream_) ? (errno != 0 ? errno : EIO) : 0;
        if (std::fflush(stream_) != 0 && error == 0) error = errno;
        if (error == 0 && !device_ && ::fsync(fileno(stream_)) != 0) error = errno;
        if (std::fclose(stream_) != 0 && error == 0) error = errno;
        stream_ = nullptr;
        if (error != 0) fail(error);
    }
    if (device_) {
        committed_ = true;
        return;
    }
    struct stat old {};
    mode_t mode = 0;
    if (::stat(target_.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (!streamed) {
        // Written by name (by a library or another program), which checked its own writes.
        const int fd = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        const int syncError = errno;
        if (fd >= 0) ::close(fd);
        if (!synced) fail(syncError);
    }
    if (::chmod(temporary_.c_str(), mode) != 0 || std::rename(temporary_.c_str(), target_.c_str()) != 0) fail(errno);
    committed_ = true;
}

void writeOutputFile(const std::string& path, const std::string& bytes, const std::vector<std::string>& inputs) {
    OutputFile file(path, inputs);
    file.write(bytes);
    file.commit();
}

void finishStandardOutput() {
    // A write that failed earlier left its reason behind; what is still buffered fails again
    // with it when flushed.
    const bool failed = std::ferror(stdout) != 0;
    std::clearerr(stdout);
    errno = 0;
    int error = std::fflush(stdout) != 0 ? errno : 0;
    if (error == 0 && failed) error = EIO;
    if (error != 0) throw FileWriteError("standard output", std::strerror(error));
}

}  // namespace util
