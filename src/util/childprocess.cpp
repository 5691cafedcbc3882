// ChildProcess over posix_spawnp. Writes to a program that has gone must fail, not kill this
// one: SIGPIPE is ignored here, and reset to its default in the child.
#include "util/childprocess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

// Starts programs with posix_spawnp and collects their exit status with waitpid. The constructor
// makes a pipe, hands its read end to the child as standard input and keeps the write end for
// write(). wait() closes that end before waiting, and run() takes the same spawn and wait path
// without a pipe. A pid_ or pipe_ of -1 means nothing is held, which is how moved-from and already
// waited objects pass through the destructor.
extern char** environ;

namespace util {

namespace {

// Spawns argv with `input` (or /dev/null when -1) as its standard input; closes `parentEnd`
// in the child.
pid_t spawn(const std::vector<std::string>& argv, int input, int parentEnd) {
    if (argv.empty()) throw ChildProcessError("No program to run");
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawnp finds the end of the arguments by this null pointer; the others borrow the
    // strings in argv.
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
        posix_spawn_file_actions_addclose(&actions, input);
        // A child holding the write end of its own input would never see that input end.
        posix_spawn_file_actions_addclose(&actions, parentEnd);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    // A process group of its own: a terminal's Ctrl-C reaches this program, which then ends
    // the child's input in order, and not the child, which would stop in the middle of its work.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The signal and group settings take effect only when their flags are set here.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    pid_t pid = -1;
    const int error = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns its error number, so errno is not consulted.
    if (error != 0) throw ChildProcessError("Cannot run " + argv[0] + " : " + std::strerror(error));
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // An exit code of 3 gives 3; a child ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    std::signal(SIGPIPE, SIG_IGN);
    int ends[2];
    // Close-on-exec keeps programs started later from inheriting the write end, which would hold
    // this child's input open after closePipe().
    if (pipe2(ends, O_CLOEXEC) != 0)
        throw ChildProcessError("Cannot make a pipe to " + (argv.empty() ? std::string() : argv[0]) + " : " +
                                std::strerror(errno));
    try {
        pid_ = spawn(argv, ends[0], ends[1]);
    } catch (...) {
        ::close(ends[0]);
        ::close(ends[1]);
        throw;
    }
    ::close(ends[0]);
    pipe_ = ends[1];
}

ChildProcess::~ChildProcess() { wait(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), pipe_(std::exchange(other.pipe_, -1)), status_(other.status_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The program held so far is finished first, or its pid and pipe would be lost when
        // overwritten.
        wait();
        pid_ = std::exchange(other.pid_, -1);
        pipe_ = std::exchange(other.pipe_, -1);
        status_ = other.status_;
    }
    return *this;
}

bool ChildProcess::write(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0 && pipe_ >= 0) {
        const ssize_t n = ::write(pipe_, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A pipe may take only part: if 60 of 100 bytes go, the next pass offers the remaining 40.
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return size == 0;
}

void ChildProcess::closePipe() {
    if (pipe_ >= 0) ::close(pipe_);
    pipe_ = -1;
}

int ChildProcess::wait() {
    // Closing comes first: a child reading to the end of its input would otherwise never exit, and
    // the wait would not return.
    closePipe();
    if (pid_ > 0) {
        status_ = waitFor(pid_);
        // Once reaped, the pid may be reused by the system, so it must not be waited for again.
        pid_ = -1;
    }
    return status_;
}

bool ChildProcess::onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    for (;;) {
        const size_t end = dirs.find(':', start);
        std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // An empty PATH entry, as between the colons of "/bin::/usr/bin", means the current
        // directory.
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

int ChildProcess::run(const std::vector<std::string>& argv) { return waitFor(spawn(argv, -1, -1)); }

}  // namespace util
