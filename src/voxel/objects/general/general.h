#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <vector>

namespace engine {
class Mesh;
class SceneObject;
class Texture2D;
class Transform;
} // namespace engine

namespace holdvane {

class Chunk;
class ColorPalette;
class Volume;
class VoxelManagerConfig;
class VolumeData;
struct VoxelState;

/// For whom the voxels destroyed by a shape are reported.
enum class VolumeDamageReport : std::int32_t { None = 0, Car = 1, Map = 2 };
/// The brick size of a destruction's debris.
enum class DebrisSize : std::int32_t { World = 0, Car = 1 };

using Int3 = std::array<int, 3>;

/// The voxel layer's shared operations: coordinates and turns, colours, the destruction shapes through which weapons,
/// hazards, cars and peers destroy voxels, and the copy and paste of voxel blocks through the modification zone.
/// Everything here runs on the main thread unless it says otherwise.
class General {
public:
    /// The position that the mappings answer when no volume or voxel fits; callers compare against it.
    static constexpr engine::Vector3 debugVector{24734.12f, -12083.2f, 42000.f};
    static bool IsDebugVector(const engine::Vector3& position) { return position == debugVector; }

    // Coordinates and indices.

    static int Flatten3DIndex(int x, int y, int z, int cols, int depth) { return z + depth * (y + x * cols); }
    static Int3 Deflatten3DIndex(int index, int cols, int depth);
    static bool IsOdd(int value) { return (value & 1) != 0; }
    /// The voxel coordinates of a world position in `volume` (rounded, halves to even; a result one voxel outside the
    /// grid is pulled onto its edge). Without a volume, the first volume of the scenes that holds it; `debugVector`,
    /// with a log line, when none does.
    static engine::Vector3 NormalizeWorldPositionToVolume(const engine::Vector3& position, const Volume* volume,
                                                          bool returnMiss = false);
    /// (x, 0, z) of a world position over the volume's ground plan, or `debugVector` with a warning when x or y
    /// falls outside the grid.
    static engine::Vector3 NormalizeWorldPositionToVolume2D(const Volume& volume, const engine::Vector3& position);
    /// The solid voxel of a surface hit on an unrotated volume with voxels of one unit: the voxel at the hit or the
    /// one across its nearest face, with the other as `neighbour` and the unit step between them as `offset`.
    static engine::Vector3 RaycastToVoxelParse(const Volume& volume, const engine::Vector3& hit,
                                               engine::Vector3& neighbour, engine::Vector3& offset);

    // Quarter turns. Stored states and level blueprints depend on exactly this rule.

    /// Whole quarter turns about x, y and z (0 to 3) of a rotation, by its Euler angles rounded to degrees.
    static Int3 TranslateRotation(const engine::Quaternion& rotation);
    static engine::Quaternion TranslateRotation(const Int3& turns);
    /// Turns an offset by quarter turns: about z first, then x, then y. With `returnWithInputSign` each output keeps
    /// the sign of the input on its axis.
    static void RotateStates(int x, int y, int z, int& outX, int& outY, int& outZ, int xRot, int yRot, int zRot,
                             bool returnWithInputSign);
    static Int3 RotateStates(const Int3& in, const Int3& rots, bool returnWithInputSign);
    /// An n x n block turned a quarter; `RotateMatrix` turns the other way.
    static std::vector<std::uint8_t> Rotate2DArray(std::span<const std::uint8_t> array, int n);
    static std::vector<engine::Color32> RotateMatrix(std::span<const engine::Color32> matrix, int n);
    /// A new texture of the same size with `RotateMatrix` of its pixels, its width taken as n.
    static std::shared_ptr<engine::Texture2D> RotateTexture(const engine::Texture2D& texture);

    // Colours.

    /// How different two colours look (CIE94 in L*a*b*).
    static float CompareTwoColors(const engine::Color& a, const engine::Color& b);
    /// The palette index of the nearest colour; the first of equally near ones. Without a palette the default one;
    /// an empty palette gives 0.
    static int TranslateColorToIndex(const engine::Color& color, const ColorPalette* palette = nullptr);

    /// A 32-bit hash of bytes (FNV-1a, then mixed), the same on every machine.
    static std::int32_t ComputeHash(std::span<const std::uint8_t> data);

