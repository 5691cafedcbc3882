// The fuzz input written to a real file, since every reader under test takes a file name, as
// the program reads its data. One file per process and extension, rewritten for each input.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzz {

inline std::string scratchFile(const std::uint8_t* data, std::size_t size, const std::string& extension) {
    const std::string name = "/tmp/ql-fuzz." + std::to_string(getpid()) + extension;
    if (std::FILE* f = std::fopen(name.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return name;
}

}  // namespace fuzz
