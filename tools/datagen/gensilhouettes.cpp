// Generates the walking figures of the two paper scenes: data/tex/silhouette1.png ...
// silhouette4.png and data/tex/chocopaf.png, 256 × 256, white with the figure in the alpha
// channel (the scenes tint them black or orange through the vertex colour).
//
// Every figure is in profile facing left, feet on the bottom row of its margin, head near the
// top, and built from a few bold parts (round-capped limbs, a coat or skirt, a prop) so that
// its pose reads at 40 pixels high. Edges are antialiased from the exact distance to each part,
// so there is no randomness and the files are the same on every run.
//
// silhouette4 is the figure the orange walker turns into: the first walker's body under a
// large round head with a hole in it. The scene draws a black dot exactly behind that hole
// (centre 0.475 × 0.25 of the picture from its top left, radius 0.11 of its size); the hole is
// a little larger, so the dot shows inside a thin ring of paper.
//
// Usage: gensilhouettes OUTDIR   (writes the five PNG files into OUTDIR)
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "pixmap.h"

namespace {

constexpr int SIZE = 256;
// Figure units: 1 is the height from the ground to the top of the tallest figure; u runs to
// the right, v up, the ground line at v = 0 on row kGround.
constexpr double SCALE = 244;
constexpr double GROUND = 251;
constexpr double CENTRE = 128;

struct P {
    double u, v;
};
P operator-(P a, P b) { return {a.u - b.u, a.v - b.v}; }
P operator+(P a, P b) { return {a.u + b.u, a.v + b.v}; }
P operator*(P a, double k) { return {a.u * k, a.v * k}; }
double dot(P a, P b) { return a.u * b.u + a.v * b.v; }
double length(P a) { return std::sqrt(dot(a, a)); }

// A part is a signed distance in figure units: negative inside.
using Part = std::function<double(P)>;

Part disc(P c, double r) {
    return [=](P p) { return length(p - c) - r; };
}

// A limb: a segment with round ends, its radius going from ra at a to rb at b.
Part limb(P a, P b, double ra, double rb) {
    return [=](P p) {
        const P ab = b - a;
        const double t = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
        return length(p - (a + ab * t)) - (ra + (rb - ra) * t);
    };
}

// A chain of limbs through the joints, radius interpolated along it.
std::vector<Part> chain(std::vector<P> joints, double r0, double r1) {
    std::vector<Part> parts;
    const size_t n = joints.size() - 1;
    for (size_t i = 0; i < n; ++i) {
        const double ra = r0 + (r1 - r0) * static_cast<double>(i) / static_cast<double>(n);
        const double rb = r0 + (r1 - r0) * static_cast<double>(i + 1) / static_cast<double>(n);
        parts.push_back(limb(joints[i], joints[i + 1], ra, rb));
    }
    return parts;
}

// A polygon with its corners rounded by `round` (the outline grows by that much).
Part polygon(std::vector<P> corners, double round) {
    return [=](P p) {
        double d = 1e9;
        bool inside = false;
        for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
            const P a = corners[j], b = corners[i];
            const P ab = b - a;
            const double t = std::clamp(dot(p - a, ab) / dot(ab, ab), 0.0, 1.0);
            d = std::min(d, length(p - (a + ab * t)));
            if ((a.v > p.v) != (b.v > p.v) && p.u < a.u + (p.v - a.v) * (b.u - a.u) / (b.v - a.v)) inside = !inside;
        }
        return (inside ? -d : d) - round;
    };
}

struct Figure {
    std::vector<Part> parts;
    std::vector<Part> holes;
    void add(Part p) { parts.push_back(std::move(p)); }
    void add(const std::vector<Part>& ps) { parts.insert(parts.end(), ps.begin(), ps.end()); }
};

datagen::Pixmap render(const Figure& f) {
    datagen::Pixmap pic(SIZE, SIZE, datagen::Rgba{1, 1, 1, 0});
    for (int y = 0; y < SIZE; ++y)
        for (int x = 0; x < SIZE; ++x) {
            const P p{(x + 0.5 - CENTRE) / SCALE, (GROUND - (y + 0.5)) / SCALE};
            double d = 1e9;
            for (const auto& part : f.parts) d = std::min(d, part(p));
            for (const auto& hole : f.holes) d = std::max(d, -hole(p));
            // Coverage of a pixel by an edge at signed distance d (in pixels) from its centre.
            pic.at(x, y).a = static_cast<float>(std::clamp(0.5 - d * SCALE, 0.0, 1.0));
        }
    // The outermost pixels stay clear, so clamp-to-edge sampling never smears a figure.
    for (int i = 0; i < SIZE; ++i) {
        pic.at(i, 0).a = pic.at(i, SIZE - 1).a = 0;
        pic.at(0, i).a = pic.at(SIZE - 1, i).a = 0;
    }
    return pic;
}