    // Closest-voxel queries. Voxel coordinates are the volume's; a start outside the volume is clamped into it.

    /// Finds the solid voxel nearest to a world position on the volume's worker and calls `callback` with it on the
    /// main thread (at once in the single-routine mode), also when nothing solid was found: then with the clamped
    /// start.
    static void ScheduleApproximationAndCallAction(Volume& volume, const engine::Vector3& worldPosition,
                                                   std::function<void(engine::Vector3)> callback);
    /// On the calling thread: the clamped position itself when its voxel is solid, else the nearest solid voxel
    /// within `sphericSearchLimit` expanded cells, else the nearest one on the volume's side facing the position,
    /// else the clamped position.
    static engine::Vector3 FindClosestEnabledBrick(const Volume& volume, const engine::Vector3& position,
                                                   int sphericSearchLimit);
    static engine::Vector3 FindClosestEnabledBrickFromWorldPosition(const Volume& volume,
                                                                    const engine::Vector3& worldPosition,
                                                                    int sphericSearchLimit);
    /// The outermost solid voxel near `position` on the side through which a ray along `direction` enters.
    static engine::Vector3 VolumePointToBoundsApproximation(const Volume& volume, const engine::Vector3& position,
                                                            const engine::Vector3& direction);
    /// Content bounds minimum + `point` (0 to 1 per axis) times their size.
    static engine::Vector3 GetBoundsRelativePoint(const Volume& volume, const engine::Vector3& point);
    /// Walks the cells from start - direction * backOut to start + direction * range; true at the first solid one.
    static bool VolumeRaycast(const Volume& volume, const engine::Vector3& start, const engine::Vector3& direction,
                              float range, float backOut, engine::Vector3& finish);

    // Scene helpers.

    /// Every active object of the hierarchy, this one's included, gets the layer.
    static void ChangeLayerWithChildren(engine::Transform& transform, int layer);
    static void ChangeLayerWithChildren(engine::Transform& transform, std::string_view layerName);
    /// Every direct child of that name gets the layer whose bit the mask holds.
    static void SetLayerOnChildren(engine::Transform& parent, std::string_view name, std::uint32_t layerMask);
    /// Waits for the end of the frame `count` times.
    static engine::Routine WaitForFrames(int count);
    /// `Volume::Rebuild(delay)` on every volume of the object and its active children.
    static void RebuildMeshesInChildren(engine::SceneObject& object, int delay);
    /// Brick bytes that are not 0 in every chunk whose content box is not empty, also those of empty voxels.
    static int CountBricks(const Volume& volume);
    /// The volumes picked in an editor; the game has no editor selection, so the list is always new and empty.
    static std::vector<engine::Ref<Volume>> GetVolumesFromSelection() { return {}; }
    /// Textures keep their pixels on the CPU as loaded, so there is nothing to change.
    static void MakeTextureReadable(engine::Texture2D& /*texture*/) {}

    // Arrays.

    /// A copy of the array with the object appended; the new length is logged.
    template <class T>
    static std::vector<T> AddToArray(std::span<const T> array, const T& object) {
        std::vector<T> grown(array.begin(), array.end());
        grown.push_back(object);
        LogGrownArray(grown.size());
        return grown;
    }
    /// A copy without the element at `index`, in order; empty when the array holds fewer than two elements. Throws
    /// `std::out_of_range` for an index outside a longer array.
    template <class T>
    static std::vector<T> RemoveFromArray(std::span<const T> array, int index) {
        if (array.size() < 2)
            return {};
        if (index < 0 || static_cast<std::size_t>(index) >= array.size())
            throw std::out_of_range("No element at that index");
        std::vector<T> shrunk(array.begin(), array.begin() + index);
        shrunk.insert(shrunk.end(), array.begin() + index + 1, array.end());
        return shrunk;
    }
    static void LogGrownArray(std::size_t length);
    /// The twelve edges of the box between two corners, this frame.
    static void DrawZone(const Int3& start, const Int3& end, engine::Color color);
    static void DrawZone(const engine::Vector3& start, const engine::Vector3& end, engine::Color color);
    static void DrawLine(const engine::Vector3& start, const engine::Vector3& end, engine::Color color);

