// ZVLLogo: the reader of the ZVL directives, the cutting of strokes into segments, the fitting
// into the unit box and the stroke drawing. Curves pass through their middle point: the
// quadratic through three points at t = 0, 1/2 and 1 (Lagrange form), not a Bezier curve.
#include "demo/zvllogo.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "gl/shaderprogram.h"
#include "gl/state.h"
#include "util/colors.h"
#include "util/math.h"
#include "util/random.h"
#include "util/tokenstream.h"

namespace demo {

using util::geometry::vec2f;
using util::geometry::vec4f;

namespace {

vec4f times(const vec4f& a, const vec4f& b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }

void color(const vec4f& c) { glColor4f(c.x, c.y, c.z, c.w); }

void vertex(const vec2f& p) { glVertex2f(p.x, p.y); }

// Single precision; values beyond the float range become infinities instead of an undefined
// conversion.
float toFloat(double value) {
    constexpr double largest = std::numeric_limits<float>::max();
    if (value > largest) return std::numeric_limits<float>::infinity();
    if (value < -largest) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

float toFloat(const std::string& text) { return toFloat(std::atof(text.c_str())); }

// A decimal integer with an optional sign and nothing else.
bool isInteger(const std::string& text) {
    std::size_t i = text[0] == '+' || text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

vec4f randomColor() {
    const float hue = util::random();
    const float saturation = util::random();
    const float lightness = util::random();
    return util::hslToRgb(hue, saturation, lightness, 1);
}

// The reader's token source: the file's words with comments left out. A word starting with '#'
// hides itself and the rest of its line.
class Reader {
public:
    Reader(const std::string& fileName, const ZVLLogo& logo) : stream_(fileName), fileName_(fileName), logo_(logo) {}

    std::optional<ZVLLogo::Token> next() {
        while (const util::Token* t = stream_.next()) {
            lastLine_ = t->line();
            if (t->line() == commentLine_) continue;
            if (t->text()[0] == '#') {
                commentLine_ = t->line();
                continue;
            }
            return ZVLLogo::Token(t->text(), t->line(), &logo_);
        }
        return std::nullopt;
    }

    // The next token, which the file must have: `what` names it in the message.
    ZVLLogo::Token require(const std::string& what) {
        if (auto t = next()) return *t;
        throw ZVLException(fileName_, lastLine_, "unexpected end of file, " + what + " expected");
    }

    float number(const std::string& directive) { return toFloat(require("an argument of '" + directive + "'").text); }
    vec2f point(const std::string& directive) {
        const float x = number(directive);
        const float y = number(directive);
        return {x, y};
    }

private:
    util::TokenStream stream_;
    std::string fileName_;
    const ZVLLogo& logo_;
    std::int64_t commentLine_ = -1;
    std::int64_t lastLine_ = 1;
};

}  // namespace

ZVLException::ZVLException(const std::string& fileName, std::int64_t line, const std::string& text)
    : util::Error(fileName + "(" + std::to_string(line) + ") : " + text) {}

ZVLLogo::ZVLLine::ZVLLine(vec2f p0, vec4f color0, vec2f p1, vec4f color1, float size)
    : color0(color0), color1(color1), p0(p0), p1(p1), size(size) {
    computeDirection();
}

void ZVLLogo::ZVLLine::computeDirection() { direction = util::geometry::normalized(p1 - p0); }

void ZVLLogo::ZVLLine::computeLength() { length_ = (p1 - p0).length(); }

float ZVLLogo::ZVLLine::angle() const { return std::atan2(p1.y - p0.y, p1.x - p0.x); }

void ZVLLogo::ZVLLine::drawBody(float w, const vec4f& c) const {
    const float h = w / 2;
    const vec2f n = vec2f(-direction.y, direction.x) * h;
    color(times(color0, c));
    vertex(p0 + n);
    vertex(p0 - n);
    color(times(color1, c));
    vertex(p1 - n);
    vertex(p1 + n);
}

void ZVLLogo::ZVLLine::drawJoints(float w, const vec4f& c) const {
    static const std::array<vec2f, 5> corners = [] {
        std::array<vec2f, 5> v;
        for (int i = 0; i < 5; ++i) v[i] = vec2f(std::cos(i * util::TWO_PI / 4), std::sin(i * util::TWO_PI / 4));
        return v;
    }();
    const float h = w / 2;
    const vec2f ends[] = {p0, p1};
    const vec4f colors[] = {color0, color1};
    for (int e = 0; e < 2; ++e) {
        color(times(colors[e], c));
        for (int i = 0; i < 4; ++i) {
            vertex(ends[e]);
            vertex(ends[e] + corners[i] * h);
            vertex(ends[e] + corners[i + 1] * h);
        }
    }
}

ZVLLogo::ZVLLogo(const std::string& fileName) { load(fileName); }

void ZVLLogo::load(const std::string& fileName) {
    if (fileName.empty()) return;
    fileName_ = fileName;
    Reader reader(fileName, *this);

    const Token magic = reader.require("the word 'ZVL'");
    if (magic.text != "ZVL") throw ZVLException(fileName, magic.line, "not a ZVL file (" + magic.text + " instead)");
    const Token version = reader.require("'version' directive");
    if (version.text != "version") throw ZVLException(fileName, version.line, "'version' directive expected");
    const Token number = reader.require("the version number");
    if (!isInteger(number.text))
        throw ZVLException(fileName, number.line, "the version must be an integer (" + number.text + " instead)");
    // Out-of-range numbers saturate and keep their sign, which is all the checks need.
    const long long v = std::strtoll(number.text.c_str(), nullptr, 10);
    if (v < 0) throw ZVLException(fileName, number.line, "such a version does not exist. Don't cheat with me");
    if (v > 1) throw ZVLException(fileName, number.line, "unsupported version");

    while (auto directive = reader.next()) {
        const std::string& word = directive->text;
        if (word == "line") {
            const vec2f p0 = reader.point(word);
            const vec2f p1 = reader.point(word);
            addLine(p0, p1, *directive);
        } else if (word == "size") {
            size_ = reader.number(word);
        } else if (word == "color") {
            const float r = reader.number(word);
            const float g = reader.number(word);
            const float b = reader.number(word);
            color_ = vec4f(r / 255, g / 255, b / 255, 1);
        } else if (word == "curve3") {
            const vec2f p0 = reader.point(word);
            const vec2f p1 = reader.point(word);
            const vec2f p2 = reader.point(word);
            addCurve(p0, p1, p2, *directive);
        } else {
            throw ZVLException(fileName, directive->line, "unknown token : " + word);
        }
    }
    fitToUnit();
    computeTotalLength();
}

int ZVLLogo::segmentCount(double length, const Token& at) const {
    // Also refuses a length that is not a number (a coordinate of "nan" or two infinities).
    const double pieces = length / SEGMENT_UNITS;
    if (!(pieces < MAX_SEGMENTS - lines_.size())) {
        throw ZVLException(fileName_, at.line,
                           "stroke too long: a logo holds at most " + std::to_string(MAX_SEGMENTS) + " segments");
    }
    const int n = util::roundToInt(static_cast<float>(pieces)) + 1;
    if (n > MAX_SEGMENTS - lines_.size()) {
        throw ZVLException(fileName_, at.line,
                           "stroke too long: a logo holds at most " + std::to_string(MAX_SEGMENTS) + " segments");
    }
    return n;
}

void ZVLLogo::add(ZVLLine line, const Token& at) {
    for (const vec2f& p : {line.p0, line.p1}) {
        low_ = vec2f(std::min(low_.x, p.x), std::min(low_.y, p.y));
        high_ = vec2f(std::max(high_.x, p.x), std::max(high_.y, p.y));
    }
    // In double precision, where the difference of two floats cannot overflow; a point that
    // did (a curve bulging past the float range) makes it infinite and is refused too.
    constexpr double largest = std::numeric_limits<float>::max();
    const double width = static_cast<double>(high_.x) - low_.x, height = static_cast<double>(high_.y) - low_.y;
    if (!(width <= largest && height <= largest))
        throw ZVLException(fileName_, at.line, "the drawing is too large: it must span at most 3.4e38 units each way");
    line.logo = this;
    lines_.add(std::move(line));
}

void ZVLLogo::addLine(const vec2f& p0, const vec2f& p1, const Token& at) {
    ZVLLine stroke(p0, color_, p1, color_, size_);
    stroke.computeLength();
    const int n = segmentCount(stroke.length(), at);
    for (int i = 0; i < n; ++i) {
        const vec4f c0 = randomColor();
        const vec4f c1 = randomColor();
        add(ZVLLine(stroke.pointAt(static_cast<float>(i) / n), c0, stroke.pointAt(static_cast<float>(i + 1) / n), c1,
                    size_),
            at);
    }
}

void ZVLLogo::addCurve(const vec2f& p0, const vec2f& p1, const vec2f& p2, const Token& at) {
    const float length = (p1 - p0).length() + (p2 - p1).length();
    if (std::fabs(length) < SEGMENT_UNITS) return;
    const int n = segmentCount(length, at);
    vec2f previous = p0;
    for (int i = 1; i <= n; ++i) {
        // In double precision: a weight reaches 1.125, so the terms of points near the float
        // limit would overflow on their way to a point inside it.
        const double t = static_cast<double>(i) / n;
        const double a = (t - 0.5) * (t - 1) / 0.5, b = t * (t - 1) / -0.25, c = t * (t - 0.5) / 0.5;
        const vec2f q(toFloat(a * p0.x + b * p1.x + c * p2.x), toFloat(a * p0.y + b * p1.y + c * p2.y));
        add(ZVLLine(previous, color_, q, color_, size_), at);
        previous = q;
    }
}

void ZVLLogo::fitToUnit() {
    if (lines_.isEmpty()) return;
    vec2f low(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    vec2f high(std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest());
    for (const ZVLLine& l : lines_) {
        for (const vec2f& p : {l.p0, l.p1}) {
            low = vec2f(std::min(low.x, p.x), std::min(low.y, p.y));
            high = vec2f(std::max(high.x, p.x), std::max(high.y, p.y));
        }
    }
    // In double precision: the middle and the size of a drawing near the float limit overflow
    // in single precision.
    const double centreX = (static_cast<double>(low.x) + high.x) / 2,
                 centreY = (static_cast<double>(low.y) + high.y) / 2;
    const double width = static_cast<double>(high.x) - low.x, height = static_cast<double>(high.y) - low.y;
    fileSize_ = vec2f(static_cast<float>(width), static_cast<float>(height));
    const double larger = std::max(width, height);
    // A drawing that is a single point stays one, at the origin.
    const double k = larger > 0 ? 1 / larger : 1;
    auto fitted = [&](const vec2f& p) {
        return vec2f(static_cast<float>((p.x - centreX) * k), static_cast<float>(-(p.y - centreY) * k));
    };
    for (ZVLLine& l : lines_) {
        l.p0 = fitted(l.p0);
        l.p1 = fitted(l.p1);
        l.computeDirection();
    }
}

void ZVLLogo::computeTotalLength() {
    totalLength_ = 0;
    for (ZVLLine& l : lines_) {
        l.computeLength();
        totalLength_ += l.length();
    }
}

const ZVLLogo::ZVLLine* ZVLLogo::randomLine() const {
    const float u = util::random();
    if (lines_.isEmpty()) return nullptr;
    // u * count may round up to count in float for large logos.
    const int i = std::min(util::truncToInt(u * static_cast<float>(lines_.size())), lines_.size() - 1);
    return &lines_[i];
}

void ZVLLogo::randomPoint(vec2f& position, vec4f& color, float& angle) const {
    const ZVLLine* line = randomLine();
    const float u = util::random();
    if (!line) {
        position = vec2f(0, 0);
        color = vec4f(1, 1, 1, 1);
        angle = 0;
        return;
    }
    position = line->pointAt(u);
    color = line->colorAt(u);
    angle = line->angle();
}

void ZVLLogo::draw(gl::ShaderProgram& program, const vec4f& c, float w, bool additive) const {
    program.use();
    gl::GL::enable({GL_BLEND});
    gl::GL::blend(gl::BlendMode::ADD, gl::BlendFactor::SRC_ALPHA,
                  additive ? gl::BlendFactor::ONE : gl::BlendFactor::ONE_MINUS_SRC_ALPHA, gl::BlendMode::MAX,
                  gl::BlendFactor::ONE, gl::BlendFactor::ONE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glBegin(GL_TRIANGLES);
    color(c);
    for (const ZVLLine& l : lines_) l.drawJoints(w, c);
    glEnd();
    glBegin(GL_QUADS);
    color(c);
    for (const ZVLLine& l : lines_) l.drawBody(w, c);
    glEnd();
    glPopMatrix();
}

}  // namespace demo
