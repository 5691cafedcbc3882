// genlogos: writes the twelve greetings logos of the tunnel (ZVL files) from the Hershey vector
// fonts that Debian packages (hershey-fonts-data): each is the name of a fictional demo group
// drawn as stroke lines, a curved flourish under it and a coloured dot over it. Everything is
// fixed, so the files come out the same byte for byte.
//
// Usage: genlogos OUT_DIR [FONT_DIR]   (FONT_DIR default /usr/share/hershey-fonts)
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "util/outputfile.h"

namespace {

struct Point {
    int x, y;
};

// One character: its left and right bearings and its strokes (pen-down polylines).
struct Glyph {
    int left = 0, right = 0;
    std::vector<std::vector<Point>> strokes;
};

// A .jhf font: 95 glyph records for the characters 32..126 in order. A record is a 5-column
// number, a 3-column count of coordinate pairs and the pairs, each coordinate a letter offset
// from 'R'; the first pair holds the bearings and " R" lifts the pen. Long records may be
// wrapped onto further lines.
std::vector<Glyph> readFont(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot read " + file);
    std::vector<Glyph> glyphs;
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 8) continue;
        const int pairs = std::stoi(line.substr(5, 3));
        std::string data = line.substr(8);
        while (static_cast<int>(data.size()) < 2 * pairs && std::getline(in, line)) data += line;
        Glyph g;
        g.left = data[0] - 'R';
        g.right = data[1] - 'R';
        g.strokes.emplace_back();
        for (int i = 1; i < pairs; ++i) {
            const char a = data[2 * i], b = data[2 * i + 1];
            if (a == ' ' && b == 'R') {
                g.strokes.emplace_back();
                continue;
            }
            g.strokes.back().push_back({a - 'R', b - 'R'});
        }
        glyphs.push_back(g);
    }
    if (glyphs.size() < 95) throw std::runtime_error(file + ": fewer than 95 glyphs");
    return glyphs;
}

struct Logo {
    const char* file;
    const char* name;
    const char* font;
    int r, g, b;  // colour of the flourish and the dot
};

// Fictional groups, each in its own lettering.
const Logo LOGOS[] = {
    {"orvalle.ZVL", "Orvalle", "scripts", 255, 170, 40},
    {"brimquist.ZVL", "Brimquist", "futural", 80, 200, 255},
    {"kettlewire.ZVL", "Kettlewire", "gothiceng", 255, 90, 60},
    {"lumenhaus.ZVL", "Lumenhaus", "timesrb", 250, 240, 120},
    {"quobble.ZVL", "Quobble", "cursive", 120, 255, 140},
    {"serafink.ZVL", "Serafink", "rowmand", 255, 110, 200},
    {"tarnwick.ZVL", "Tarnwick", "futuram", 160, 140, 255},
    {"velocitea.ZVL", "Velocitea", "scriptc", 90, 255, 230},
    {"wyrmholt.ZVL", "Wyrmholt", "gothicger", 255, 200, 90},
    {"zephyrine.ZVL", "Zephyrine", "timesi", 140, 210, 255},
    {"morrowcode.ZVL", "Morrowcode", "rowmans", 255, 140, 90},
    {"fizzlark.zvl", "Fizzlark", "gothitt", 200, 255, 100},
};

// Hershey units are small (capitals about 21 high); the logos are drawn 4 times larger so that
// a stroke is cut into pieces of about 10 units.
constexpr int SCALE = 4;

std::string zvl(const Logo& logo, const std::vector<Glyph>& font) {
    std::ostringstream out;
    out << "# " << logo.name << ": greetings logo of the tunnel, made by tools/datagen/genlogos\n"
        << "# from the Hershey font '" << logo.font << "'.\nZVL\nversion 1\nsize 3\n";
    int pen = 0, minX = 1 << 30, maxX = -(1 << 30), maxY = -(1 << 30), minY = 1 << 30;
    for (const char* c = logo.name; *c; ++c) {
        const Glyph& g = font[static_cast<unsigned char>(*c) - 32];
        for (const auto& stroke : g.strokes) {
            for (size_t i = 0; i + 1 < stroke.size(); ++i) {
                const int x0 = (pen + stroke[i].x - g.left) * SCALE, y0 = stroke[i].y * SCALE;
                const int x1 = (pen + stroke[i + 1].x - g.left) * SCALE, y1 = stroke[i + 1].y * SCALE;
                out << "line " << x0 << ' ' << y0 << ' ' << x1 << ' ' << y1 << '\n';
                for (const Point p : {Point{x0, y0}, Point{x1, y1}}) {
                    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                    minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
                }
            }
        }
        pen += g.right - g.left;
    }
    // A swash under the name, dipping in the middle, and a dot over its end.
    const int below = maxY + 14, mid = (minX + maxX) / 2;
    out << "color " << logo.r << ' ' << logo.g << ' ' << logo.b << '\n'
        << "curve3 " << minX << ' ' << below << ' ' << mid << ' ' << below + 22 << ' ' << maxX << ' ' << below - 6
        << '\n'
        << "curve3 " << mid << ' ' << below + 10 << ' ' << (mid + maxX) / 2 << ' ' << below + 20 << ' ' << maxX + 12
        << ' ' << below - 14 << '\n'
        << "curve3 " << maxX << ' ' << minY - 16 << ' ' << maxX + 8 << ' ' << minY - 8 << ' ' << maxX << ' ' << minY
        << '\n'
        << "curve3 " << maxX << ' ' << minY << ' ' << maxX - 8 << ' ' << minY - 8 << ' ' << maxX << ' ' << minY - 16
        << '\n';
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: genlogos OUT_DIR [FONT_DIR]\n");
        return 1;
    }
    const std::string dir = argv[1];
    const std::string fonts = argc > 2 ? argv[2] : "/usr/share/hershey-fonts";
    try {
        for (const Logo& logo : LOGOS) {
            const auto font = readFont(fonts + "/" + logo.font + ".jhf");
            util::writeOutputFile(dir + "/" + logo.file, zvl(logo, font));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "genlogos: %s\n", e.what());
        return 1;
    }
    return 0;
}
