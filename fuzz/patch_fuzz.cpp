// Any bytes as a patch file: reading either fails with an error naming the file and line or
// builds a graph, which then renders a few blocks. No crash, hang or unbounded memory.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "patch/patch.h"
#include "scratchfile.h"
#include "util/error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = fuzz::scratchFile(data, size, ".patch");
    const std::string wav = "/tmp/ql-fuzz." + std::to_string(getpid()) + ".wav";
    try {
        patch::Patch patch(file);
        patch.render(wav, 8 * 64, audio::OfflineRenderer::SampleFormat::INT16);
    } catch (const util::Error&) {}
    return 0;
}
