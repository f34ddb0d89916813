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

void AmbientOcclusion::Init(const ChunkVoxels& chunk, const ChunkMeshSettings& settings) {
    voxels = &chunk;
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
    const int* front = frontOffsets[side];
    const auto& offsets = neighboursOffsets[side / 2];
    if (calcInner) {
        for (int k = 0; k < 8; ++k) {
            if (voxels->Solid(x + front[0] + offsets[k][0], y + front[1] + offsets[k][1], z + front[2] + offsets[k][2]))
                neighboursStates |= 1 << k;
        }
    }
    if (calcOuter) {
        for (int k = 0; k < 8; ++k) {
            if (voxels->Solid(x + offsets[k][0], y + offsets[k][1], z + offsets[k][2]))
                neighboursStates |= 1 << (outerOffset + k);
        }
    }
}

void AmbientOcclusion::CalculateShades() {
    const auto bit = [this](int index) { return (neighboursStates >> index & 1) != 0; };
    for (int corner = 0; corner < 4; ++corner) {
        const int p = neighbourIndexes[corner][0], q = neighbourIndexes[corner][1], r = neighbourIndexes[corner][2];
        std::uint8_t code = 1;
        bool decided = false;
        if (calcInner) {
            if (bit(p) && bit(q)) {
                code = 6;
                decided = true;
            } else if (bit(p) || bit(q) || bit(r)) {
                code = 3;
                decided = true;
            }
        }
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
    if (s0 + s2 < s1 + s3)
        return true;
    return calcOuter && (s1 == 15 || s3 == 15);
}

} // namespace holdvane