    // Destruction shapes. Each refuses a hit centred on an indestructible voxel, fills one collapse operation with a
    // lazy walk of the voxels to destroy and queues it on the volume's voxel worker: nothing is destroyed during the
    // call. Centres are in the volume's voxel coordinates; `id` is the damage dealer (-1: nobody, or a peer).

    /// A ball of radius `size`; on a map volume of radius max(1, size / 2) and without its part below the centre,
    /// whatever `collapseBelowCenter` says. `broadcast` tells the other peers of an online match, for the main map
    /// and pooled props.
    static void CollapseSphere(int id, Volume& volume, const engine::Vector3& center, int size,
                               bool collapseBelowCenter, bool useSmallBrick, VolumeDamageReport damageReport,
                               bool broadcast, const engine::Vector3& forceDir = {});
    /// The `damage` solid voxels nearest to the centre, through the six neighbours.
    static void CollapseFixedDamage(int id, Volume& volume, const engine::Vector3& center, int damage,
                                    bool useSmallBrick, VolumeDamageReport damageReport, bool broadcast);
    /// An axis-aligned box of those half sizes. Small debris when the voxel edge is not 1; debris stays on without a
    /// player camera.
    static void CollapseBox(int id, Volume& volume, const engine::Vector3& center, int xSize, int ySize, int zSize,
                            bool useSmallBrick, VolumeDamageReport damageReport);
    /// The same box, without debris when no player can see it.
    static void CollapseBox(int id, Volume& volume, const engine::Vector3& center, int xSize, int ySize, int zSize,
                            VolumeDamageReport damageReport);
    static void CollapseRotatedBox(int id, Volume& volume, const engine::Vector3& center, const engine::Vector3& size,
                                   const engine::Quaternion& rotation, bool useSmallBrick,
                                   VolumeDamageReport damageReport);
    /// Every voxel, top layer first. Always true.
    static bool CollapseEntireVolume(int id, Volume& volume, const engine::Vector3& velocity,
                                     VolumeDamageReport damageReport);
    // Entry points that destroy nothing.
    static void CollapseCircle2D(Volume&, const engine::Vector3&, int, float, float, bool, float, int, int, float) {}
    static void CollapseZone(Volume&, int, int, int, int, int, int, float, int) {}
    static void PopBrick(Volume&, int, int, int, float, float, float, int) {}

    // Copy and paste of voxel blocks. Each raises the collector's busy flag while it runs.

    /// The box at `start` of size `limits` (negative limits walk backwards) into a new state: brick bytes with
    /// `states`, colour bytes with `colors`, and the additional layers when the chunks there share one configuration.
    static std::shared_ptr<VoxelState> CopyZone(Volume& volume, bool states, bool colors, Int3 start, Int3 limits,
                                                Int3 rotations);
    /// The modification zone's box on `volume`.
    static std::shared_ptr<VoxelState> CopyZone(Volume& volume, bool states = true, bool colors = true);
    /// The modification zone's box on its working volume; null without one.
    static std::shared_ptr<VoxelState> CopyZone();
    /// Writes `state` into `volume` over the box at `pos` of size `range`, turned by the difference of `rot` and
    /// the state's own turns, repeated like a tile (or stretched with `stretchOut`) and mirrored per axis, in the
    /// modification zone's paste mode.
    static void PasteZone(Volume& volume, VoxelState* state, Int3 pos, Int3 rot, Int3 range, bool stretchOut,
                          bool flipX, bool flipY, bool flipZ);
    /// At the modification zone.
    static void PasteZone(Volume& volume, VoxelState* state, bool stretchOut, bool flipX, bool flipY, bool flipZ);
    /// On the modification zone's working volume.
    static void PasteZone(VoxelState* state, bool stretchOut, bool flipX, bool flipY, bool flipZ);
    /// The zone's box into the zone's clipboard state, shown as its preview.
    static void CopyModZone();
    /// The zone's clipboard state pasted at the zone.
    static void PasteModZone(bool stretchOut, bool flipX, bool flipY, bool flipZ);
    /// The existing chunks that the box touches, in chunk-grid order (z fastest).
    static std::vector<engine::Ref<Chunk>> AllChunksInZone(const Volume& volume, Int3 start, Int3 limits);
    /// The same over the modification zone, of that volume or of the zone's own.
    static std::vector<engine::Ref<Chunk>> AllChunksInZone(const Volume& volume);
    static std::vector<engine::Ref<Chunk>> AllChunksInZone();
    /// Shrinks the modification zone to the voxels of the box whose brick byte is not 0; nothing changes when there
    /// are none.
    static void RemoveAirFromZone(const Volume& volume, Int3 start, Int3 limits);
    /// The same over the modification zone, of that volume or of the zone's own.
    static void RemoveAirFromZone(const Volume& volume);
    static void RemoveAirFromZone();
    /// Gives `config` to the chunks in the modification zone that have no voxel manager configuration.
    static void ValidateConfigsInZone(const std::shared_ptr<VoxelManagerConfig>& config);

