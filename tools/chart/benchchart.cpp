// Draws benchmark figures as horizontal bar charts into a PNG file, for docs/performance.md.
// `make bench` (scripts/bench.sh) writes the input from its results and runs it.
//
// Usage: benchchart INPUT OUTPUT.png
//
// The input is text, one statement a line (blank lines and lines starting with # are skipped):
//   title TEXT          the line above every panel
//   note TEXT           a line under every panel (how and when it was measured)
//   panel TEXT          starts a panel with this heading; its bars follow
//   unit TEXT           what the panel's values count, written after each value
//   bar VALUE LABEL     a bar of VALUE (a number, 0 or more) named LABEL
//   ref VALUE LABEL     a bar drawn in the reference colour, to compare the others with
// A fault names the input's file and line and nothing is written; the picture replaces an earlier
// one only once it is whole, and never the input.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "glyphs.h"
#include "pixmap.h"
#include "util/outputfile.h"

namespace {

const char* const USAGE = "usage: benchchart INPUT OUTPUT.png\n";
const char* const FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const BOLD_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

constexpr int WIDTH = 1000;
constexpr int MARGIN = 16;
constexpr int LABEL_WIDTH = 260;  // the bars' names, left of the bars
constexpr int VALUE_WIDTH = 110;  // room for the value right of the longest bar
constexpr int BAR_HEIGHT = 18;
constexpr int BAR_STEP = 24;
constexpr int LINE_STEP = 22;

const datagen::Rgba BACKGROUND{0.07f, 0.07f, 0.08f, 1};
const datagen::Rgba TEXT{0.92f, 0.92f, 0.9f, 1};
const datagen::Rgba DIM_TEXT{0.65f, 0.65f, 0.65f, 1};
const datagen::Rgba BAR{0.95f, 0.55f, 0.12f, 1};
const datagen::Rgba REFERENCE{0.35f, 0.6f, 0.9f, 1};

struct Bar {
    double value = 0;
    std::string label;
    bool reference = false;
};

struct Panel {
    std::string heading;
    std::string unit;
    std::vector<Bar> bars;
};

struct Chart {
    std::string title;
    std::vector<std::string> notes;
    std::vector<Panel> panels;
};

class InputError : public std::runtime_error {
public:
    InputError(const std::string& file, int line, const std::string& what)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + what) {}
};

Chart readChart(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("Unable to open " + path);
    Chart chart;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string keyword;
        if (!(words >> keyword) || keyword[0] == '#') continue;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (keyword == "title") {
            chart.title = rest;
        } else if (keyword == "note") {
            chart.notes.push_back(rest);
        } else if (keyword == "panel") {
            chart.panels.push_back(Panel{rest, "", {}});
        } else if (keyword == "unit" || keyword == "bar" || keyword == "ref") {
            if (chart.panels.empty()) throw InputError(path, number, keyword + " before any panel");
            Panel& panel = chart.panels.back();
            if (keyword == "unit") {
                panel.unit = rest;
                continue;
            }
            std::istringstream barWords(rest);
            std::string valueWord;
            barWords >> valueWord;
            char* end = nullptr;
            const double value = std::strtod(valueWord.c_str(), &end);
            if (valueWord.empty() || *end != '\0' || !std::isfinite(value) || value < 0)
                throw InputError(path, number, "a number of 0 or more expected, not '" + valueWord + "'");
            std::string label;
            std::getline(barWords >> std::ws, label);
            if (label.empty()) throw InputError(path, number, "the bar has no label");
            panel.bars.push_back(Bar{value, label, keyword == "ref"});
        } else {
            throw InputError(path, number, "unknown statement '" + keyword + "'");
        }
    }
    if (chart.panels.empty()) throw std::runtime_error(path + ": no panel to draw");
    return chart;
}

