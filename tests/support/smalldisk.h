// A small file system that fills up: a tmpfs of a few kilobytes mounted on a scratch folder, so
// that tests can make a write fail as on a full disk. Mounting needs the right to mount (root,
// as the build machine's tests run); without it `mounted()` is false and the test skips.
#pragma once

#include <sys/mount.h>

#include <filesystem>
#include <string>

#include "support/tempdir.h"

namespace support {

class SmallDisk {
public:
    explicit SmallDisk(int kilobytes) {
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        mounted_ = ::mount("tmpfs", folder_.folder().c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.folder().c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::filesystem::path& folder() const { return folder_.folder(); }
    std::string path(const std::string& name) const { return folder_.path(name); }

private:
    TempDir folder_;
    bool mounted_ = false;
};

}  // namespace support
