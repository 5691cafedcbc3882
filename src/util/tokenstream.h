// `TokenStream`: a text file cut up front into whitespace-separated tokens, handed out one at a
// time, so a parser never touches the file system. There is no comment syntax or quoting: any
// run of non-whitespace characters is a token, and no token spans two lines.
#pragma once

#include <string>

#include "util/error.h"
#include "util/token.h"
#include "util/vector.h"

namespace util {

// The file could not be opened or read; carries the file layer's message.
class TokenStreamException : public Error {
public:
    using Error::Error;
};

class TokenStream {
public:
    // Reads and tokenises the whole file. Lines end at LF, CR LF or a lone CR; tokens are split
    // at spaces, tabs, form feeds and vertical tabs.
    explicit TokenStream(const std::string& fileName);

    // The token at the position, then advances; null at the end, where the position stays.
    const Token* next();
    // The token at the position without advancing; null at the end.
    const Token* peek() const;

    int position() const { return position_; }
    int size() const { return tokens_.size(); }

private:
    Vector<Token> tokens_;
    int position_ = 0;
};

}  // namespace util
