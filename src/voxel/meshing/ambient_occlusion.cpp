/*
 * Turns the solid voxels around a face into four corner codes and a split diagonal. Init runs once
 * per chunk: it converts the offset tables into index steps for that chunk's padded size and picks
 * which sample sets count. Calculate then runs per face, gathering samples into one bit mask,
 * mapping three bits to each corner's code and comparing the codes for the diagonal. These stages
 * hand results on through member fields, so their order is fixed and an instance cannot be shared
 * between threads.
 */
#include "voxel/meshing/ambient_occlusion.h"

#include "voxel/meshing/chunk_voxels.h"

namespace holdvane {

namespace {

/// The outward step of each side.
constexpr int frontOffsets[6][3] = {{0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};

/// Eight steps in the face's plane, per axis group (y faces, z faces, x faces): four beside the face, then four
/// diagonal.
constexpr int neighboursOffsets[3][8][3] = {
    {{0, 0, 1}, {0, 0, -1}, {-1, 0, 0}, {1, 0, 0}, {-1, 0, 1}, {1, 0, 1}, {-1, 0, -1}, {1, 0, -1}},
    {{1, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, -1, 0}, {-1, 1, 0}},
    {{0, 1, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, -1}, {0, 1, 1}, {0, -1, -1}, {0, -1, 1}},
};

/// Per corner: its two side neighbours and its diagonal one.
constexpr int neighbourIndexes[4][3] = {{2, 1, 6}, {0, 2, 4}, {3, 0, 5}, {1, 3, 7}};

} // namespace

// Keeps a pointer to the chunk, which must outlive the Calculate calls. The steps are built from
// its strides, so other padded sizes need a new Init.
void AmbientOcclusion::Init(const ChunkVoxels& chunk, const ChunkMeshSettings& settings) {
    voxels = &chunk;
    const int strideX = chunk.PaddedY() * chunk.PaddedZ(), strideY = chunk.PaddedZ();
    const auto step = [&](int dx, int dy, int dz) { return dx * strideX + dy * strideY + dz; };
    for (int face = 0; face < 6; ++face) {
        const int* front = frontOffsets[face];
        const auto& offsets = neighboursOffsets[face / 2];
        for (int k = 0; k < 8; ++k) {
            // For the top face and k = 3 the inner step is strideY + strideX, and the outer step
            // below is strideX alone.
            sampleSteps[face][k] = step(front[0] + offsets[k][0], front[1] + offsets[k][1], front[2] + offsets[k][2]);
            sampleSteps[face][8 + k] = step(offsets[k][0], offsets[k][1], offsets[k][2]);
        }
    }
    shadeStrength = settings.occlusionStrength;
    switch (settings.occlusionType) {
    case OclussionType::Outer:
        calcInner = false;
        calcOuter = true;
        outerOffset = 0;
        break;
    case OclussionType::Both:
        calcInner = true;
        calcOuter = true;
        outerOffset = 8;
        break;
    default:
        calcInner = true;
        calcOuter = false;
        break;
    }
}

FaceShading AmbientOcclusion::Calculate(int faceX, int faceY, int faceZ, int faceSide) {
    x = faceX;
    y = faceY;
    z = faceZ;
    side = faceSide;
    SetupNeighbours();
    CalculateShades();
    return {vertexShades[0], vertexShades[1], vertexShades[2], vertexShades[3],
            static_cast<std::uint8_t>(EstablishRotation() ? 1 : 0)};
}

void AmbientOcclusion::SetupNeighbours() {
    neighboursStates = 0;
    // Every sample lies within one voxel of the face's own, so within the chunk's shell.
    const std::uint8_t* own = voxels->bricks.data() + voxels->Padded(x, y, z);
    const int* steps = sampleSteps[side];
    if (calcInner) {
        for (int k = 0; k < 8; ++k)
            neighboursStates |= (own[steps[k]] & 1) << k;
    }
    if (calcOuter) {
        for (int k = 0; k < 8; ++k)
            neighboursStates |= (own[steps[8 + k]] & 1) << (outerOffset + k);
    }
}

void AmbientOcclusion::CalculateShades() {
    const auto bit = [this](int index) { return (neighboursStates >> index & 1) != 0; };
    for (int corner = 0; corner < 4; ++corner) {
        const int p = neighbourIndexes[corner][0], q = neighbourIndexes[corner][1], r = neighbourIndexes[corner][2];
        std::uint8_t code = 1;
        bool decided = false;
        if (calcInner) {
            // Two solid sides decide the corner whatever its diagonal holds. For corner 0 (samples
            // 2, 1, 6) the mask 0b110 gives 6, while 0b1000000 gives 3.
            if (bit(p) && bit(q)) {
                code = 6;
                decided = true;
            } else if (bit(p) || bit(q) || bit(r)) {
                code = 3;
                decided = true;
            }
        }
        // Reached only where inner occlusion left the corner open; two empty samples out of three
        // give 13.
        if (!decided && calcOuter) {
            const int empty = !bit(outerOffset + p) + !bit(outerOffset + q) + !bit(outerOffset + r);
            constexpr std::uint8_t outerCodes[4] = {10, 12, 13, 15};
            code = outerCodes[empty];
        }
        vertexShades[corner] = code;
    }
}

bool AmbientOcclusion::EstablishRotation() const {
    const int s0 = vertexShades[0], s1 = vertexShades[1], s2 = vertexShades[2], s3 = vertexShades[3];
    // Codes 1, 3, 1, 1 give 2 < 4: the split runs along 0-2, so corner 1 shades only its own
    // triangle.
    if (s0 + s2 < s1 + s3)
        return true;
    // Four codes of 15 tie at 30 and still split along 0-2.
    return calcOuter && (s1 == 15 || s3 == 15);
}

} // namespace holdvane