    // Bulk edits of the modification zone, for the authoring tools. The queued ones run on the volume's worker and
    // take the zone's box as it is when they are queued.

    /// Queues the fill of the zone's enclosed empty voxels.
    static void FillVolumeInsides(Volume& volume);
    /// On the zone's working volume (the model capturer's, else the collector's ray-cast volume).
    static void SetZone(int value);
    /// Queues writing that brick value into every zone voxel.
    static void SetZone(Volume& volume, int value);
    static void SetZoneColor(std::uint8_t value);
    /// At once: every zone voxel gets that colour byte.
    static void SetZoneColor(Volume& volume, std::uint8_t value);
    /// At once: a height field of fractal noise over the zone's ground plan, solid below the height.
    static void BuildWithPerlin2D(Volume& volume, int seed, int octNum, float frq, float amp);
    /// Steps from `start` along `direction` until a solid voxel (true) or the zone's edge (false); a solid voxel at
    /// the very first step adds its colour to `colors`. A zero direction fails with a message.
    static bool CheckDirectionForVoxel(const VolumeData& volume, const engine::Vector3& start,
                                       const engine::Vector3& direction, std::vector<engine::Color>& colors,
                                       const Int3& zoneStart, const Int3& zoneSize);
    /// The eighteen unit steps of the fill and the scans; (0, 0, 0) for any other index.
    static engine::Vector3 GetLookAroundDirections(int index);
    /// The component-wise mean; (0, 0, 0, 0) for none.
    static engine::Color AverageColor(std::span<const engine::Color> colors);
    /// The volume that the one-argument zone edits work on; null when there is none.
    static Volume* ZoneWorkingVolume();

    // State conversions, for the authoring tools.

    /// The state drawn into a mesh, through a temporary volume of one chunk: at the modification zone's size, turn,
    /// stretch and flips with `modZoneSize`, else at its own size. Null for no state.
    static std::shared_ptr<engine::Mesh> BakeMeshFromCachedState(const VoxelState* state, bool modZoneSize);
    /// A new volume of the state's size with its voxels.
    static Volume& InstantiateState(const VoxelState& state);
    /// A state of `outputX` x 1 x `outputZ` voxels coloured by sampling `colorAt` over 0..1; with `transparentAlpha`
    /// cells whose alpha is 0 or less stay empty.
    static std::shared_ptr<VoxelState>
    GetStateFromTexture(const std::function<engine::Color(float u, float v)>& colorAt, int outputX, int outputZ,
                        bool transparentAlpha);
    /// The same at the modification zone's width and length.
    static std::shared_ptr<VoxelState>
    GetStateFromTexture(const std::function<engine::Color(float u, float v)>& colorAt, bool transparentAlpha);
    /// The picture made a state at the zone's size, and loaded into the zone.
    static void GetCopyFromTexture(const std::function<engine::Color(float u, float v)>& colorAt,
                                   bool transparentAlpha);
    /// The picture of the volume seen from one side (0 above, 1 below, 2 +x, 3 -x, 4 +z, 5 -z), cropped to its solid
    /// voxels; 0 x 0 for another side.
    static std::shared_ptr<engine::Texture2D> VolumeToTexture(const Volume& volume, int side);
    /// Every voxel gets that brick and colour byte, without remeshing.
    static void SetVolume(Volume& volume, std::uint8_t value, std::uint8_t color);
};

} // namespace holdvane
