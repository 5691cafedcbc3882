// A program a test runs in the background: started in the constructor with its own extra
// environment and its standard output and error written to files, waited for with a deadline,
// sent signals, and killed and reaped in the destructor however the test ends.
//
//     support::ChildProcess run({.program = QLPATCH,
//                                .args = {"-play", patch},
//                                .env = {{"SDL_AUDIODRIVER", "dummy"}},
//                                .out = dir.path("stdout.txt"),
//                                .err = dir.path("stderr.txt")});
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/tempdir.h"

namespace support {

class ChildProcess {
public:
    struct Description {
        std::string program;
        std::vector<std::string> args;
        // Set in the child's environment on top of the test's own.
        std::vector<std::pair<std::string, std::string>> env;
        // Where its standard output and error go.
        std::string out;
        std::string err;
    };

    explicit ChildProcess(Description description) : description_(std::move(description)) {
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed for " + description_.program);
        if (pid_ == 0) {
            for (const auto& [name, value] : description_.env) setenv(name.c_str(), value.c_str(), 1);
            if (!std::freopen(description_.out.c_str(), "w", stdout) ||
                !std::freopen(description_.err.c_str(), "w", stderr))
                _exit(127);
            std::vector<char*> argv{const_cast<char*>(description_.program.c_str())};
            for (const std::string& a : description_.args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(description_.program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~ChildProcess() {
        if (!reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    void signal(int number) { kill(pid_, number); }

    // Whether it has ended, without waiting.
    bool ended() {
        if (!reaped_ && waitpid(pid_, &raw_, WNOHANG) == pid_) reaped_ = true;
        return reaped_;
    }

    // The exit status, or -1 if it does not end within `deadline` or ends by a signal.
    int wait(std::chrono::steady_clock::duration deadline = std::chrono::seconds(60)) {
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (!ended() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!reaped_) return -1;
        return WIFEXITED(raw_) ? WEXITSTATUS(raw_) : -1;
    }

    std::string out() const { return readText(description_.out); }
    std::string err() const { return readText(description_.err); }

private:
    Description description_;
    pid_t pid_ = -1;
    int raw_ = 0;
    bool reaped_ = false;
};

}  // namespace support
