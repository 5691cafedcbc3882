// Any bytes as a picture: the first byte picks the decoder (by the file's extension, as DevIL
// chooses), the rest is the file. Loading either fails with a DevilError or gives an RGBA
// copy of exactly width x height pixels.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "scratchfile.h"
#include "util/devilimage.h"
#include "util/image.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const extensions[] = {".png", ".jpg"};
    const std::string file = fuzz::scratchFile(data + 1, size - 1, extensions[data[0] & 1]);
    try {
        const util::Image image(file);
        if (image.width() < 0 || image.height() < 0 ||
            image.pixels().size() != static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()))
            std::abort();
    } catch (const util::DevilError&) {}
    return 0;
}
