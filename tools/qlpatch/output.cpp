// A render takes long enough to be interrupted: SIGINT, SIGTERM and SIGHUP remove the temporary
// file before the process ends as the signal would have ended it.
#include "output.h"

#include <unistd.h>

#include <csignal>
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

void forgetPending() {
    for (const int signal : STOP_SIGNALS) std::signal(signal, SIG_DFL);
    pendingFile[0] = '\0';
}

}  // namespace

OutputFile::OutputFile(const std::string& path, const std::vector<std::string>& inputs) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    for (const std::string& input : inputs) {
        if (fs::equivalent(path, input, ignored)) {
            throw util::Error("qlpatch: writing " + path + " would overwrite " +
                              (input == inputs.front() ? "the patch " : "the music ") + input +
                              "; name another output with -o");
        }
    }
    try {
        file_.emplace(path);
    } catch (const util::FileWriteError& e) {
        throw util::Error(std::string("qlpatch: ") + e.what());
    }
    if (file_->temporaryPath() == path) return;  // a device: nothing to remove
    if (file_->temporaryPath().size() >= sizeof pendingFile) return;
    std::memcpy(pendingFile, file_->temporaryPath().c_str(), file_->temporaryPath().size() + 1);
    for (const int signal : STOP_SIGNALS) std::signal(signal, removePendingAndDie);
}

OutputFile::~OutputFile() {
    if (pendingFile[0] != '\0') forgetPending();
}

void OutputFile::commit() {
    try {
        file_->commit();
    } catch (const util::FileWriteError& e) {
        throw util::Error(std::string("qlpatch: ") + e.what());
    }
    forgetPending();
}

}  // namespace qlpatch
