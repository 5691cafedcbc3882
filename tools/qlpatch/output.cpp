// The temporary file is made by mkstemp in the target's folder, so the final rename stays within
// one file system and is atomic. SIGINT, SIGTERM and SIGHUP remove it before the process ends
// as the signal would have ended it.
#include "output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace qlpatch {

namespace {

// The temporary file's name, for the signal handler; empty when there is none.
char pendingFile[4096];

void removePendingAndDie(int signal) {
    if (pendingFile[0] != '\0') unlink(pendingFile);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

OutputFile::OutputFile(const std::string& path, const std::vector<std::string>& inputs) : target_(path) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    for (const std::string& input : inputs) {
        if (fs::equivalent(path, input, ignored)) {
            throw util::Error("qlpatch: writing " + path + " would overwrite " +
                              (input == inputs.front() ? "the patch " : "the music ") + input +
                              "; name another output with -o");
        }
    }
    // A device or a pipe (/dev/null, also through a link) is written as it is: it holds no file
    // to lose, and renaming over it would replace it.
    const fs::file_status status = fs::status(path, ignored);
    if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status)) {
        temporary_ = path;
        committed_ = true;
        return;
    }
    // A link to a file is written through, as opening it would: the file it names is replaced.
    if (fs::is_symlink(path, ignored) && fs::exists(status)) target_ = fs::canonical(path, ignored).string();
    std::string name = target_ + ".XXXXXX";
    const int fd = mkstemp(name.data());
    if (fd < 0 || name.size() >= sizeof pendingFile)
        throw util::Error("qlpatch: cannot write " + path + ": " + std::strerror(fd < 0 ? errno : ENAMETOOLONG));
    close(fd);
    temporary_ = name;
    std::memcpy(pendingFile, name.c_str(), name.size() + 1);
    for (const int signal : STOP_SIGNALS) std::signal(signal, removePendingAndDie);
}

OutputFile::~OutputFile() {
    if (committed_) return;
    for (const int signal : STOP_SIGNALS) std::signal(signal, SIG_DFL);
    pendingFile[0] = '\0';
    unlink(temporary_.c_str());
}

void OutputFile::commit() {
    if (committed_) return;
    struct stat old {};
    mode_t mode = 0;
    if (stat(target_.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    if (chmod(temporary_.c_str(), mode) != 0 || std::rename(temporary_.c_str(), target_.c_str()) != 0)
        throw util::Error("qlpatch: cannot write " + target_ + ": " + std::strerror(errno));
    committed_ = true;
    for (const int signal : STOP_SIGNALS) std::signal(signal, SIG_DFL);
    pendingFile[0] = '\0';
}

}  // namespace qlpatch
