// A real JACK server for a test: jackd with the dummy backend under a name no other test uses,
// started in the constructor, waited for until it takes clients, and stopped by its process id
// in the destructor however the test ends (and by the system if the test itself dies). Clients
// reach it by its name (JACK_DEFAULT_SERVER, or the name given to jack_client_open).
//
// A jackd killed outright keeps its slot in JACK's shared registry of servers, which has eight,
// until a server of the same name starts: after kill() (or a stop that had to kill), stop()
// starts and stops one once more; and before starting, the slots of test servers whose test
// process has died (killed by a timeout, say) are freed the same way.
#pragma once

#include <jack/jack.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace support {

class JackServer {
public:
    struct Options {
        int rate = 44100;
        int period = 64;
    };

    explicit JackServer(const std::string& label) : JackServer(label, Options{}) {}
    JackServer(const std::string& label, Options options) : options_(options) {
        static int started = 0;
        freeSlotsOfDeadTests();
        name_ = "qltest-" + label + "-" + std::to_string(::getpid()) + "-" + std::to_string(++started);
        start();
    }

    ~JackServer() { stop(); }
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    const std::string& name() const { return name_; }
    pid_t pid() const { return pid_; }

    // Kills the server at once, as a crash would.
    void kill() {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        reap();
        killed_ = true;
    }

    // Stops it as a user would (jackd ends its clients' sessions on SIGTERM); one that does not
    // end within 15 s is killed, and its slot freed.
    void stop() {
        if (killed_) {
            killed_ = false;
            try {
                start();
            } catch (const std::exception&) {
                return;
            }
            removeSemaphores();
        }
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 1500 && pid_ > 0; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_)
                pid_ = -1;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (pid_ > 0) {
            kill();
            stop();
        }
    }

private:
    JackServer() = default;

    // The servers of tests whose process is gone, as their names tell: "qltest-LABEL-PID-N".
    static void freeSlotsOfDeadTests() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
            const std::string file = entry.path().filename().string();
            const std::string prefix = "jack_qltest-", suffix = "_0_0";
            if (file.rfind(prefix, 0) != 0 || file.size() <= prefix.size() + suffix.size() ||
                file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;
            const std::string name = file.substr(5, file.size() - 5 - suffix.size());
            const std::size_t last = name.rfind('-');
            if (last == std::string::npos || last == 0) continue;
            const std::size_t before = name.rfind('-', last - 1);
            if (before == std::string::npos) continue;
            const long pid = std::strtol(name.c_str() + before + 1, nullptr, 10);
            if (pid <= 0 || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
            JackServer stale;
            stale.name_ = name;
            stale.killed_ = true;
            stale.stop();
        }
    }

    // The semaphores of the clients a crashed server had, left in /dev/shm.
    void removeSemaphores() {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
            const std::string file = entry.path().filename().string();
            if (file.rfind("jack_sem.", 0) == 0 && file.find("_" + name_ + "_") != std::string::npos)
                std::filesystem::remove(entry.path(), ignored);
        }
    }

    void start() {
        const std::string rate = std::to_string(options_.rate);
        const std::string period = std::to_string(options_.period);
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork failed for jackd");
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
            // The server's chatter would bury the test's own output.
            if (std::freopen("/dev/null", "w", stdout) == nullptr) ::_exit(127);
            // Synchronous (-S): each cycle waits for every client, so a test slowed down by a loaded
            // machine or a sanitizer loses no cycle and no MIDI; and clients get 5 s (-t) to answer.
            ::execlp("jackd", "jackd", "--no-realtime", "-S", "-t", "5000", "-n", name_.c_str(), "-d", "dummy", "-r",
                     rate.c_str(), "-p", period.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (!waitUntilReady()) {
            stop();
            throw std::runtime_error("jackd " + name_ + " did not take clients within 20 s");
        }
    }

    void reap() {
        if (pid_ <= 0) return;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    bool waitUntilReady() {
        jack_set_error_function([](const char*) {});
        jack_set_info_function([](const char*) {});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            jack_status_t jackStatus{};
            jack_client_t* probe = jack_client_open(
                "probe", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &jackStatus, name_.c_str());
            if (probe != nullptr) {
                jack_client_close(probe);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    Options options_;
    bool killed_ = false;
    std::string name_;
    pid_t pid_ = -1;
};

}  // namespace support
