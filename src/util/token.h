// `Token`: one whitespace-separated word of a text file with the line it stands on, so parsers
// can name the line in their error messages.
#pragma once

#include <string>
#include <utility>

namespace util {

class Token {
public:
    // `line` counts from 1.
    Token(std::string text, int line) : text_(std::move(text)), line_(line) {}

    int line() const { return line_; }
    const std::string& text() const { return text_; }

    bool operator==(const Token&) const = default;
    std::string toString() const { return text_ + "@" + std::to_string(line_); }

private:
    std::string text_;
    int line_;
};

}  // namespace util
