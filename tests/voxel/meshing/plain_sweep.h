/*
 * Turns a chunk's voxels into merged quads, one side of the chunk at a time, and hands them to a
 * MeshBuilder. Mesh finds the bounds of the solid voxels, then walks each shown side slice by
 * slice: GetVoxelFace fills the mask and Cover empties it again, growing rectangles of equal
 * faces. The bounds, the mask, the chosen side check and the occlusion pointer are members shared
 * by these steps, so Mesh has to set them before the helpers run. The order of sides, slices and
 * cells fixes the order of the quads.
 */
#pragma once

// The greedy mesher written the slow, obvious way: one visibility test per voxel through a face callback, a mask of
// face records per slice, and occlusion computed when a face is first compared. The fast mesher must give exactly
// what this gives.

#include "voxel/meshing/ambient_occlusion.h"
#include "voxel/meshing/chunk_voxels.h"
#include "voxel/meshing/mesh_builder.h"

#include <vector>

namespace holdvane::testing {

class PlainSweep {
public:
    // The voxels are borrowed from the builder and must stay alive during the call. A chunk
    // without solid voxels returns before any builder call that adds to the mesh, and ao may be
    // null.
    void Mesh(MeshBuilder& builder, AmbientOcclusion* ao) {
        voxels = &builder.Voxels();
        const ChunkMeshSettings& settings = builder.Settings();
        FindBounds();
        if (empty)
            return;
        // Null here stands for no occlusion, whether it was switched off or not supplied, so the
        // later code tests just this pointer.
        this->ao = settings.useOcclusion ? ao : nullptr;
        if (this->ao != nullptr)
            this->ao->Init(*voxels, settings);

        // One row per side. The side number goes to both the occlusion and EmitQuad, so it has to
        // match the axis and the check beside it.
        struct Sweep {
            Axis* axis;
            int side;
            bool flag;
            bool (PlainSweep::*check)(int, int, int) const;
        };
        AxisX ax;
        AxisY ay;
        AxisZ az;
        // Back sides face towards lower coordinates, front sides towards higher ones.
        const Sweep back[3] = {{&ax, 4, settings.showWest, &PlainSweep::ShowLeft},
                               {&ay, 1, settings.showBottom, &PlainSweep::ShowBot},
                               {&az, 2, settings.showSouth, &PlainSweep::ShowFront}};
        const Sweep front[3] = {{&ax, 5, settings.showEast, &PlainSweep::ShowRight},
                                {&ay, 0, settings.showTop, &PlainSweep::ShowTop},
                                {&az, 3, settings.showNorth, &PlainSweep::ShowBack}};
        for (int pass = 0; pass < 2; ++pass) {
            const bool backFace = pass == 0;
            for (const Sweep& sweep : backFace ? back : front) {
                // Called ahead of the flag test, so a hidden side starts a new dimension too.
                builder.NewDimensionCalculation();
                Axis& axis = *sweep.axis;
                axis.Reset();
                if (!sweep.flag)
                    continue;
                sideCheck = sweep.check;
                // Ranges are half open: the upper bound is one past the last solid voxel.
                const int ranges[3][2] = {{minX, maxX}, {minY, maxY}, {minZ, maxZ}};
                const int* dr = ranges[axis.D()];
                const int* ur = ranges[axis.U()];
                const int* vr = ranges[axis.V()];
                int dStart = dr[0];
                // Leaves out the underside of the world's lowest layer. With dStart = 1 the sweep
                // begins at p = 0, whose back face belongs to voxel 1, so voxel 0 is not looked
                // at.
                if (sweep.side == 1 && !settings.showBottomOfFirstLayer && settings.gridYIndex == 0 && minY == 0)
                    dStart = 1;
                const int dEnd = dr[1];
                const int uLength = ur[1] - ur[0];
                mask.assign(static_cast<std::size_t>(uLength) * (vr[1] - vr[0]), Face{});
                // Starts one step early, because a slice is the plane between voxels p and p + 1.
                // For solid voxels 2 to 4, p runs from 1 to 4: back faces come from voxel p + 1,
                // front faces from voxel p, and both lie on plane p + 1.
                axis.SetD(dStart - 1);
                while (axis.GetD() < dEnd) {
                    const int p = axis.GetD();
                    int n = 0;
                    for (int v = vr[0]; v < vr[1]; ++v) {
                        for (int u = ur[0]; u < ur[1]; ++u, ++n) {
                            axis.SetU(u);
                            axis.SetV(v);
                            Face face;
                            // The last plane has no voxel ahead within the bounds, and the first
                            // may have p = -1 behind it. The two conditions leave those cells
                            // without a face.
                            if (backFace && p < dEnd - 1) {
                                axis.SetD(p + 1);
                                face = GetVoxelFace(axis.x[0], axis.x[1], axis.x[2]);
                                axis.SetD(p);
                            } else if (!backFace && p >= 0) {
                                face = GetVoxelFace(axis.x[0], axis.x[1], axis.x[2]);
                            }
                            // Written even when there is no face, so nothing from the slice before
                            // remains.
                            mask[n] = face;
                        }
                    }
                    // Moves the loop on and also puts the axis on the plane where Cover places its
                    // quads. Cover changes just the other two coordinates, so the loop can go on
                    // from here.
                    axis.SetD(p + 1);
                    Cover(builder, axis, ur, vr, uLength, backFace, sweep.side, settings);
                }
            }
        }
    }

private:
    // A mask cell. A def of 0 means no face, and so stays at its default until a comparison needs
    // the shading. The position is held in bytes, so coordinates must fit 0 to 255.
    struct Face {
        std::uint8_t brick = 0, color = 0, material = 0;
        FaceShading so;
        std::uint8_t x = 0, y = 0, z = 0;
        std::uint8_t def = 0;
    };

