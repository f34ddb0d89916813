#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "voxel/storage/volume_config.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Transform;
}

namespace holdvane {

class Chunk;
class PerlinNoise;
class Volume;
class VolumeCache;

/// What a moved chunk is filled with: nothing (the world repeats with the volume's period), 2D noise terrain at its
/// new place, or the matching chunk of a map.
enum class OnMoveAction : std::int32_t { None = 0, Perlin = 1, Map = 2 };

/// One entry of a map assembled from several cached volumes. Only data: no fill reads it yet.
struct ComplexVolume {
    engine::Ref<VolumeCache> volume;
    bool random = false;
    bool flipX = false, flipY = false, flipZ = false;
    std::int32_t definedX = 0, definedY = 0, definedZ = 0;

    static void Describe(engine::TypeBuilder<ComplexVolume>& type);
};

/// The world that the map mode copies from: one cached volume, repeated.
struct MovingMap {
    enum class MapType : std::int32_t { Simple = 0, Complex = 1 };
    MapType mapType = MapType::Simple;
    engine::Ref<VolumeCache> volumeForSimple;
    bool flipX = false, flipY = false, flipZ = false;
    std::vector<ComplexVolume> volumesForComplex;
    std::int32_t volumesX = 0, volumesY = 0, volumesZ = 0;

    static void Describe(engine::TypeBuilder<MovingMap>& type);
};

/// Turns a fixed voxel volume into a window over an endlessly repeating world that follows a focus. The volume's
/// chunks form a ring on each axis: when the focus strays more than the axis's max distance from the window's centre,
/// whole layers of chunks are lifted from the trailing side and set down one volume length further on the leading
/// side, and the fill action gives each its content. No voxel data is copied; only chunk places and the shift
/// counters change. One moving volume is current at a time. Main thread.
class MovingVolume : public engine::Component {
public:
    MovingVolume();
    ~MovingVolume() override;

    /// The volume to move; none takes the volume on the same object.
    engine::Ref<Volume> attachedVolume;
    /// What the window follows.
    engine::Ref<engine::Transform> focusTrans;
    bool isActive = true;
    bool xMovementEnabled = true, yMovementEnabled = false, zMovementEnabled = true;
    /// Local units the focus may stray from the centre before chunks move.
    std::int32_t xMaxDistance = 4, yMaxDistance = 4, zMaxDistance = 4;

    bool IsActive() const { return isActive; }
    void SetIsActive(bool active) { isActive = active; }

    /// The latest moving volume created.
    static engine::Ref<MovingVolume> Instance() { return instance; }

    /// The window's world offset along each axis, which level conditions read: the focus's position rounded down to
    /// a whole number of volume lengths (an exact negative multiple one more length down), 0 along an axis that does
    /// not move. Refreshed by the current moving volume every frame; 0 while there is none.
    static inline std::int32_t XWorldMod = 0;
    static inline std::int32_t YWorldMod = 0;
    static inline std::int32_t ZWorldMod = 0;
    /// The offset that a focus at `position` gives along one axis of `size` voxels.
    static std::int32_t WorldModOf(float position, std::int32_t size);

    /// Net layers moved per axis, towards +axis positive.
    static inline std::int32_t xModifier = 0, yModifier = 0, zModifier = 0;
    /// The moved volume's chunks per axis and their edge lengths, as its grid cuts it.
    static inline std::int32_t chunksX = 0, chunksY = 0, chunksZ = 0;
    static inline std::int32_t chunkSizeX = 0, chunkSizeY = 0, chunkSizeZ = 0;
    static inline OnMoveAction onMoveAction = OnMoveAction::None;
    static inline std::shared_ptr<MovingMap> movingMap;

    /// The shift counters reduced into 0 .. chunk count - 1.
    std::int32_t XModifierNormalized() const;
    std::int32_t YModifierNormalized() const;
    std::int32_t ZModifierNormalized() const;
    /// The window's centre in the volume's local units.
    engine::Vector3 CurrentCenter() const;

    /// Chooses the fill action from `onMoveAction`; the map mode also makes an empty map when there is none.
    void UpdateOnMoveAction();
    /// Takes the map volume's settings for the map mode; a map that is no whole number of chunks, or whose chunks
    /// differ from the volume's, is logged and stops the moving volume.
    void UpdateMapValues(const VolumeConfig& mapConfig);
    /// Moves `diff` layers along the axis: forward for a positive count, back for a negative one.
    void MoveChunksX(int diff);
    void MoveChunksY(int diff);
    void MoveChunksZ(int diff);
    void UpdateChunkPositions();

    static void Describe(engine::TypeBuilder<MovingVolume>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    void InitValues();
    void MoveActionNone() {}
    void MoveActionPerlin();
    void MoveActionMap();
    /// Moves one layer of chunks along `axis` (0 x, 1 y, 2 z) by `shift` local units.
    void MoveLayer(int axis, int layer, float shift);
    void RefreshWorldMods() const;

    static inline engine::Ref<MovingVolume> instance;

    VolumeConfig config;
    engine::Ref<Volume> volume;
    engine::Vector3 volumeCenter{0};
    std::int32_t chunksCountX = 1, chunksCountY = 1, chunksCountZ = 1;
    std::int32_t xSize = 0, ySize = 0, zSize = 0;
    std::unique_ptr<PerlinNoise> perlin;
    std::function<void()> MoveAction;
    engine::Ref<Chunk> currentChunk;
    std::int32_t mapSizeX = 0, mapSizeY = 0, mapSizeZ = 0;
    std::int32_t mapChunkSizeX = 0, mapChunkSizeY = 0, mapChunkSizeZ = 0;
    std::int32_t mapChunksX = 0, mapChunksY = 0, mapChunksZ = 0;
    /// The map chunk of the last fill, kept along an axis that does not move.
    std::int32_t targetX = 0, targetY = 0, targetZ = 0;
};

} // namespace holdvane
