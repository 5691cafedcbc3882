// Overlay: its text and where it goes.
#include "demo/overlay.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>

#include "demo/demo.h"
#include "gl/fbo.h"
#include "gl/shaderprogram.h"

namespace demo {

using util::geometry::vec4f;

namespace {

// Glyph height and line pitch in units of half the picture's height: about 22 pixels a line
// at 720.
constexpr float GLYPH_HEIGHT = 0.075f;
// Smaller than GLYPH_HEIGHT: the cells of neighbouring lines overlap by 0.013.
constexpr float LINE_PITCH = 0.062f;
constexpr float MARGIN = 0.04f;
// The longest line drawn: a compile log line can run past any screen. A longer message goes on
// over the next lines, broken at a space where it has one.
constexpr std::size_t MAX_CHARACTERS = 110;
// Lines one message may take; past them it is cut.
constexpr int MAX_LINES_A_MESSAGE = 3;

}  // namespace

std::string Overlay::clock(double seconds) {
    // The small addend makes up for binary rounding: 0.29 * 100 comes out just under 29 and would
    // be cut to 28. Negative times read as 0:00.00.
    const auto hundredths = static_cast<long long>(std::floor(std::max(seconds, 0.0) * 100 + 1e-6));
    char text[32];
    // 83.456 s is 8345 hundredths: 8345 / 6000 = 1 minute, 83 % 60 = 23 seconds and 45 hundredths,
    // printed as 1:23.45.
    std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
    return text;
}

std::vector<std::string> Overlay::statusLines(const Status& status) const {
    // Beats and bars count from 0, four beats to a bar: beat 9 lies in bar 2.
    const auto beat = static_cast<long long>(std::floor(status.demoTime / demo_.beatLength()));
    char text[160];
    std::snprintf(text, sizeof text, "%s   beat %lld   bar %lld", clock(status.demoTime).c_str(), beat, beat / 4);
    std::string first = text;
    if (status.paused) first += "   paused";
    if (status.loop) first += "   loop " + clock(status.loop->x) + " - " + clock(status.loop->y);

    std::string effects;
    for (const auto& e : demo_.effects())
        if (e->isActiveAt(status.demoTime)) effects += (effects.empty() ? "" : ", ") + e->name();
    if (effects.empty()) effects = "no effect";

    std::snprintf(text, sizeof text, "%.1f fps", status.fps);
    std::string third = text;
    if (status.seekSeconds > 0) {
        std::snprintf(text, sizeof text, "   last seek %.2f s", status.seekSeconds);
        third += text;
    }
    return {first, effects, third};
}

void Overlay::draw(const Status& status) const {
    std::vector<std::string> lines;
    if (visible_) lines = statusLines(status);
    // All lines go into one list; statusCount and messageEnd remember where its sections end, and
    // the colours below are chosen from them.
    const std::size_t statusCount = lines.size();
    auto add = [&lines](std::string m) {
        for (int taken = 1; m.size() > MAX_CHARACTERS; ++taken) {
            // Two lines are already out, so the third takes what fits: 107 characters and three
            // dots make exactly MAX_CHARACTERS.
            if (taken == MAX_LINES_A_MESSAGE) {
                m = m.substr(0, MAX_CHARACTERS - 3) + "...";
                break;
            }
            // The search includes index MAX_CHARACTERS itself: a space there leaves a line of
            // exactly the full length.
            std::size_t cut = m.rfind(' ', MAX_CHARACTERS);
            if (cut == std::string::npos || cut == 0) cut = MAX_CHARACTERS;
            lines.push_back(m.substr(0, cut));
            m = "  " + m.substr(m[cut] == ' ' ? cut + 1 : cut);
        }
        lines.push_back(m);
    };
    if (visible_ || faults_)
        for (const std::string& m : messages_) add(m);
    const std::size_t messageEnd = lines.size();
    for (const std::string& w : warnings_) add(w);
    // Returns before the pass begins, so an overlay with nothing to show changes no GL state.
    if (lines.empty()) return;

    BitmapFont& font = demo_.font();
    const float ratio = demo_.ratio();
    const float scale = GLYPH_HEIGHT / static_cast<float>(font.cellHeight());
    float widest = 0;
    // The plate is drawn before the text and must be as wide as the longest line, so all lines are
    // measured first.
    for (const std::string& line : lines) widest = std::max(widest, static_cast<float>(font.textWidth(line)) * scale);

    const Viewport& v = demo_.viewport();
    beginFlatPass(gl::FBO::screen(), gl::ShaderProgram::none(), ratio,
                  {.space = Space::Height, .blending = Blending::Over});
    glViewport(v.x, v.y, v.width, v.height);

    // A dark plate keeps the text readable over the brightest scenes.
    const float left = -ratio + MARGIN;
    const float top = 1 - MARGIN;
    // Three lines put the bottom at 0.96 - 3 * 0.062 - 0.02 = 0.754.
    const float bottom = top - LINE_PITCH * static_cast<float>(lines.size()) - 0.02f;
    glColor4f(0, 0, 0, 0.55f);
    glBegin(GL_QUADS);
    glVertex2f(left - 0.02f, bottom);
    glVertex2f(left + widest + 0.02f, bottom);
    glVertex2f(left + widest + 0.02f, top + 0.01f);
    glVertex2f(left - 0.02f, top + 0.01f);
    glEnd();

    const vec4f ink(1, 0.9f, 0.6f, 1);
    const vec4f fault(1, 0.4f, 0.3f, 1);
    const vec4f warning(1, 0.7f, 0.15f, 1);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float width = static_cast<float>(font.textWidth(lines[i])) * scale;
        // The middle of the line's slot, half a pitch below its upper edge: 0.929 for the first
        // line.
        const float y = top - LINE_PITCH * (static_cast<float>(i) + 0.5f);
        const vec4f& colour = i >= messageEnd ? warning : i >= statusCount && faults_ ? fault : ink;
        font.drawText(left + width / 2, y, width, colour, colour, lines[i]);
    }
}

}  // namespace demo
