// -play in the qlpatch program: it runs qlpatch-play, the build of the same program with the live
// player, from its own folder with the same arguments. qlpatch itself links none of the sound
// device's and the window's libraries (some forty shared libraries, whose loading was most of its
// start-up), so that an offline render starts in about a millisecond.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "play.h"

namespace qlpatch {

int playLive(const PlayOptions&, char** argv) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) self = argv[0];
    const std::string player = self.replace_filename("qlpatch-play");
    execv(player.c_str(), argv);
    std::fprintf(stderr, "qlpatch: -play runs %s, which could not start: %s\n", player.c_str(), std::strerror(errno));
    return 1;
}

}  // namespace qlpatch
