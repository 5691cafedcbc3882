// Any bytes as a text file: the line reader and the token stream read it whole, and every
// token they hand out is a non-empty word without whitespace on a line that exists.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "scratchfile.h"
#include "util/textfile.h"
#include "util/tokenstream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = fuzz::scratchFile(data, size, ".txt");
    std::size_t lines = 0;
    std::size_t bytes = 0;
    for (const std::string& line : util::readLines(file)) {
        ++lines;
        bytes += line.size();
    }
    if (bytes > size || lines > size) std::abort();

    util::TokenStream tokens(file);
    int count = 0;
    while (const util::Token* token = tokens.next()) {
        const std::string& text = token->text();
        if (text.empty() || token->line() < 1 || static_cast<std::size_t>(token->line()) > size) std::abort();
        for (const char c : text)
            if (std::isspace(static_cast<unsigned char>(c))) std::abort();
        ++count;
    }
    if (count != tokens.size() || tokens.next() != nullptr || tokens.peek() != nullptr) std::abort();
    return 0;
}
