/*
 * Checks building, inverting and taking apart transforms, and the camera matrices. Vectors are
 * multiplied on the right, so in a product the rightmost matrix acts first. The camera cases look
 * along positive z, with depth running from -1 at the near plane to 1 at the far plane.
 */
#include "engine/math/matrix.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

void ExpectNear(const Matrix4& a, const Matrix4& b) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(a[column][row], b[column][row], 1e-4f) << "at column " << column << ", row " << row;
}

TEST(Matrix, InverseUndoesComposition) {
    const Matrix4 matrix = ComposeMatrix({1, -2, 3}, FromEuler(10, 20, 30), {2, 0.5f, 3});
    ExpectNear(Inverse(matrix) * matrix, Matrix4(1));
    // Scale must act first, then rotation, then translation; another order would skew the rotation
    // or turn the offset.
    ExpectNear(matrix,
               TranslationMatrix({1, -2, 3}) * RotationMatrix(FromEuler(10, 20, 30)) * ScaleMatrix({2, 0.5f, 3}));
}

TEST(Matrix, InverseOfSingularMatrixIsIdentity) {
    // A zero scale flattens one axis, so there is nothing to invert; the identity comes back
    // instead of infinities.
    EXPECT_EQ(Inverse(ScaleMatrix({1, 0, 1})), Matrix4(1));
    EXPECT_EQ(Inverse(Matrix4(0)), Matrix4(1));
}

TEST(Matrix, DecomposeGivesBackWhatWasComposed) {
    struct Case {
        Vector3 position, euler, scale;
    };
    // The last case mirrors x. Its sign has to come back in the scale, since a rotation cannot
    // hold a mirror.
    for (const Case& c : {Case{{1, 2, 3}, {0, 90, 0}, {1, 1, 1}}, Case{{-4, 0, 9}, {30, 45, 60}, {2, 3, 4}},
                          Case{{0, 0, 0}, {10, 0, 0}, {-2, 1, 1}}}) {
        const Decomposed parts = Decompose(ComposeMatrix(c.position, FromEuler(c.euler), c.scale));
        EXPECT_TRUE(Approximately(parts.position, c.position));
        EXPECT_TRUE(Approximately(parts.scale, c.scale)) << parts.scale.x << " " << parts.scale.y;
        EXPECT_LT(Angle(parts.rotation, FromEuler(c.euler)), 0.01f);
    }
}

TEST(Matrix, DecomposeWithZeroScaleKeepsTheOtherParts) {
    // The x axis has collapsed to zero length, so its direction must be worked out from the other
    // two for the rotation to survive.
    const Decomposed parts = Decompose(ComposeMatrix({1, 2, 3}, FromEuler(0, 90, 0), {0, 1, 1}));
    EXPECT_TRUE(Approximately(parts.position, {1, 2, 3}));
    EXPECT_TRUE(Approximately(parts.scale, {0, 1, 1}));
    EXPECT_LT(Angle(parts.rotation, FromEuler(0, 90, 0)), 0.01f);
}

TEST(Matrix, PerspectiveLooksAlongPositiveZ) {
    const Matrix4 projection = PerspectiveMatrix(90, 2, 1, 100);
    EXPECT_NEAR(ProjectPoint(projection, {0, 0, 1}).z, -1, 1e-5f);
    EXPECT_NEAR(ProjectPoint(projection, {0, 0, 100}).z, 1, 1e-4f);
    // A 90 degree field of view: the top edge at the height of the distance, the right edge at twice that.
    EXPECT_TRUE(Approximately(ProjectPoint(projection, {20, 10, 10}), {1, 1, ProjectPoint(projection, {0, 0, 10}).z}));
}

TEST(Matrix, OrthographicKeepsSizes) {
    // The first argument is half the height, 5, and the aspect of 2 makes half the width 10. The
    // point {10, -5, 0} is therefore the lower right corner on the near plane.
    const Matrix4 projection = OrthographicMatrix(5, 2, 0, 10);
    EXPECT_TRUE(Approximately(ProjectPoint(projection, {10, -5, 0}), {1, -1, -1}));
    EXPECT_TRUE(Approximately(ProjectPoint(projection, {0, 0, 10}), {0, 0, 1}));
}

TEST(Matrix, ViewMatrixPutsTheTargetAhead) {
    const Matrix4 view = ViewMatrix({5, 0, 0}, {5, 0, 10});
    EXPECT_TRUE(Approximately(MultiplyPoint(view, {5, 0, 10}), {0, 0, 10}));
    // The viewer faces along x. A point 10 ahead and 1 up comes out as z = 10 and y = 1 in view
    // space.
    EXPECT_TRUE(Approximately(MultiplyPoint(ViewMatrix({0, 0, 0}, {10, 0, 0}), {10, 1, 0}), {0, 1, 10}));
}

} // namespace
} // namespace engine
