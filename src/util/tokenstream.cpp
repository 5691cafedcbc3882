// The file is read whole through the text file layer, whose open and read errors become
// TokenStreamExceptions with the same message.
#include "util/tokenstream.h"

#include "util/textfile.h"

namespace util {

namespace {

constexpr const char* WHITESPACE = " \t\r\n\f\v";

// Handles one line, the range [begin, end). The searches run over the whole of `bytes`, so a hit
// may lie on a later line; `start < end` rejects it, and rejects npos too, being the largest
// value.
void appendTokens(Vector<Token>& tokens, const std::string& bytes, std::size_t begin, std::size_t end, int line) {
    std::size_t start = bytes.find_first_not_of(WHITESPACE, begin);
    while (start < end) {
        std::size_t stop = bytes.find_first_of(WHITESPACE, start);
        // A token that ends the file gives npos here, which is clamped to `end` as well.
        if (stop > end) stop = end;
        tokens.add(Token(bytes.substr(start, stop - start), line));
        start = bytes.find_first_not_of(WHITESPACE, stop);
    }
}

}  // namespace

TokenStream::TokenStream(const std::string& fileName) {
    std::string bytes;
    try {
        bytes = readFile(fileName);
    } catch (const FileError& error) {
        throw TokenStreamException(error.what());
    }
    int line = 0;
    std::size_t position = 0;
    while (position < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", position);
        if (end == std::string::npos) end = bytes.size();
        appendTokens(tokens_, bytes, position, end, ++line);
        position = end + 1;
        if (end < bytes.size() && bytes[end] == '\r' && position < bytes.size() && bytes[position] == '\n') ++position;
    }
}

const Token* TokenStream::next() {
    const Token* token = peek();
    // The position moves only past a real token, so calls at the end keep returning null.
    if (token) ++position_;
    return token;
}

const Token* TokenStream::peek() const { return position_ < tokens_.size() ? &tokens_.get(position_) : nullptr; }

}  // namespace util
