// Another program run from this one with an argument vector, never through a shell, so that no
// file name can change what runs. Its standard input is either a pipe this side writes into
// (ChildProcess) or nothing (run). Move-only; the destructor closes the pipe and waits.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "util/error.h"

namespace util {

class ChildProcessError : public Error {
public:
    using Error::Error;
};

class ChildProcess {
public:
    // Starts argv[0] (looked up on PATH) with a pipe on its standard input; its other streams
    // are this process's. Throws ChildProcessError when it cannot be started.
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Writes all of data; false when the program no longer reads (it ended or closed its input).
    bool write(const void* data, std::size_t size);
    // Closes the pipe and waits for the program: its exit status, or -1 if it did not exit
    // normally. Further calls return the same status.
    int wait();

    // Runs a program to its end with an empty standard input and returns its exit status as
    // wait() does; throws ChildProcessError when it cannot be started.
    static int run(const std::vector<std::string>& argv);
    // Whether a program of that name is on PATH and can be run.
    static bool onPath(const std::string& name);

private:
    void closePipe();

    pid_t pid_ = -1;
    int pipe_ = -1;
    int status_ = -1;
};

}  // namespace util
