// Any bytes as a command line (words separated by NUL bytes): the parser either gives options
// that keep their documented ranges or throws InvalidCommandLine; nothing else escapes it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "vector2d.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[i]);
    }
    try {
        const Options options = parseCommandLine(words);
        if (options.help) return 0;
        const bool fsaaValid =
            options.fsaa == 1 || options.fsaa == 2 || options.fsaa == 4 || options.fsaa == 8 || options.fsaa == 16;
        const bool spanValid = (!options.from || *options.from >= 0) && (!options.to || *options.to >= 0) &&
                               (!options.from || !options.to || *options.from < *options.to);
        if (!fsaaValid || !(options.gamma > 0) || options.captureFps < 1 || options.captureFps > 1000 || !spanValid)
            std::abort();
    } catch (const InvalidCommandLine&) {}
    return 0;
}