    // A position addressed by role: D is the sweep direction, U and V span the slice. The
    // subclasses keep the cyclic order x, y, z, so U cross V points along +D on all three axes.
    struct Axis {
        virtual ~Axis() = default;
        virtual int D() const = 0;
        virtual int U() const = 0;
        virtual int V() const = 0;
        int GetD() const { return x[D()]; }
        void SetD(int value) { x[D()] = value; }
        void SetU(int value) { x[U()] = value; }
        void SetV(int value) { x[V()] = value; }
        void Reset() { x[0] = x[1] = x[2] = 0; }
        int x[3] = {};
    };
    struct AxisX : Axis {
        int D() const override { return 0; }
        int U() const override { return 1; }
        int V() const override { return 2; }
    };
    struct AxisY : Axis {
        int D() const override { return 1; }
        int U() const override { return 2; }
        int V() const override { return 0; }
    };
    struct AxisZ : Axis {
        int D() const override { return 2; }
        int U() const override { return 0; }
        int V() const override { return 1; }
    };

    void FindBounds() {
        // The minimums start above any expected coordinate and the maximums at 0. A lone voxel at
        // x = 5 gives 5 and 6. With nothing solid the ranges stay reversed, which is why Mesh
        // stops on empty.
        minX = minY = minZ = 1 << 20;
        maxX = maxY = maxZ = 0;
        empty = true;
        for (int x = 0; x < voxels->sizeX; ++x)
            for (int y = 0; y < voxels->sizeY; ++y)
                for (int z = 0; z < voxels->sizeZ; ++z)
                    if (voxels->Solid(x, y, z)) {
                        empty = false;
                        minX = std::min(minX, x), maxX = std::max(maxX, x + 1);
                        minY = std::min(minY, y), maxY = std::max(maxY, y + 1);
                        minZ = std::min(minZ, z), maxZ = std::max(maxZ, z + 1);
                    }
    }

    // Bit 0 of a brick marks it solid. An empty neighbour shows the face and an opaque one hides
    // it. A transparent neighbour shows it just for an opaque voxel, so two transparent voxels
    // draw nothing between them. At the chunk's edge the neighbour may be at -1 or at the size,
    // which Padded must accept.
    bool Visible(int x, int y, int z, int nx, int ny, int nz) const {
        const int n = voxels->Padded(nx, ny, nz);
        if ((voxels->bricks[n] & 1) == 0)
            return true;
        if (voxels->transparent[n] == 0)
            return false;
        return voxels->transparent[voxels->Padded(x, y, z)] == 0;
    }
    bool ShowRight(int x, int y, int z) const { return Visible(x, y, z, x + 1, y, z); }
    bool ShowLeft(int x, int y, int z) const { return Visible(x, y, z, x - 1, y, z); }
    bool ShowTop(int x, int y, int z) const { return Visible(x, y, z, x, y + 1, z); }
    bool ShowBot(int x, int y, int z) const { return Visible(x, y, z, x, y - 1, z); }
    bool ShowBack(int x, int y, int z) const { return Visible(x, y, z, x, y, z + 1); }
    bool ShowFront(int x, int y, int z) const { return Visible(x, y, z, x, y, z - 1); }

