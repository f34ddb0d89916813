/*
 * Checks an axis-aligned box that is kept as a centre and half sizes: growing it, touching and
 * containing, nearest points, ray hits and transforming by a matrix. The cases use small boxes
 * whose results can be worked out by hand. Values on a face sit next to values just past it,
 * because the queries treat the boundary as part of the box.
 */
#include "engine/math/bounds.h"
#include "engine/math/matrix.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Bounds, EncapsulateGrowsToTakeInPointsAndBoxes) {
    // The second argument is the full size, so this box spans -1 to 1 on each axis. The point then
    // moves only the two sides it lies beyond, the upper x and the lower z.
    Bounds bounds({0, 0, 0}, {2, 2, 2});
    bounds.Encapsulate(Vector3(3, 0, -2));
    EXPECT_EQ(bounds.Min(), Vector3(-1, -1, -2));
    EXPECT_EQ(bounds.Max(), Vector3(3, 1, 1));
    bounds.Encapsulate(Bounds({0, 10, 0}, {1, 1, 1}));
    EXPECT_EQ(bounds.Max().y, 10.5f);
    // Shrinking past nothing stops at zero extents instead of turning the box inside out.
    bounds.Expand(-100);
    EXPECT_EQ(bounds.extents, Vector3(0));
    EXPECT_EQ(Bounds({0, 0, 0}, {-2, 4, 0}).Size(), Vector3(2, 4, 0));
}

TEST(Bounds, FacesCountAsInside) {
    const Bounds box = Bounds::FromMinMax({0, 0, 0}, {1, 1, 1});
    EXPECT_TRUE(box.Contains({1, 1, 1}));
    EXPECT_FALSE(box.Contains({1.001f, 0.5f, 0.5f}));
    EXPECT_TRUE(box.Intersects(Bounds::FromMinMax({1, 0, 0}, {2, 1, 1})));
    EXPECT_FALSE(box.Intersects(Bounds::FromMinMax({1.01f, 0, 0}, {2, 1, 1})));
    EXPECT_FALSE(box.Intersects(Bounds::FromMinMax({0.5f, 2, 0.5f}, {0.6f, 3, 0.6f})));
}

TEST(Bounds, ClosestPointAndDistance) {
    const Bounds box = Bounds::FromMinMax({0, 0, 0}, {1, 1, 1});
    EXPECT_EQ(box.ClosestPoint({0.5f, 0.2f, 0.3f}), Vector3(0.5f, 0.2f, 0.3f));
    EXPECT_EQ(box.ClosestPoint({4, -1, 0.5f}), Vector3(1, 0, 0.5f));
    // The point is 3 past the box in x and 1 below it in y, so 9 + 1 = 10; z lies inside and adds
    // nothing.
    EXPECT_FLOAT_EQ(box.SquaredDistance({4, -1, 0.5f}), 10);
}

TEST(Bounds, RayTest) {
    const Bounds box = Bounds::FromMinMax({0, 0, 0}, {2, 2, 2});
    struct Case {
        Vector3 origin, direction;
        std::optional<float> distance;
    };
    // Distances are in world units even if the direction isn't of unit length: {1, 0, 1} covers
    // one unit in x and z, which is sqrt(2) along the ray.
    const Case cases[] = {
        {{-3, 1, 1}, {1, 0, 0}, 3},               // straight at a face
        {{1, 1, 1}, {0, -1, 0}, 0},               // from inside
        {{-3, 1, 1}, {-1, 0, 0}, {}},             // pointing away
        {{-3, 5, 1}, {1, 0, 0}, {}},              // passing above
        {{-1, 1, -1}, {1, 0, 1}, std::sqrt(2.f)}, // through an edge's neighbourhood
        {{1, 3, 1}, {0, 0, 1}, {}},               // parallel to a face, outside
        {{2, 1, -5}, {0, 0, 1}, 5},               // grazing the x face
    };
    for (const Case& c : cases) {
        const auto hit = box.IntersectRay(Ray(c.origin, c.direction));
        ASSERT_EQ(hit.has_value(), c.distance.has_value()) << c.origin.x << "," << c.origin.y << "," << c.origin.z;
        if (hit) {
            EXPECT_NEAR(*hit, *c.distance, 1e-5f);
        }
    }
}

TEST(Bounds, TransformedHoldsTheTurnedBox) {
    const Bounds box({1, 0, 0}, {2, 4, 6});
    // Scaling makes the extents {2, 4, 6}, and the quarter turn about y swaps x and z. The centre
    // goes from {2, 0, 0} to {0, 0, -2} before the move adds 10 to y.
    const Bounds turned = box.Transformed(ComposeMatrix({0, 10, 0}, FromEuler(0, 90, 0), Vector3(2)));
    EXPECT_TRUE(Approximately(turned.center, {0, 10, -2}));
    EXPECT_TRUE(Approximately(turned.extents, {6, 4, 2}));
}

} // namespace
} // namespace engine
