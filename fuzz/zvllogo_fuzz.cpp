// Any bytes as a logo file: the reader either loads them or throws its own exception; it never
// crashes, hangs or grows without bound. The input goes through a real file, as the demo reads.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "demo/zvllogo.h"
#include "util/error.h"

namespace {

const std::string& scratchFile() {
    static const std::string name = "/tmp/zvllogo_fuzz." + std::to_string(getpid()) + ".zvl";
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(scratchFile().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    try {
        demo::ZVLLogo logo(scratchFile());
        // What the particles do with a loaded logo.
        for (int i = 0; i < 4; ++i) {
            util::geometry::vec2f p;
            util::geometry::vec4f c;
            float angle;
            logo.randomPoint(p, c, angle);
        }
    } catch (const util::Error&) {}
    return 0;
}
