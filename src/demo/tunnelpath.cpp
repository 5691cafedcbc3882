// InterestingTunnelPath: the path is steered by three damped second-order random processes
// (yaw, roll and pitch rates, each a rate integrated from a noisy, self-correcting change) and a
// radius pulled back towards 3; sampling is the Catmull-Rom spline through the slices.
#include "demo/tunnelpath.h"

#include <algorithm>
#include <cmath>

#include "util/random.h"

namespace demo {

using util::geometry::vec3f;

InterestingTunnelPath::TunnelSlice::TunnelSlice(vec3f position, vec3f up, vec3f direction, float radius, float length,
                                                const InterestingTunnelPath* path)
    : position(position),
      up(util::geometry::normalized(up)),
      direction(util::geometry::normalized(direction)),
      radius(radius),
      length(length),
      path(path) {}

InterestingTunnelPath::InterestingTunnelPath(int count, float step, vec3f start, vec3f up, vec3f direction)
    : step_(step), count_(count) {
    vec3f p = start;
    vec3f u = util::geometry::normalized(up);
    vec3f d = util::geometry::normalized(direction);
    vec3f s = cross(d, u);
    float r = 3;
    float a = 0, b = 0, c = 0, dd = 0, e = 0, f = 0, h = 0;
    for (int i = 0; i < count; ++i) {
        slices_.add(TunnelSlice(p, u, d, r, step, this));

        a = 0.4f * a + 0.1f * util::bellRandom() - 0.3f * b;
        b = 0.5f * b + a;
        c = 0.4f * c + 0.4f * util::bellRandom() - 0.3f * dd;
        dd = 0.5f * dd + c;
        e = 0.4f * e + 0.35f * util::bellRandom() - 0.3f * f;
        f = 0.5f * f + e;
        h = 0.4f * h + 0.4f * util::bellRandom() + 0.3f * (3 - r);
        r = r + h;

        // Each turn moves its second vector with the first one already turned; the
        // normalisations keep unit lengths while the frame drifts slightly off orthogonal.
        const float roll = 0.9f * dd;
        s = s * std::cos(roll) - u * std::sin(roll);
        u = s * std::sin(roll) + u * std::cos(roll);
        s.normalize();
        u.normalize();

        const float pitch = 0.9f * f;
        d = d * std::cos(pitch) + u * std::sin(pitch);
        u = u * std::cos(pitch) - d * std::sin(pitch);
        d.normalize();
        u.normalize();

        const float yaw = 0.9f * b;
        s = s * std::cos(yaw) - d * std::sin(yaw);
        d = s * std::sin(yaw) + d * std::cos(yaw);
        s.normalize();
        d.normalize();
        u.normalize();

        p = p + d * step;
        totalLength_ += step;
    }
}

void InterestingTunnelPath::locate(float t, int& index, float& fraction) const {
    if (t < 0) {
        index = 0;
        fraction = 0;
    } else if (!(t < static_cast<float>(count_ - 1))) {
        // Also catches a parameter that is not a number.
        index = count_ - 2;
        fraction = 1;
    } else {
        index = static_cast<int>(t);
        fraction = t - static_cast<float>(index);
    }
}

template <class Field>
auto InterestingTunnelPath::sample(float t, Field field) const {
    int i;
    float f;
    locate(t, i, f);
    auto at = [&](int k) { return field(slices_[std::clamp(k, 0, count_ - 1)]); };
    const auto v0 = at(i - 1), v1 = at(i), v2 = at(i + 1), v3 = at(i + 2);
    const auto m1 = (v2 - v0) * 0.5f;
    const auto m2 = (v3 - v1) * 0.5f;
    return v1 + m1 * f + (3.0f * (v2 - v1) - 2.0f * m1 - m2) * (f * f) + (2.0f * (v1 - v2) + m1 + m2) * (f * f * f);
}

vec3f InterestingTunnelPath::positionAt(float t) const {
    return sample(t, [](const TunnelSlice& s) { return s.position; });
}

vec3f InterestingTunnelPath::directionAt(float t) const {
    return sample(t, [](const TunnelSlice& s) { return s.direction; });
}

vec3f InterestingTunnelPath::upAt(float t) const {
    return sample(t, [](const TunnelSlice& s) { return s.up; });
}

vec3f InterestingTunnelPath::sideAt(float t) const { return cross(directionAt(t), upAt(t)); }

float InterestingTunnelPath::radiusAt(float t) const {
    return sample(t, [](const TunnelSlice& s) { return s.radius; });
}

}  // namespace demo