    // Relies on sideCheck having been set for the current side.
    Face GetVoxelFace(int x, int y, int z) const {
        const int padded = voxels->Padded(x, y, z);
        if ((voxels->bricks[padded] & 1) == 0 || !(this->*sideCheck)(x, y, z))
            return {};
        Face face;
        face.brick = voxels->bricks[padded];
        face.color = voxels->colors[padded];
        face.material = voxels->Material(padded);
        face.x = static_cast<std::uint8_t>(x);
        face.y = static_cast<std::uint8_t>(y);
        face.z = static_cast<std::uint8_t>(z);
        face.def = 1;
        return face;
    }

    /// True when `candidate` cannot merge with `seed`; computes the candidate's shading on first need.
    bool DefaultOrNonEqual(Face& candidate, const Face& seed, int side) const {
        if (candidate.def == 0 || candidate.color != seed.color || candidate.brick != seed.brick ||
            candidate.material != seed.material)
            return true;
        if (ao == nullptr)
            return false;
        // Stored in the mask through the reference, so a face that fails against one seed need not
        // be shaded again for the next.
        if (candidate.so.IsDefault())
            candidate.so = ao->Calculate(candidate.x, candidate.y, candidate.z, side);
        return !candidate.so.Equals(seed.so);
    }

    // Here n is the mask index of cell (i, j) and has to move in step with i. Take rows 4 wide
    // with cells 0 to 2 alike in two rows: w grows to 3, cells 4 to 6 match so h becomes 2, one
    // quad covers all six, and the scan goes on at cell 3.
    void Cover(MeshBuilder& builder, Axis& axis, const int* ur, const int* vr, int length, bool backFace, int side,
               const ChunkMeshSettings& settings) {
        int n = 0;
        for (int j = vr[0]; j < vr[1]; ++j) {
            for (int i = ur[0]; i < ur[1];) {
                if (mask[n].def == 0) {
                    ++n;
                    ++i;
                    continue;
                }
                // A copy, since the mask cell is cleared below while the quad still needs its
                // data.
                Face seed = mask[n];
                if (ao != nullptr)
                    seed.so = ao->Calculate(seed.x, seed.y, seed.z, side);
                int w = 1;
                while (i + w < ur[1] && !DefaultOrNonEqual(mask[n + w], seed, side))
                    ++w;
                int h = 1;
                // The inner break leaves just the row loop. This flag ends the growth in height as
                // well, with h still counting the full rows that matched.
                bool done = false;
                for (; j + h < vr[1]; ++h) {
                    for (int k = 0; k < w; ++k) {
                        if (DefaultOrNonEqual(mask[n + k + h * length], seed, side)) {
                            done = true;
                            break;
                        }
                    }
                    if (done)
                        break;
                }
                // The third coordinate is already the slice's plane, set by Mesh.
                axis.SetU(i);
                axis.SetV(j);
                engine::Vector3 position(axis.x[0], axis.x[1], axis.x[2]), du(0), dv(0);
                du[axis.U()] = static_cast<float>(w);
                dv[axis.V()] = static_cast<float>(h);
                const QuadFace quad{seed.brick, seed.color, seed.material, seed.x, seed.y, seed.z};
                builder.EmitQuad(position, du, dv, quad, w, h, backFace, side, ao != nullptr ? &seed.so : nullptr);
                // Top faces are also recorded for decoration, scaled to world units. For this side
                // V is x and U is z, so the x edge goes in before the z edge.
                if (side == 0 && settings.decorated)
                    builder.decorationSurfaces.push_back({seed.brick, seed.color, position * settings.voxelSize,
                                                          dv * settings.voxelSize, du * settings.voxelSize});
                // Covered cells are cleared so that later rows do not emit them again.
                for (int l = 0; l < h; ++l)
                    for (int k = 0; k < w; ++k)
                        mask[n + k + l * length] = Face{};
                i += w;
                n += w;
            }
        }
    }

    const ChunkVoxels* voxels = nullptr;
    AmbientOcclusion* ao = nullptr;
    bool (PlainSweep::*sideCheck)(int, int, int) const = nullptr;
    std::vector<Face> mask;
    int minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
    bool empty = true;
};

} // namespace holdvane::testing
