#include "voxel/meshing/ambient_occlusion.h"
#include "voxel/meshing/chunk_voxels.h"

#include <gtest/gtest.h>

namespace holdvane {
namespace {

struct Shaded {
    ChunkVoxels voxels;
    ChunkMeshSettings settings;

    Shaded() { voxels.Resize(4, 4, 4); }

    FaceShading Top(int x, int y, int z, OclussionType type) {
        settings.occlusionType = type;
        AmbientOcclusion ao;
        ao.Init(voxels, settings);
        return ao.Calculate(x, y, z, 0);
    }
};

void ExpectCodes(const FaceShading& s, std::array<int, 4> codes, int rotation) {
    EXPECT_EQ((std::array<int, 4>{s.a, s.b, s.c, s.d}), codes);
    EXPECT_EQ(s.rotation, rotation);
    EXPECT_FALSE(s.IsDefault());
}

TEST(AmbientOcclusion, ShadesCornersByWhatStandsInFrontOfTheFace) {
    {
        Shaded floor;
        floor.voxels.Set(1, 0, 1, 1, 0);
        ExpectCodes(floor.Top(1, 0, 1, OclussionType::Inner), {1, 1, 1, 1}, 0);
    }
    {
        // A wall along the face's low-x side touches corners 0 and 1 on one side each.
        Shaded crease;
        crease.voxels.Set(1, 0, 1, 1, 0);
        crease.voxels.Set(0, 1, 1, 1, 0);
        ExpectCodes(crease.Top(1, 0, 1, OclussionType::Inner), {3, 3, 1, 1}, 0);
    }
    {
        // Walls on the low-x and low-z sides meet at corner 0: an inner corner.
        Shaded corner;
        corner.voxels.Set(1, 0, 1, 1, 0);
        corner.voxels.Set(0, 1, 1, 1, 0);
        corner.voxels.Set(1, 1, 0, 1, 0);
        const FaceShading s = corner.Top(1, 0, 1, OclussionType::Inner);
        EXPECT_EQ(s.a, 6);
    }
    {
        // Only the diagonal voxel in front of corner 2 (high x, high z).
        Shaded diagonal;
        diagonal.voxels.Set(1, 0, 1, 1, 0);
        diagonal.voxels.Set(2, 1, 2, 1, 0);
        ExpectCodes(diagonal.Top(1, 0, 1, OclussionType::Inner), {1, 1, 3, 1}, 0);
        // A shaded corner 1 tips the diagonal: 1 + 1 < 3 + 1.
        Shaded other;
        other.voxels.Set(1, 0, 1, 1, 0);
        other.voxels.Set(0, 1, 2, 1, 0);
        ExpectCodes(other.Top(1, 0, 1, OclussionType::Inner), {1, 3, 1, 1}, 1);
    }
}

TEST(AmbientOcclusion, MarksTheOuterEdgesOfALoneVoxel) {
    Shaded both;
    both.voxels.Set(1, 1, 1, 1, 0);
    ExpectCodes(both.Top(1, 1, 1, OclussionType::Both), {15, 15, 15, 15}, 1);
    ExpectCodes(both.Top(1, 1, 1, OclussionType::Outer), {15, 15, 15, 15}, 1);

    // With neighbours on both sides of corner 0 in its own layer, that corner lies on no edge.
    Shaded flat;
    flat.voxels.Set(1, 1, 1, 1, 0);
    flat.voxels.Set(0, 1, 1, 1, 0);
    flat.voxels.Set(1, 1, 0, 1, 0);
    flat.voxels.Set(0, 1, 0, 1, 0);
    EXPECT_EQ(flat.Top(1, 1, 1, OclussionType::Outer).a, 10);
    flat.voxels.Set(0, 1, 0, 0, 0);
    EXPECT_EQ(flat.Top(1, 1, 1, OclussionType::Outer).a, 12);
}

TEST(AmbientOcclusion, ReadsTheShellAndCountsWhatLiesBeyondAsEmpty) {
    Shaded border;
    border.voxels.Set(3, 0, 3, 1, 0);
    ExpectCodes(border.Top(3, 0, 3, OclussionType::Inner), {1, 1, 1, 1}, 0);
    border.voxels.Set(4, 1, 3, 1, 0); // in the right neighbour, in front of the face's high-x side
    ExpectCodes(border.Top(3, 0, 3, OclussionType::Inner), {1, 1, 3, 3}, 0);
}

TEST(FaceShading, ComparesCodesAndDiagonalOnly) {
    const FaceShading a(1, 3, 1, 1, 1);
    FaceShading b = a;
    b.def = 0;
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a.Equals(FaceShading(1, 3, 1, 1, 0)));
    EXPECT_TRUE(FaceShading().IsDefault());
}

} // namespace
} // namespace holdvane