// Two legs in a stride: each from the hip through knee and ankle to a foot (heel, toe).
void legs(Figure& f, P hip, P frontKnee, P frontAnkle, P frontToe, P backKnee, P backAnkle, P backToe, double thigh,
          double ankle) {
    f.add(chain({hip + P{-0.015, 0}, frontKnee, frontAnkle}, thigh, ankle));
    f.add(limb(frontAnkle, frontToe, ankle * 0.9, ankle * 0.7));
    f.add(chain({hip + P{0.015, 0}, backKnee, backAnkle}, thigh, ankle));
    f.add(limb(backAnkle, backToe, ankle * 0.9, ankle * 0.7));
}

// The first walker's coat, legs and arms in mid-stride; the head is left to the caller.
void walkerBody(Figure& f) {
    f.add(limb({-0.005, 0.76}, {-0.012, 0.84}, 0.032, 0.03));                              // neck
    f.add(polygon({{-0.078, 0.78}, {0.058, 0.78}, {0.085, 0.38}, {-0.098, 0.38}}, 0.02));  // coat
    legs(f, {0, 0.44}, {-0.075, 0.245}, {-0.13, 0.045}, {-0.215, 0.02}, {0.06, 0.25}, {0.15, 0.075}, {0.105, 0.018},
         0.045, 0.03);
    f.add(chain({{-0.01, 0.74}, {-0.075, 0.6}, {-0.135, 0.49}}, 0.034, 0.026));  // arm swinging forward
    f.add(disc({-0.14, 0.475}, 0.03));
    f.add(chain({{0.01, 0.74}, {0.07, 0.61}, {0.125, 0.51}}, 0.034, 0.026));  // arm swinging back
    f.add(disc({0.13, 0.495}, 0.03));
}

// A man in a coat and a brimmed hat, in full stride.
Figure walker() {
    Figure f;
    walkerBody(f);
    f.add(disc({-0.015, 0.875}, 0.066));
    f.add(limb({-0.125, 0.925}, {0.085, 0.93}, 0.013, 0.013));                                // brim
    f.add(polygon({{-0.072, 0.93}, {0.048, 0.93}, {0.038, 0.985}, {-0.062, 0.985}}, 0.008));  // crown
    return f;
}

// A woman in a flared skirt with her hair in a bun and a handbag, feet close together.
Figure woman() {
    Figure f;
    f.add(disc({-0.015, 0.875}, 0.064));
    f.add(disc({0.058, 0.905}, 0.036));  // bun
    f.add(limb({-0.005, 0.76}, {-0.01, 0.83}, 0.028, 0.026));
    f.add(polygon({{-0.062, 0.775}, {0.05, 0.775}, {0.04, 0.56}, {-0.052, 0.56}}, 0.02));  // bodice
    f.add(polygon({{-0.06, 0.6}, {0.045, 0.6}, {0.125, 0.31}, {-0.125, 0.31}}, 0.012));    // skirt
    legs(f, {0, 0.34}, {-0.045, 0.19}, {-0.075, 0.04}, {-0.15, 0.016}, {0.035, 0.19}, {0.085, 0.065}, {0.05, 0.016},
         0.03, 0.022);
    f.add(chain({{0.005, 0.745}, {0.035, 0.62}, {0.07, 0.52}}, 0.03, 0.024));               // arm with the bag
    f.add(limb({0.07, 0.52}, {0.075, 0.47}, 0.012, 0.012));                                 // strap
    f.add(polygon({{0.035, 0.475}, {0.12, 0.475}, {0.125, 0.385}, {0.03, 0.385}}, 0.014));  // bag
    f.add(chain({{-0.01, 0.745}, {-0.06, 0.64}, {-0.115, 0.56}}, 0.03, 0.024));             // arm forward
    f.add(disc({-0.12, 0.55}, 0.026));
    return f;
}

