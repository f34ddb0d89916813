/*
 * Keeps a fixed set of chunks around a focus object by moving the layer left behind to the
 * opposite end, as in a ring. The chunks keep their slots in the volume and only their transforms
 * shift; the modifiers count the steps taken, and wrapped to the chunk count they name the slot
 * where the window begins. Each frame UpdateChunkPositions compares the focus with the window's
 * centre and has MoveLayer shift chunks, calling MoveAction to refill each one. InitValues must
 * run first, as it supplies the volume, sizes and counts. The shared instance also publishes the
 * world offsets of the focus.
 */
#include "voxel/moving_volume.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "voxel/procedural/perlin_noise.h"
#include "voxel/scheduling/volume_cache.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/grid_structure.h"
#include "voxel/storage/volume.h"

#include <cmath>

namespace holdvane {

namespace {

/// The remainder made non-negative.
std::int32_t Wrap(std::int32_t value, std::int32_t count) {
    // A count of zero, as before InitValues, would otherwise divide by zero.
    if (count <= 0)
        return 0;
    // The remainder takes the sign of the value, so -1 % 4 is -1 and becomes 3 below.
    const std::int32_t rest = value % count;
    return rest < 0 ? rest + count : rest;
}

// Rounds up, so a partly filled chunk counts: 100 voxels in chunks of 16 need 7.
std::int32_t ChunksAlong(std::int32_t size, std::int32_t chunk) {
    return chunk > 0 ? (size + chunk - 1) / chunk : 1;
}

/// float to int as the moving window needs it: towards zero, and 0 for what no integer holds.
std::int32_t Truncate(float value) {
    // Converting a float outside the integer range is undefined in C++, and the bound is the
    // largest float below 2^31. Infinities and NaN end here too.
    if (!std::isfinite(value) || std::fabs(value) >= 2147483520.f)
        return 0;
    return static_cast<std::int32_t>(value);
}

} // namespace

MovingVolume::MovingVolume() = default;
MovingVolume::~MovingVolume() = default;

// The multiple of size belonging to a position: with size 64, 70 gives 64. Negative positions are
// lowered by one size first, because integer division rounds towards zero; -1 becomes -65 and
// gives -64, not 0.
std::int32_t MovingVolume::WorldModOf(float position, std::int32_t size) {
    if (size <= 0)
        return 0;
    std::int32_t t = Truncate(position);
    if (t < 0)
        t -= size;
    return size * (t / size);
}

// The component created last becomes the shared instance.
void MovingVolume::OnCreate() {
    instance = *this;
}

void MovingVolume::OnDestroy() {
    // A component that has since been replaced must not clear its successor or the successor's
    // offsets.
    if (instance == this) {
        instance = {};
        XWorldMod = YWorldMod = ZWorldMod = 0;
    }
}

void MovingVolume::OnStart() {
    InitValues();
}

// isActive stops only the moving of chunks; the world offsets keep following the focus.
void MovingVolume::OnFrame() {
    if (isActive)
        UpdateChunkPositions();
    RefreshWorldMods();
}

// Reads the volume's layout and puts the ring back at its beginning. The move action is chosen
// before the volume is looked up, so it is set even when none is found; in that case the component
// turns itself off.
void MovingVolume::InitValues() {
    UpdateOnMoveAction();
    // An explicitly attached volume takes precedence over one on the same object.
    volume = attachedVolume ? attachedVolume : GetComponent<Volume>();
    if (!volume) {
        engine::LogError("MovingVolume on {} has no volume to move", Object().Name());
        isActive = false;
        return;
    }
    config = volume->Config();
    xSize = config.xSize;
    ySize = config.ySize;
    zSize = config.zSize;
    const GridStructure& grid = volume->Grid();
    chunksX = grid.Rows();
    chunksY = grid.Cols();
    chunksZ = grid.Depth();
    chunkSizeX = grid.SectorWidth();
    chunkSizeY = grid.SectorHeight();
    chunkSizeZ = grid.SectorLenght();
    xModifier = yModifier = zModifier = 0;
    // The middle voxel, halved as whole numbers.
    const int midX = xSize / 2, midY = ySize / 2, midZ = zSize / 2;
    volumeCenter = engine::Vector3(static_cast<float>(midX), static_cast<float>(midY), static_cast<float>(midZ));
    // These counts come from the configuration and are the ones the ring arithmetic wraps by.
    chunksCountX = ChunksAlong(xSize, config.chunkSizeX);
    chunksCountY = ChunksAlong(ySize, config.chunkSizeY);
    chunksCountZ = ChunksAlong(zSize, config.chunkSizeZ);
    perlin = std::make_unique<PerlinNoise>(8231);
    perlin->ResetColorList();
    // The keys rise from blue at 0 through yellow, green and grey to white at 1, and are all added
    // before the gradient is built from them.
    perlin->AddColorKey({0, 0, 1, 1}, 0);
    perlin->AddColorKey({1, 235 / 255.f, 4 / 255.f, 1}, 0.35f);
    perlin->AddColorKey({0, 1, 0, 1}, 0.5f);
    perlin->AddColorKey({0.5f, 0.5f, 0.5f, 1}, 0.8f);
    perlin->AddColorKey({1, 1, 1, 1}, 1);
    perlin->AddColorsToGradient();
    perlin->TranslateColors(32);
    RefreshWorldMods();
}

// Binds the handler that MoveLayer calls for each moved chunk. A later change of onMoveAction
// takes effect only when this runs again. The handlers capture this, so they must not outlive the
// component.
void MovingVolume::UpdateOnMoveAction() {
    switch (onMoveAction) {
    case OnMoveAction::None: MoveAction = [this] { MoveActionNone(); }; break;
    case OnMoveAction::Perlin: MoveAction = [this] { MoveActionPerlin(); }; break;
    case OnMoveAction::Map:
        MoveAction = [this] { MoveActionMap(); };
        // Only fills a gap, so a map assigned earlier is kept.
        if (!movingMap)
            movingMap = std::make_shared<MovingMap>();
        break;
    }
}

// The slot of the window's lowest layer. With 4 chunks, a modifier of 5 gives slot 1 and -1 gives
// slot 3.
std::int32_t MovingVolume::XModifierNormalized() const {
    return Wrap(xModifier, chunksCountX);
}

std::int32_t MovingVolume::YModifierNormalized() const {
    return Wrap(yModifier, chunksCountY);
}

std::int32_t MovingVolume::ZModifierNormalized() const {
    return Wrap(zModifier, chunksCountZ);
}

// Uses the unwrapped modifiers, since the window can travel any distance: size 64, chunks of 16
// and a modifier of 3 give 32 + 48 = 80.
engine::Vector3 MovingVolume::CurrentCenter() const {
    return volumeCenter + engine::Vector3(static_cast<float>(config.chunkSizeX * xModifier),
                                          static_cast<float>(config.chunkSizeY * yModifier),
                                          static_cast<float>(config.chunkSizeZ * zModifier));
}

// The offsets are shared by all components, so only the current instance writes them. Without a
// focus they come out as 0, and so does a disabled axis.
void MovingVolume::RefreshWorldMods() const {
    if (instance != this)
        return;
    const engine::Vector3 focus = focusTrans ? focusTrans->Position() : engine::Vector3(0);
    XWorldMod = xMovementEnabled ? WorldModOf(focus.x, xSize) : 0;
    YWorldMod = yMovementEnabled ? WorldModOf(focus.y, ySize) : 0;
    ZWorldMod = zMovementEnabled ? WorldModOf(focus.z, zSize) : 0;
}

// Each axis moves on its own once the focus is further from the centre than its distance allows.
// With chunks of 16 and a distance of 20, a delta of 35 moves two layers and leaves 3. A delta
// shorter than one chunk truncates to no step.
void MovingVolume::UpdateChunkPositions() {
    if (!focusTrans || !volume)
        return;
    // The window stands at the world origin, with its local units equal to world units.
    const engine::Vector3 delta = focusTrans->Position() - CurrentCenter();
    if (xMovementEnabled && std::fabs(delta.x) > static_cast<float>(xMaxDistance))
        MoveChunksX(Truncate(delta.x / static_cast<float>(config.chunkSizeX)));
    if (yMovementEnabled && std::fabs(delta.y) > static_cast<float>(yMaxDistance))
        MoveChunksY(Truncate(delta.y / static_cast<float>(config.chunkSizeY)));
    if (zMovementEnabled && std::fabs(delta.z) > static_cast<float>(zMaxDistance))
        MoveChunksZ(Truncate(delta.z / static_cast<float>(config.chunkSizeZ)));
}

// Shifts the chunks in one slot layer across axis and runs the move action on each. The ring
// starts of the other axes only affect the order, from the window's low end upwards; every slot in
// the layer is still visited once. Requires a valid volume.
void MovingVolume::MoveLayer(int axis, int layer, float shift) {
    // The two other axes, outer then inner, each read from its own ring start.
    const int outerAxis = axis == 1 ? 0 : 1;
    const int innerAxis = axis == 2 ? 0 : 2;
    const std::int32_t counts[3] = {chunksCountX, chunksCountY, chunksCountZ};
    const std::int32_t starts[3] = {XModifierNormalized(), YModifierNormalized(), ZModifierNormalized()};
    for (int outer = 0; outer < counts[outerAxis]; ++outer)
        for (int inner = 0; inner < counts[innerAxis]; ++inner) {
            int index[3];
            index[axis] = layer;
            index[outerAxis] = (outer + starts[outerAxis]) % counts[outerAxis];
            index[innerAxis] = (inner + starts[innerAxis]) % counts[innerAxis];
            // Kept in a member because the move actions take no arguments and read the chunk from
            // there; it is cleared after the loop.
            currentChunk = volume->GetChunkDirect(index[0], index[1], index[2]);
            if (!currentChunk)
                continue;
            engine::Transform& transform = currentChunk->GetTransform();
            engine::Vector3 position = transform.LocalPosition();
            // The position changes before the move action runs, as MoveActionMap picks the map
            // chunk from the new place.
            position[axis] += shift;
            transform.SetLocalPosition(position);
            if (MoveAction)
                MoveAction();
        }
    currentChunk = {};
}

// A positive diff lifts the lowest layer by the whole volume size and then advances the ring
// start. With 4 chunks of 16 at modifier 0, slot 0 goes from x = 0 to 64 and slot 1 becomes the
// lowest. The loops exclude each other, as one of the bounds is never above zero.
void MovingVolume::MoveChunksX(int diff) {
    for (int i = 0; i < diff; ++i) {
        MoveLayer(0, XModifierNormalized(), static_cast<float>(config.xSize));
        ++xModifier;
    }
    for (int i = 0; i < -diff; ++i) {
        // Going back, the start is lowered first so that it names the highest layer: from modifier
        // 0 it becomes -1, slot 3, which drops from 48 to -16.
        --xModifier;
        MoveLayer(0, XModifierNormalized(), -static_cast<float>(config.xSize));
    }
}

// Follows the order of MoveChunksX: shift then count upwards, count then shift downwards. Swapping
// either pair would move the wrong layer.
void MovingVolume::MoveChunksY(int diff) {
    for (int i = 0; i < diff; ++i) {
        MoveLayer(1, YModifierNormalized(), static_cast<float>(config.ySize));
        ++yModifier;
    }
    for (int i = 0; i < -diff; ++i) {
        --yModifier;
        MoveLayer(1, YModifierNormalized(), -static_cast<float>(config.ySize));
    }
}

// The modifier changes after every single layer, since MoveLayer's slot is worked out anew from it
// in each round.
void MovingVolume::MoveChunksZ(int diff) {
    for (int i = 0; i < diff; ++i) {
        MoveLayer(2, ZModifierNormalized(), static_cast<float>(config.zSize));
        ++zModifier;
    }
    for (int i = 0; i < -diff; ++i) {
        --zModifier;
        MoveLayer(2, ZModifierNormalized(), -static_cast<float>(config.zSize));
    }
}

void MovingVolume::MoveActionPerlin() {
    if (currentChunk && perlin)
        perlin->FillChunkWithPerlin2D(*currentChunk);
}

// Refills the moved chunk from the map, which repeats endlessly in every enabled direction. If the
// data or the map chunk is absent, the chunk keeps its content.
void MovingVolume::MoveActionMap() {
    if (!currentChunk || !movingMap || !movingMap->volumeForSimple)
        return;
    // Without map values there is no map to read from: the chunk keeps what it had.
    if (mapChunkSizeX <= 0 || mapChunkSizeY <= 0 || mapChunkSizeZ <= 0 || mapSizeX <= 0 || mapSizeY <= 0 ||
        mapSizeZ <= 0)
        return;
    const engine::Vector3 p = currentChunk->GetTransform().LocalPosition();
    if (xMovementEnabled)
        targetX = Wrap(Truncate(p.x), mapSizeX) / mapChunkSizeX;
    if (yMovementEnabled)
        targetY = Wrap(Truncate(p.y), mapSizeY) / mapChunkSizeY;
    if (zMovementEnabled)
        targetZ = Wrap(Truncate(p.z), mapSizeZ) / mapChunkSizeZ;
    const std::shared_ptr<VolumeCacheData> data = movingMap->volumeForSimple->GetData(false);
    if (!data)
        return;
    if (const auto cache = data->ChunkAt(data->Flatted3DIndex(targetX, targetY, targetZ)))
        currentChunk->ApplyChunkCache(cache, false);
}

// Takes over the map's layout and switches the instance off if it cannot be used. It compares with
// chunk sizes that InitValues reads from the grid, so it belongs after that call.
void MovingVolume::UpdateMapValues(const VolumeConfig& mapConfig) {
    mapSizeX = mapConfig.xSize;
    mapSizeY = mapConfig.ySize;
    mapSizeZ = mapConfig.zSize;
    mapChunkSizeX = mapConfig.chunkSizeX;
    mapChunkSizeY = mapConfig.chunkSizeY;
    mapChunkSizeZ = mapConfig.chunkSizeZ;
    const auto check = [](std::int32_t size, std::int32_t chunk, std::int32_t& count, char axis) {
        // The chunk size is tested first to keep the remainder from dividing by zero. A size of
        // 100 with chunks of 16 leaves 4, so it is reported and the count keeps its old value.
        if (chunk > 0 && size % chunk == 0) {
            count = size / chunk;
            return;
        }
        engine::LogError("Map size has a remainder in {} Axis", axis);
        if (instance)
            instance->SetIsActive(false);
    };
    check(mapSizeX, mapChunkSizeX, mapChunksX, 'X');
    check(mapSizeY, mapChunkSizeY, mapChunksY, 'Y');
    check(mapSizeZ, mapChunkSizeZ, mapChunksZ, 'Z');
    // Map chunks are applied whole to volume chunks, so both must have the same size on every
    // axis.
    if (mapChunkSizeX != chunkSizeX || mapChunkSizeY != chunkSizeY || mapChunkSizeZ != chunkSizeZ) {
        engine::LogError("Size mismatch between Volume and Map chunk sizes");
        if (instance)
            instance->SetIsActive(false);
    }
}

void ComplexVolume::Describe(engine::TypeBuilder<ComplexVolume>& type) {
    type.Field("volume", &ComplexVolume::volume);
    type.Field("random", &ComplexVolume::random);
    type.Field("flipX", &ComplexVolume::flipX);
    type.Field("flipY", &ComplexVolume::flipY);
    type.Field("flipZ", &ComplexVolume::flipZ);
    type.Field("definedX", &ComplexVolume::definedX);
    type.Field("definedY", &ComplexVolume::definedY);
    type.Field("definedZ", &ComplexVolume::definedZ);
}

void MovingMap::Describe(engine::TypeBuilder<MovingMap>& type) {
    type.Field("mapType", &MovingMap::mapType);
    type.Field("volumeForSimple", &MovingMap::volumeForSimple);
    type.Field("flipX", &MovingMap::flipX);
    type.Field("flipY", &MovingMap::flipY);
    type.Field("flipZ", &MovingMap::flipZ);
    type.Field("volumesForComplex", &MovingMap::volumesForComplex);
    type.Field("volumesX", &MovingMap::volumesX);
    type.Field("volumesY", &MovingMap::volumesY);
    type.Field("volumesZ", &MovingMap::volumesZ);
}

void MovingVolume::Describe(engine::TypeBuilder<MovingVolume>& type) {
    type.Base<engine::Component>();
    type.Field("attachedVolume", &MovingVolume::attachedVolume);
    type.Field("focusTrans", &MovingVolume::focusTrans);
    type.Field("isActive", &MovingVolume::isActive);
    type.Field("xMovementEnabled", &MovingVolume::xMovementEnabled);
    type.Field("yMovementEnabled", &MovingVolume::yMovementEnabled);
    type.Field("zMovementEnabled", &MovingVolume::zMovementEnabled);
    type.Field("xMaxDistance", &MovingVolume::xMaxDistance);
    type.Field("yMaxDistance", &MovingVolume::yMaxDistance);
    type.Field("zMaxDistance", &MovingVolume::zMaxDistance);
    // Registered as commands besides the isActive field, so the window can be paused and resumed
    // by a call.
    type.Command("IsActive", &MovingVolume::IsActive);
    type.Command("SetIsActive", &MovingVolume::SetIsActive);
}

} // namespace holdvane
