/*
 * Checks the matrix and quaternion types against results worked out by hand. The tests fix one set
 * of conventions that the others build on: rows are stored one after another, vectors are columns
 * on the right, and the rightmost factor of a product acts first. The projection and view tests
 * rely on a camera that looks down the negative z axis. Quaternions are then held to the same
 * order and turning direction by comparing them with rotation matrices. Whole-number results are
 * compared exactly, those that go through trigonometry or roots within a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "util/geometry/all.h"

using namespace util::geometry;

namespace {

// The tolerance is absolute and applies to each stored element; both matrices are printed because
// a single element says little about what went wrong.
void expectNear(const mat4f& actual, const mat4f& expected, float tolerance = 1e-6f) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i << " of\n"
                                                           << actual.toString() << "\nexpected\n"
                                                           << expected.toString();
}

// The elements count up in storage order, so a wrong index or a swapped row and column shows in
// the value itself.
const mat4f a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
const mat4f b(2, 0, 0, 1, 0, 1, 1, 0, 1, 0, 3, 0, 0, 2, 0, 1);

}  // namespace

TEST(Mat4, ProductIsRowTimesColumn) {
    // The first element is row (1, 2, 3, 4) of a times column (2, 0, 1, 0) of b: 2 + 0 + 3 + 0 =
    // 5.
    const mat4f ab(5, 10, 11, 5, 17, 22, 27, 13, 29, 34, 43, 21, 41, 46, 59, 29);
    EXPECT_EQ(a * b, ab);
    EXPECT_NE(b * a, ab);
    EXPECT_EQ(a * mat4f::identity, a);
    EXPECT_EQ(mat4f::identity * a, a);
    EXPECT_EQ(a * mat4f::zero, mat4f::zero);

    // The result may go back into either operand, so a product must not overwrite elements it
    // still has to read. The compound form multiplies on the right, giving a * b.
    mat4f left = a;
    left = left * b;
    EXPECT_EQ(left, ab);
    mat4f right = b;
    right = a * right;
    EXPECT_EQ(right, ab);
    mat4f compound = a;
    compound *= b;
    EXPECT_EQ(compound, ab);
}

TEST(Mat4, StorageIsRowMajorWithTranslationInLastColumn) {
    const mat4f t = translation(vec3f(4, 5, 6));
    // Element (row, column) sits at row * 4 + column, so the last column is found at 3, 7 and 11.
    EXPECT_EQ(t.m[3], 4);
    EXPECT_EQ(t.m[7], 5);
    EXPECT_EQ(t.m[11], 6);
    EXPECT_EQ(t(3, 3), 1);
    EXPECT_EQ(t.data(), &t.m[0]);
    EXPECT_EQ(a.transposed().m[1], 5);
    EXPECT_EQ(a.transposed().transposed(), a);
    // Without padding or extra members, data() can be read as 16 consecutive floats.
    EXPECT_EQ(sizeof(mat4f), 16 * sizeof(float));
}

TEST(Mat4, ChainAppliesRightmostFirst) {
    const vec3f p(1, 0, 0);
    const mat4f scale = scaling(vec3f(2, 3, 4));
    const mat4f move = translation(vec3f(10, 20, 30));
    // The point (1, 0, 0) moves to (11, 20, 30) and is then scaled to (22, 60, 120). In the other
    // order it becomes (2, 0, 0) first, so the offset stays unscaled.
    EXPECT_EQ((scale * move).transformPoint(p), vec3f(22, 60, 120));  // move, then scale
    EXPECT_EQ((move * scale).transformPoint(p), vec3f(12, 20, 30));   // scale, then move
    EXPECT_EQ(move * vec4f(1, 1, 1, 0), vec4f(1, 1, 1, 0));           // directions do not move
}

TEST(Mat4, RotationsTurnTheNamedAxes) {
    const float quarter = std::acos(-1.0f) / 2;
    struct Case {
        mat4f rotation;
        vec3f from, to;
    } cases[] = {
        {rotationZ(quarter), vec3f::unitX, vec3f::unitY},
        {mat4f::rotationX(quarter), vec3f::unitY, vec3f::unitZ},
        {mat4f::rotationY(quarter), vec3f::unitZ, vec3f::unitX},
    };
    // Each quarter turn takes one axis to the next in the cycle x, y, z, x. The cosine of a
    // rounded quarter turn is not exactly 0, hence the tolerance.
    for (const Case& c : cases) {
        const vec3f turned = c.rotation.transformPoint(c.from);
        EXPECT_NEAR(turned.x, c.to.x, 1e-6f) << c.from.toString();
        EXPECT_NEAR(turned.y, c.to.y, 1e-6f) << c.from.toString();
        EXPECT_NEAR(turned.z, c.to.z, 1e-6f) << c.from.toString();
    }
    const mat4f z = rotationZ(0.3f);
    // The signs fix the direction: a positive angle turns x towards y.
    EXPECT_FLOAT_EQ(z(0, 1), -std::sin(0.3f));
    EXPECT_FLOAT_EQ(z(1, 0), std::sin(0.3f));
}

TEST(Mat4, Perspective) {
    // The angle is in degrees. With near 1 and far 3, the third row holds (3 + 1) / (1 - 3) = -2
    // and 2 * 3 * 1 / (1 - 3) = -3.
    expectNear(perspective(90, 1, 1, 3), mat4f(1, 0, 0, 0,    //
                                               0, 1, 0, 0,    //
                                               0, 0, -2, -3,  //
                                               0, 0, -1, 0));
    // The near plane maps to depth -1 and the far plane to +1 after the divide.
    const mat4f p = perspective(50, 2, 0.1f, 200);
    // The scale comes from half the opening angle, 25 of the 50 degrees; the aspect ratio of 2
    // then divides the x scale alone.
    const float f = 1 / std::tan(25 * std::acos(-1.0f) / 180);
    EXPECT_NEAR(p(0, 0), f / 2, 1e-5f);
    EXPECT_NEAR(p(1, 1), f, 1e-5f);
    for (float depth : {0.1f, 200.0f}) {
        const vec4f clip = p * vec4f(0, 0, -depth, 1);
        EXPECT_NEAR(clip.z / clip.w, depth < 1 ? -1 : 1, 1e-4f) << depth;
    }
}

TEST(Mat4, LookAt) {
    // The first row is up crossed with the viewing direction, (0, 1, 0) x (0, 0, -1) = (-1, 0, 0),
    // so world x changes sign in view space.
    expectNear(lookAt(vec3f(0, 0, 5), vec3f::zero, vec3f::unitY), mat4f(-1, 0, 0, 0,  //
                                                                        0, 1, 0, 0,   //
                                                                        0, 0, 1, -5,  //
                                                                        0, 0, 0, 1));
    // The eye lands at the origin and the target on the negative z axis.
    const vec3f eye(3, -2, 7), target(-1, 4, 0.5f);
    const mat4f view = lookAt(eye, target, vec3f::unitY);
    const vec3f eyeInView = view.transformPoint(eye);
    EXPECT_NEAR(eyeInView.length(), 0, 1e-5f);
    const vec3f targetInView = view.transformPoint(target);
    EXPECT_NEAR(targetInView.x, 0, 1e-5f);
    EXPECT_NEAR(targetInView.y, 0, 1e-5f);
    EXPECT_NEAR(targetInView.z, -(target - eye).length(), 1e-5f);
}

TEST(Mat4, LookAtKeepsSlantedUpUnnormalised) {
    // up at 45 degrees to the viewing direction: side and up rows shrink to sin 45.
    const mat4f view = lookAt(vec3f::zero, vec3f(0, 0, -1), vec3f(0, 1, -1));
    // The up vector has length sqrt 2, so crossing it as given with the unit direction would yield
    // length 1. The expected 0.7071 holds only if up is brought to unit length first and the cross
    // product is left as it is. The third row depends on the viewing direction alone and keeps
    // length 1.
    const float rowLength0 = vec3f(view(0, 0), view(0, 1), view(0, 2)).length();
    const float rowLength1 = vec3f(view(1, 0), view(1, 1), view(1, 2)).length();
    const float rowLength2 = vec3f(view(2, 0), view(2, 1), view(2, 2)).length();
    EXPECT_NEAR(rowLength0, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(rowLength1, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(rowLength2, 1, 1e-6f);
}

TEST(Mat4, TextForm) {
    EXPECT_EQ(mat4f::identity.toString(), "((1, 0, 0, 0)\n (0, 1, 0, 0)\n (0, 0, 1, 0)\n (0, 0, 0, 1))");
    EXPECT_EQ(mat4d::translation(vec3d(0.5, -2, 1e6)).toString(),
              "((1, 0, 0, 0.5)\n (0, 1, 0, -2)\n (0, 0, 1, 1e+06)\n (0, 0, 0, 1))");
}

TEST(Mat3, ProductVectorAndConstants) {
    const mat3f m(1, 2, 3, 4, 5, 6, 7, 8, 10);
    EXPECT_EQ(m * mat3f::identity, m);
    EXPECT_EQ(m * mat3f::zero, mat3f::zero);
    EXPECT_EQ(m * vec3f(1, 0, -1), vec3f(-2, -2, -3));
    // The product with the transpose holds the dot products of the rows, such as 1 + 4 + 9 = 14,
    // and is therefore symmetric.
    EXPECT_EQ(m * m.transposed(), mat3f(14, 32, 53, 32, 77, 128, 53, 128, 213));
    const vec3f turned = mat3f::rotationZ(std::acos(-1.0f) / 2) * vec3f::unitX;
    EXPECT_NEAR(turned.y, 1, 1e-6f);
    EXPECT_EQ(mat3f::identity.toString(), "((1, 0, 0)\n (0, 1, 0)\n (0, 0, 1))");
}

TEST(Quat, RotationsMatchMatrices) {
    // The axis has length 2 on purpose: the result must depend on its direction only.
    const quatf q = quatf::fromAxisAngle(vec3f(0, 0, 2), 0.7f);
    const mat4f expected = rotationZ(0.7f);
    expectNear(q.toMat4(), expected);
    const vec3f v(0.3f, -2, 5);
    const vec3f byQuat = q.rotate(v), byMatrix = expected.transformPoint(v);
    EXPECT_NEAR((byQuat - byMatrix).length(), 0, 1e-5f);

    // (a * b) rotates by b first.
    const quatf about = quatf::fromAxisAngle(vec3f::unitX, 1.1f);
    expectNear((q * about).toMat4(), expected * mat4f::rotationX(1.1f));
    EXPECT_EQ(quatf::identity * q, q);
    EXPECT_EQ(quatf(), quatf::identity);

    // The scalar part comes first, so this is the identity scaled by two.
    quatf scaled(2, 0, 0, 0);
    scaled.normalize();
    EXPECT_EQ(scaled, quatf::identity);
}
