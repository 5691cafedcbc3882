// A vector logo read from a ZVL text file (a magic word, a version and line, curve, colour and
// size directives; data/zvl/README describes the format): cut into short straight segments,
// fitted into the unit box around the origin, drawn as thick jointed strokes, and able to hand
// out random points on its strokes for particle effects.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "util/error.h"
#include "util/geometry/vec2.h"
#include "util/geometry/vec4.h"
#include "util/vector.h"

namespace gl {
class ShaderProgram;
}

namespace demo {

// A fault in a ZVL file: "FILE(LINE) : TEXT", LINE being the line of the offending token.
class ZVLException : public util::Error {
public:
    ZVLException(const std::string& fileName, std::int64_t line, const std::string& text);
};

class ZVLLogo {
public:
    // A stroke is cut into pieces of about this many file units, so that the random colours of
    // line strokes vary along them.
    static constexpr float SEGMENT_UNITS = 10;
    // No logo holds more segments than this: a few coordinates can ask for a stroke of any
    // length, and the reader refuses one rather than fill the memory with it.
    static constexpr int MAX_SEGMENTS = 1 << 16;

    class ZVLLine {
    public:
        ZVLLine(util::geometry::vec2f p0, util::geometry::vec4f color0, util::geometry::vec2f p1,
                util::geometry::vec4f color1, float size);

        // One quad of width w along the segment, colours multiplied by c; inside glBegin(GL_QUADS).
        void drawBody(float w, const util::geometry::vec4f& c) const;
        // A diamond of four triangles around each end point, filling the gaps where strokes
        // turn; inside glBegin(GL_TRIANGLES).
        void drawJoints(float w, const util::geometry::vec4f& c) const;

        float length() const { return length_; }
        void computeLength();
        float angle() const;  // radians, of the direction p0 -> p1
        util::geometry::vec2f pointAt(float t) const { return p0 + (p1 - p0) * t; }
        util::geometry::vec4f colorAt(float t) const { return color0 + (color1 - color0) * t; }
        void computeDirection();

        util::geometry::vec4f color0;
        util::geometry::vec4f color1;
        util::geometry::vec2f p0;
        util::geometry::vec2f p1;
        float size;
        // Unit vector p0 -> p1; zero for a segment of no length.
        util::geometry::vec2f direction;
        const ZVLLogo* logo = nullptr;

    private:
        float length_ = 0;
    };

    // The reader's view of a word of the file.
    class Token {
    public:
        Token(std::string text, std::int64_t line, const ZVLLogo* logo)
            : text(std::move(text)), line(line), logo(logo) {}
        std::string text;
        std::int64_t line;
        const ZVLLogo* logo;
    };

    ZVLLogo() = default;
    // Reads the file; throws ZVLException for a fault in it and the file layer's error when it
    // cannot be read.
    explicit ZVLLogo(const std::string& fileName);
    ZVLLogo(const ZVLLogo&) = delete;
    ZVLLogo& operator=(const ZVLLogo&) = delete;

    const util::Vector<ZVLLine>& lines() const { return lines_; }
    // Executes the file's directives, then fits the result and sums its length. An empty name
    // leaves the logo as it is.
    void load(const std::string& fileName);
    // Strokes of width w (fitted units), colours multiplied by c, blended additively or over,
    // in the caller's model-view transform, through `program`, a flat-colour program like the
    // demo's "put" (the vertex colour as it is), which it makes current and leaves so.
    void draw(gl::ShaderProgram& program, const util::geometry::vec4f& c, float w, bool additive) const;

    // The segment at trunc(u x count), u drawn from util::random; null for an empty logo
    // (after the same draw).
    const ZVLLine* randomLine() const;
    // A random point on a random segment with the segment's colour there and its angle. Draws
    // two values of util::random, also for an empty logo, which gives the origin, white, 0.
    void randomPoint(util::geometry::vec2f& position, util::geometry::vec4f& color, float& angle) const;
    void computeTotalLength();
    // Centres the drawing on the origin, scales its larger side to 1 and flips y to grow upward.
    void fitToUnit();

    float totalLength() const { return totalLength_; }
    // Size of the drawing in file units, as it was before fitting.
    util::geometry::vec2f fileSize() const { return fileSize_; }

private:
    void addLine(const util::geometry::vec2f& p0, const util::geometry::vec2f& p1, const Token& at);
    void addCurve(const util::geometry::vec2f& p0, const util::geometry::vec2f& p1, const util::geometry::vec2f& p2,
                  const Token& at);
    // Segments a stroke of `length` file units is cut into, refusing counts past maxSegments.
    int segmentCount(double length, const Token& at) const;
    // Refuses, naming the line of `at`, a segment that makes the drawing wider or taller than
    // a float holds: fitting it could not scale it to the unit box.
    void add(ZVLLine line, const Token& at);

    util::Vector<ZVLLine> lines_;
    float totalLength_ = 0;
    util::geometry::vec2f fileSize_;
    // The corners of the drawing read so far, in file units.
    util::geometry::vec2f low_{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
    util::geometry::vec2f high_{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
    std::string fileName_;
    float size_ = 3;
    util::geometry::vec4f color_{1, 1, 1, 1};
};

}  // namespace demo