void fill(datagen::Pixmap& p, int x0, int y0, int width, int height, datagen::Rgba colour) {
    for (int y = std::max(0, y0); y < std::min(p.height(), y0 + height); ++y)
        for (int x = std::max(0, x0); x < std::min(p.width(), x0 + width); ++x) p.at(x, y) = colour;
}

// Text with its baseline at `baseline`, starting at x (or ending there when `alignRight`).
void text(datagen::Pixmap& p, datagen::Font& font, const std::string& s, int x, int baseline, datagen::Rgba c,
          bool alignRight = false) {
    float pen = static_cast<float>(x);
    if (alignRight) {
        for (unsigned char ch : s) pen -= font.render(ch).advance;
    }
    for (unsigned char ch : s) {
        const datagen::GlyphBitmap g = font.render(ch);
        for (int gy = 0; gy < g.rows; ++gy) {
            for (int gx = 0; gx < g.width; ++gx) {
                const int px = static_cast<int>(pen) + g.left + gx;
                const int py = baseline - g.top + gy;
                if (px < 0 || py < 0 || px >= p.width() || py >= p.height()) continue;
                const float a = g.at(gx, gy) / 255.0f;
                datagen::Rgba& d = p.at(px, py);
                d.r += (c.r - d.r) * a;
                d.g += (c.g - d.g) * a;
                d.b += (c.b - d.b) * a;
            }
        }
        pen += g.advance;
    }
}

std::string formatValue(double value, const std::string& unit) {
    char digits[32];
    std::snprintf(digits, sizeof digits, value >= 100 ? "%.0f" : "%.1f", value);
    return unit.empty() ? digits : std::string(digits) + " " + unit;
}

void draw(const Chart& chart, const std::string& path, const std::string& input) {
    int height = MARGIN + (chart.title.empty() ? 0 : LINE_STEP + 6);
    for (const Panel& panel : chart.panels) height += LINE_STEP + static_cast<int>(panel.bars.size()) * BAR_STEP + 12;
    height += static_cast<int>(chart.notes.size()) * (LINE_STEP - 4) + MARGIN;

    datagen::Pixmap p(WIDTH, height, BACKGROUND);
    datagen::Font font(FONT, 13);
    datagen::Font bold(BOLD_FONT, 14);
    int y = MARGIN;
    if (!chart.title.empty()) {
        text(p, bold, chart.title, MARGIN, y + 14, TEXT);
        y += LINE_STEP + 6;
    }
    const int barLeft = MARGIN + LABEL_WIDTH;
    const int barSpan = WIDTH - barLeft - VALUE_WIDTH - MARGIN;
    for (const Panel& panel : chart.panels) {
        text(p, bold, panel.heading, MARGIN, y + 14, TEXT);
        y += LINE_STEP;
        double largest = 0;
        for (const Bar& bar : panel.bars) largest = std::max(largest, bar.value);
        for (const Bar& bar : panel.bars) {
            const int length = largest > 0 ? static_cast<int>(std::lround(bar.value / largest * barSpan)) : 0;
            text(p, font, bar.label, barLeft - 8, y + 14, bar.reference ? REFERENCE : TEXT, true);
            fill(p, barLeft, y + 2, std::max(length, 1), BAR_HEIGHT, bar.reference ? REFERENCE : BAR);
            text(p, font, formatValue(bar.value, panel.unit), barLeft + length + 6, y + 15, TEXT);
            y += BAR_STEP;
        }
        y += 12;
    }
    for (const std::string& note : chart.notes) {
        text(p, font, note, MARGIN, y + 13, DIM_TEXT);
        y += LINE_STEP - 4;
    }
    p.writePng(path, {input});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 &&
        (std::string(argv[1]) == "-help" || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(USAGE, stdout);
        try {
            util::finishStandardOutput();
        } catch (const util::Error& e) {
            std::fprintf(stderr, "benchchart: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (argc != 3) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    try {
        draw(readChart(argv[1]), argv[2], argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "benchchart: %s\n", e.what());
        return 1;
    }
    return 0;
}