// A man under an open umbrella, one hand up on its shaft, in a long stride.
Figure umbrella() {
    Figure f;
    // The canopy: a half disc with a scalloped rim, and its tip.
    Part dome = disc({-0.03, 0.8}, 0.19);
    Part above = [](P p) { return 0.8 - p.v; };
    f.add([=](P p) { return std::max(dome(p), above(p)); });
    for (int k = 0; k < 4; ++k) f.add(disc({-0.03 - 0.1425 + 0.095 * k, 0.8}, 0.0475));
    f.add(limb({-0.03, 0.98}, {-0.03, 0.995}, 0.01, 0.006));
    f.add(limb({-0.03, 0.8}, {-0.03, 0.5}, 0.011, 0.011));   // shaft
    f.add(limb({-0.03, 0.5}, {-0.01, 0.47}, 0.011, 0.011));  // handle
    f.add(disc({-0.01, 0.67}, 0.06));                        // head
    f.add(limb({-0.005, 0.57}, {-0.008, 0.63}, 0.03, 0.028));
    f.add(polygon({{-0.07, 0.585}, {0.055, 0.585}, {0.07, 0.3}, {-0.08, 0.3}}, 0.02));  // jacket
    legs(f, {0, 0.32}, {-0.09, 0.18}, {-0.15, 0.035}, {-0.225, 0.016}, {0.075, 0.18}, {0.165, 0.06}, {0.12, 0.016},
         0.045, 0.03);
    f.add(chain({{-0.01, 0.56}, {-0.075, 0.5}, {-0.04, 0.6}}, 0.032, 0.026));  // hand on the shaft
    f.add(chain({{0.01, 0.56}, {0.06, 0.44}, {0.105, 0.36}}, 0.032, 0.026));   // free arm back
    f.add(disc({0.11, 0.35}, 0.028));
    return f;
}

// The first walker's body under a large round head, with a hole where the scene's dot goes and
// a leaf on top.
Figure roundHead() {
    Figure f;
    walkerBody(f);
    // Picture coordinates (0.475, 0.25) from the top left, in figure units.
    const P centre{(0.475 * SIZE - CENTRE) / SCALE, (GROUND - 0.25 * SIZE) / SCALE};
    f.add(disc(centre, 0.18));
    f.holes.push_back(disc(centre, 0.125));
    f.add(limb(centre + P{0.0, 0.17}, centre + P{0.02, 0.21}, 0.012, 0.009));  // stalk
    f.add(limb(centre + P{0.03, 0.205}, centre + P{0.1, 0.2}, 0.022, 0.004));  // leaf
    return f;
}

// A man carrying a full paper bag in both arms, a loaf sticking out of it, a cap on his head.
Figure shopper() {
    Figure f;
    f.add(disc({-0.01, 0.875}, 0.066));
    f.add(polygon({{-0.065, 0.9}, {0.06, 0.9}, {0.05, 0.95}, {-0.045, 0.955}}, 0.015));  // cap
    f.add(limb({-0.07, 0.905}, {-0.12, 0.9}, 0.012, 0.01));                              // peak
    f.add(limb({0, 0.76}, {-0.005, 0.83}, 0.03, 0.028));
    f.add(polygon({{-0.065, 0.78}, {0.065, 0.78}, {0.075, 0.44}, {-0.07, 0.44}}, 0.02));  // jacket
    legs(f, {0, 0.46}, {-0.06, 0.25}, {-0.1, 0.045}, {-0.18, 0.018}, {0.05, 0.25}, {0.12, 0.07}, {0.075, 0.018}, 0.045,
         0.03);
    f.add(polygon({{-0.205, 0.74}, {-0.075, 0.74}, {-0.08, 0.51}, {-0.2, 0.51}}, 0.012));  // bag
    f.add(limb({-0.175, 0.73}, {-0.215, 0.9}, 0.022, 0.02));                               // loaf
    f.add(chain({{0, 0.74}, {-0.03, 0.62}, {-0.12, 0.58}}, 0.034, 0.026));                 // arms round the bag
    f.add(chain({{0.01, 0.73}, {-0.05, 0.66}, {-0.13, 0.68}}, 0.03, 0.024));
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    try {
        render(walker()).writePng(dir + "/silhouette1.png");
        render(woman()).writePng(dir + "/silhouette2.png");
        render(umbrella()).writePng(dir + "/silhouette3.png");
        render(roundHead()).writePng(dir + "/silhouette4.png");
        render(shopper()).writePng(dir + "/chocopaf.png");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gensilhouettes: %s\n", e.what());
        return 1;
    }
    return 0;
}
