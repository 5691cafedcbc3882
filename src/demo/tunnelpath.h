// A long random but smooth flight path for the tunnel: a chain of cross-sections ("slices"),
// each with a position, a frame and a radius, made once by a random walk of turning rates and
// radius, then sampled at any fractional slice index with Catmull-Rom interpolation.
#pragma once

#include "util/geometry/vec3.h"
#include "util/vector.h"

namespace demo {

class InterestingTunnelPath {
public:
    class TunnelSlice {
    public:
        // Stores up and direction normalised.
        TunnelSlice(util::geometry::vec3f position, util::geometry::vec3f up, util::geometry::vec3f direction,
                    float radius, float length, const InterestingTunnelPath* path);

        util::geometry::vec3f position;
        util::geometry::vec3f up;
        util::geometry::vec3f direction;
        float radius;
        float length;  // distance to the next slice
        const InterestingTunnelPath* path;
    };

    // Generates `count` slices `step` apart from the start state; draws from util::random.
    // `count` must be at least 2.
    InterestingTunnelPath(int count, float step, util::geometry::vec3f start, util::geometry::vec3f up,
                          util::geometry::vec3f direction);
    virtual ~InterestingTunnelPath() = default;
    InterestingTunnelPath(const InterestingTunnelPath&) = delete;
    InterestingTunnelPath& operator=(const InterestingTunnelPath&) = delete;

    // t in slice units (slice i at t = i), clamped to [0, count - 1]. Interpolated vectors are
    // not renormalised.
    virtual util::geometry::vec3f positionAt(float t) const;
    virtual util::geometry::vec3f directionAt(float t) const;
    virtual util::geometry::vec3f upAt(float t) const;
    // directionAt(t) x upAt(t).
    virtual util::geometry::vec3f sideAt(float t) const;
    virtual float radiusAt(float t) const;
    virtual int sliceCount() const { return count_; }

    const util::Vector<TunnelSlice>& slices() const { return slices_; }
    float totalLength() const { return totalLength_; }
    float step() const { return step_; }

private:
    // Slice index and fraction of parameter t.
    void locate(float t, int& index, float& fraction) const;
    template <class Field>
    auto sample(float t, Field field) const;

    util::Vector<TunnelSlice> slices_;
    float totalLength_ = 0;
    float step_;
    int count_;
};

}  // namespace demo
