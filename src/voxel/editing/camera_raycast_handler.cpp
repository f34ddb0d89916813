/*
 * Turns a cursor ray into voxel edits. A cast stores the hit cell, its neighbour and the face
 * offset in static fields, and the outline and stamp calls later read those fields instead of
 * casting again. Edits go to the volume held by VoxelCollector, which a cast replaces when it hits
 * another one. A drag runs StartFirstDrag, EndFirstDrag, StartSecondDrag, EndSecondDrag, and needs
 * casts and DrawRaycastResult in between, because the outline code computes the box that
 * FillDragZone writes. Starting a stage limits the ray to the guide planes, and ending it restores
 * the usual mask.
 */
#include "voxel/editing/camera_raycast_handler.h"

#include "engine/core/log.h"
#include "engine/math/ray.h"
#include "engine/math/scalar.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "voxel/editing/volume_undo.h"
#include "voxel/editing/voxel_editor_helper_manager.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/general/voxel_cell.h"
#include "voxel/objects/palette/color_palette.h"
#include "voxel/objects/states/state_cache.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

float SquaredDistance(const engine::Vector3& a, const engine::Vector3& b) {
    return Dot(a - b, a - b);
}

engine::Vector3 Min(const engine::Vector3& a, const engine::Vector3& b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

engine::Vector3 Max(const engine::Vector3& a, const engine::Vector3& b) {
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

engine::Vector3 TruncateAll(const engine::Vector3& v) {
    return {static_cast<float>(TruncateToCell(v.x)), static_cast<float>(TruncateToCell(v.y)),
            static_cast<float>(TruncateToCell(v.z))};
}

/// The undo of the scene while the tools record, else none.
VolumeUndo* Recorder() {
    const engine::Ref<VolumeUndo> undo = VolumeUndo::Instance();
    return undo && undo->isActive ? undo.Get() : nullptr;
}

// Does nothing without a recorder, and skips a cell for which the volume yields no chunk. Callers
// run it ahead of the write to the same cell.
void Record(VolumeUndo* recorder, Volume& volume, int x, int y, int z, std::uint8_t value, UndoEntryType type) {
    if (!recorder)
        return;
    int index = 0;
    if (const engine::Ref<Chunk> chunk = volume.GetChunkAndIndex(x, y, z, index))
        recorder->NewEntry(volume, volume.GetChunkIndex(*chunk), index, value, type);
}

// Keeps the index used for stamping, the copy in the helper manager and the palette colour in step
// with drawingColor. Without a volume or a palette the index is still updated, while palletColor
// keeps its earlier value.
void RefreshColorIndex() {
    CameraRaycastHandler::drawingColorIndex =
        static_cast<std::uint8_t>(General::TranslateColorToIndex(CameraRaycastHandler::drawingColor));
    VoxelEditorHelperManager::byteColorValue = CameraRaycastHandler::drawingColorIndex;
    if (Volume* drawn = CameraRaycastHandler::volume())
        if (const std::shared_ptr<ColorPalette> palette = drawn->Config().GetPalette())
            CameraRaycastHandler::palletColor = palette->At(CameraRaycastHandler::drawingColorIndex);
}

// The state stays owned by the helper manager, so the pointer is for immediate use; null means
// that there is no manager or nothing is attached.
const VoxelState* AttachedState() {
    if (!VoxelEditorHelperManager::Exists())
        return nullptr;
    return VoxelEditorHelperManager::Instance().attachedState.get();
}

} // namespace

// OnCreate normally fills the reference; the scene search covers a call made before that or after
// the component was destroyed. The result can still be null, so callers test it.
CameraRaycastHandler* CameraRaycastHandler::Instance() {
    if (!instance)
        instance = engine::Scenes::FindComponent<CameraRaycastHandler>();
    return instance.Get();
}

bool CameraRaycastHandler::IsDrawing() {
    const CameraRaycastHandler* handler = Instance();
    return handler && handler->isDrawing;
}

// The colour is refreshed even when no component exists, since it lives in static fields; only the
// flag needs an instance.
void CameraRaycastHandler::SetIsDrawing(bool drawing) {
    RefreshColorIndex();
    if (CameraRaycastHandler* handler = Instance())
        handler->isDrawing = drawing;
}

void CameraRaycastHandler::SetDrawingColor(const engine::Color& color) {
    const engine::Color d = color - drawingColor;
    // This is a squared distance over four channels, so the cut-off is a distance of about 1e-5. A
    // red change of 1/255 gives about 1.5e-5 and passes.
    if (d.r * d.r + d.g * d.g + d.b * d.b + d.a * d.a < 1e-10f)
        return;
    drawingColor = color;
    RefreshColorIndex();
}

Volume* CameraRaycastHandler::volume() {
    return VoxelCollector::RaycastVolume().Get();
}

Velmoran::Iterator& CameraRaycastHandler::GetIterator() {
    return iterator;
}

// layerMask decides what the ray can meet: voxel volumes normally, guide planes during a drag. A
// miss leaves every stored result as it was.
void CameraRaycastHandler::PerformCameraRaycast(const engine::Camera& cam, const engine::Vector2& mousePos, int) {
    const engine::Ray ray = cam.ScreenPointToRay(mousePos);
    const std::optional<engine::RaycastHit> hit = engine::Physics::Instance().Raycast(
        ray.origin, ray.direction, 1000.f, engine::LayerMask{static_cast<std::uint32_t>(layerMask)});
    if (!hit || !hit->collider)
        return;
    engine::LogInfo("hit");
    const engine::Ref<engine::Transform> parent = hit->collider->GetTransform().Parent();
    const engine::Ref<Volume> hitVolume = parent ? parent->Object().GetComponent<Volume>() : engine::Ref<Volume>{};
    if (hitVolume)
        engine::LogInfo("hit normal ({}, {}, {})", hit->normal.x, hit->normal.y, hit->normal.z);
    // The volume is looked up on the collider's parent, so a collider without such a parent counts
    // as a guide plane. target, neighbour and nOffset then stay frozen at the face where the drag
    // began.
    if (!hitVolume) {
        // A guide plane: only the cell under the cursor moves.
        dragResult = TruncateAll(hit->point);
        return;
    }
    VoxelCollector::SetRaycastVolume(hitVolume);
    testTarget = General::RaycastToVoxelParse(*hitVolume, hit->point, testNeighbour, nOffset);
    // A debug vector marks a hit that gave no voxel, so target and neighbour keep their last good
    // values.
    if (General::IsDebugVector(testTarget))
        return;
    targetChanged = SquaredDistance(testTarget, target) >= 1e-10f;
    if (targetChanged)
        target = testTarget;
    neighbourChanged = SquaredDistance(testNeighbour, neighbour) >= 1e-10f;
    if (neighbourChanged)
        neighbour = testNeighbour;
}

void CameraRaycastHandler::ShapeBox(std::array<int, 3>& size, std::array<int, 3>& offset) {
    const float offsets[3]{shapeOffsetX, shapeOffsetY, shapeOffsetZ};
    const VoxelState* state = drawingShape == DrawingShape::State ? AttachedState() : nullptr;
    size = state ? std::array<int, 3>{state->xSize, state->ySize, state->zSize}
                 : std::array<int, 3>{shapeSizeX, shapeSizeY, shapeSizeZ};
    // floor settles which side gets the extra cell. With an offset of 0.5, size 3 gives 1, so the
    // box runs from anchor - 1 to anchor + 1; size 4 gives 2, so it runs from anchor - 2 to anchor
    // + 1.
    for (int axis = 0; axis < 3; ++axis)
        offset[std::size_t(axis)] =
            static_cast<int>(std::floor(offsets[axis] * static_cast<float>(size[std::size_t(axis)])));
}

// Picks the start cell by key: removing starts in the hit voxel, adding in the empty side next to
// it. A key outside both groups keeps the previous source. In the second drag this also sets the
// zone that FillDragZone fills.
void CameraRaycastHandler::DrawRaycastResult(engine::Key key) {
    if (key == removeKey)
        source = target;
    else if (key == addKey || key == cancelKey || key == setModZone || key == lineKey)
        source = neighbour;
    if (key == lineKey) {
        General::DrawLine(source, dragResult + nOffset, drawingColor);
        return;
    }
    std::array<int, 3> size{}, offset{};
    ShapeBox(size, offset);
    const engine::Vector3 shift(static_cast<float>(offset[0]), static_cast<float>(offset[1]),
                                static_cast<float>(offset[2]));
    const engine::Vector3 extent(static_cast<float>(size[0]), static_cast<float>(size[1]), static_cast<float>(size[2]));
    // Both corners are cells that belong to the box, so one is added to the high side to reach its
    // far faces. Cells (2,0,5) and (0,0,7) give a zone from (0,0,5) to (3,1,8).
    auto box = [](const engine::Vector3& a, const engine::Vector3& b) {
        const engine::Vector3 low = Min(a, b);
        General::DrawZone(low, Max(a, b) + engine::Vector3(1, 1, 1), drawingColor);
    };
    switch (drawingState) {
    case DrawingState::Idle:
        General::DrawZone(target, target + engine::Vector3(1, 1, 1), engine::Color(0, 0, 1, 1));
        General::DrawZone(neighbour - shift, neighbour - shift + extent,
                          engine::Color(1, 0.92156863f, 0.015686275f, 1));
        break;
    case DrawingState::FirstDrag: box(source, dragResult); break;
    case DrawingState::SecondDrag: {
        // The first drag fixed two axes; the cursor now moves only the axis along the face offset.
        // With nOffset (0,1,0), firstDragFinish (4,2,7) and dragResult (9,6,1), the corner is
        // (4,6,7).
        engine::Vector3 corner = firstDragFinish;
        if (nOffset.x != 0)
            corner.x = dragResult.x;
        else if (nOffset.y != 0)
            corner.y = dragResult.y;
        else if (nOffset.z != 0)
            corner.z = dragResult.z;
        else {
            // With no face offset there is no axis to extrude along; equal corners make an empty
            // zone, so a later fill writes nothing.
            dragZoneStart = dragZoneEnd = {};
            break;
        }
        dragZoneStart = Min(source, corner);
        dragZoneEnd = Max(source, corner) + engine::Vector3(1, 1, 1);
        General::DrawZone(dragZoneStart, dragZoneEnd, drawingColor);
        break;
    }
    case DrawingState::Finished: break;
    }
}

// Bricks and colours are gathered together at the end, so a stamp that writes both becomes a
// single undo step.
void CameraRaycastHandler::Draw(engine::Key key) {
    if (key == setModZone || key == cancelKey || !volume())
        return;
    if (key == addKey || key == lineKey) {
        if (drawingType != DrawingType::Color)
            DrawShape(neighbour, 1);
        if (drawingType != DrawingType::State)
            DrawColor(neighbour, drawingColorIndex);
    } else if (key == removeKey) {
        // Only an idle tool removes the voxel that was hit; during a drag state the stamp is
        // anchored at the neighbour instead.
        DrawShape(drawingState == DrawingState::Idle ? target : neighbour, 0);
    }
    if (VolumeUndo* recorder = Recorder())
        recorder->GatherFrame();
}

void CameraRaycastHandler::SetBrick() {
    Draw(addKey);
}

void CameraRaycastHandler::DrawShape(const engine::Vector3& position, std::uint8_t value) {
    Volume* drawn = volume();
    if (!drawn)
        return;
    std::array<int, 3> size{}, offset{};
    ShapeBox(size, offset);
    const int baseX = TruncateToCell(position.x) - offset[0];
    const int baseY = TruncateToCell(position.y) - offset[1];
    const int baseZ = TruncateToCell(position.z) - offset[2];
    VolumeUndo* recorder = Recorder();
    if (drawingShape == DrawingShape::State) {
        const VoxelState* state = AttachedState();
        if (!state)
            return;
        const std::array<int, 3> cell{baseX, baseY, baseZ};
        // While the key is held, a state is pasted again only once the base has moved a full size
        // along at least one axis, which keeps copies from piling up. With size 4 and the last
        // paste at x = 10, x = 13 is skipped and x = 14 pastes, if the other axes are unchanged.
        bool near = true;
        for (int axis = 0; axis < 3; ++axis)
            near = near && std::abs(cell[std::size_t(axis)] - lastStatePastePosition[std::size_t(axis)]) <
                               std::abs(size[std::size_t(axis)]);
        if (near)
            return;
        // PasteZone takes a mutable state, so it works on a clone and the attached one stays as it
        // is for the next paste.
        VoxelState copy = state->Clone();
        General::PasteZone(*drawn, &copy, {baseX, baseY, baseZ}, {0, 0, 0}, {state->xSize, state->ySize, state->zSize},
                           false, false, false, false);
        lastStatePastePosition = cell;
        return;
    }
    if (shapeSizeX <= 0 || shapeSizeY <= 0 || shapeSizeZ <= 0)
        return;
    ForEachShapeCell(baseX, baseY, baseZ, [&](int x, int y, int z) {
        Record(recorder, *drawn, x, y, z, value, UndoEntryType::Brick);
        drawn->SetValue(x, y, z, value);
    });
}

// Walks the shared static iterator, so visit must not start another shape walk. Callers rule out
// sizes of zero or less beforehand.
void CameraRaycastHandler::ForEachShapeCell(int baseX, int baseY, int baseZ,
                                            engine::FunctionRef<void(int, int, int)> visit) {
    iterator.Setup(0, 0, 0, shapeSizeX, shapeSizeY, shapeSizeZ, false);
    // The middle cell, halved as whole numbers.
    const int midX = shapeSizeX / 2, midY = shapeSizeY / 2, midZ = shapeSizeZ / 2;
    const engine::Vector3 centre(static_cast<float>(midX), static_cast<float>(midY), static_cast<float>(midZ));
    const float radius = static_cast<float>(midX);
    std::array<int, 3> cell{};
    while (iterator.Iterate(cell)) {
        // The radius comes from the X size alone. For size 5 the centre is (2,2,2) and the radius
        // 2: cell (0,2,2) lies at distance 2 and is kept, while (0,0,0) lies at about 3.46 and is
        // skipped.
        if (drawingShape == DrawingShape::Sphere &&
            Length(
                engine::Vector3(static_cast<float>(cell[0]), static_cast<float>(cell[1]), static_cast<float>(cell[2])) -
                centre) > radius)
            continue;
        visit(baseX + cell[0], baseY + cell[1], baseZ + cell[2]);
    }
}

void CameraRaycastHandler::DrawColor(const engine::Vector3& position, std::uint8_t value) {
    Volume* drawn = volume();
    if (!drawn || drawingShape == DrawingShape::State)
        return;
    if (shapeSizeX <= 0 || shapeSizeY <= 0 || shapeSizeZ <= 0)
        return;
    std::array<int, 3> size{}, offset{};
    ShapeBox(size, offset);
    const int baseX = TruncateToCell(position.x) - offset[0];
    const int baseY = TruncateToCell(position.y) - offset[1];
    const int baseZ = TruncateToCell(position.z) - offset[2];
    VolumeUndo* recorder = Recorder();
    ForEachShapeCell(baseX, baseY, baseZ, [&](int x, int y, int z) {
        Record(recorder, *drawn, x, y, z, value, UndoEntryType::Color);
        drawn->SetColor(x, y, z, value);
    });
}

// Reads drawingState to choose the anchor, so the start methods call it before they advance the
// state. In the second drag and finished states the plane keeps its current position.
void CameraRaycastHandler::PositionPlane(engine::SceneObject& plane) {
    plane.SetActive(true);
    engine::Vector3 position = plane.GetTransform().Position();
    if (drawingState == DrawingState::Idle)
        position = target;
    else if (drawingState == DrawingState::FirstDrag)
        position = firstDragFinish;
    // A cell's coordinates are its low corner, so a face on the positive side lies one unit
    // further along. Target (4,2,7) with nOffset (0,1,0) puts the plane at (4,3,7), on the top
    // face; negative faces already pass through the low corner.
    if (nOffset.x > 0 || nOffset.y > 0 || nOffset.z > 0)
        position = position + nOffset;
    engine::Vector3 rotation{};
    if (nOffset.y < 0)
        rotation = {270, 0, 0};
    else if (nOffset.y > 0)
        rotation = {90, 0, 0};
    else if (nOffset.z > 0)
        rotation = {0, 180, 0};
    else if (nOffset.x < 0)
        rotation = {0, 90, 0};
    else if (nOffset.x > 0)
        rotation = {0, 270, 0};
    plane.GetTransform().SetPosition(position);
    plane.GetTransform().SetEulerAngles(rotation);
}

void CameraRaycastHandler::StartFirstDrag() {
    layerMask = guidePlaneMask;
    if (engine::SceneObject* plane = VoxelEditorHelperManager::Instance().plane())
        PositionPlane(*plane);
    // Set after PositionPlane, which must still see Idle to anchor the plane at target.
    drawingState = DrawingState::FirstDrag;
}

void CameraRaycastHandler::EndFirstDrag() {
    if (engine::SceneObject* plane = VoxelEditorHelperManager::Instance().plane())
        plane->SetActive(false);
    // Saved because casts in the second drag overwrite dragResult, while the vertical plane and
    // the final box both need this corner.
    firstDragFinish = dragResult;
    layerMask = 8192;
}

void CameraRaycastHandler::StartSecondDrag() {
    layerMask = guidePlaneMask;
    if (engine::SceneObject* plane = VoxelEditorHelperManager::Instance().planeVertical())
        PositionPlane(*plane);
    // Set after PositionPlane, which must still see FirstDrag to anchor the plane at
    // firstDragFinish.
    drawingState = DrawingState::SecondDrag;
}

// The zone corners are left untouched, and the outline no longer changes them in the Finished
// state, so the box can still be filled afterwards.
void CameraRaycastHandler::EndSecondDrag() {
    drawingState = DrawingState::Finished;
    if (engine::SceneObject* plane = VoxelEditorHelperManager::Instance().planeVertical())
        plane->SetActive(false);
    layerMask = 8192;
}

void CameraRaycastHandler::FillDragZone() {
    Volume* drawn = volume();
    if (!drawn)
        return;
    VolumeUndo* recorder = Recorder();
    const std::uint8_t value = VoxelEditorHelperManager::byteValue;
    // The end is exclusive, as the outline already added one to it. A zone from (0,0,5) to (3,1,8)
    // covers x 0 to 2, y 0 and z 5 to 7, which is nine cells.
    for (int x = TruncateToCell(dragZoneStart.x); x < TruncateToCell(dragZoneEnd.x); ++x)
        for (int y = TruncateToCell(dragZoneStart.y); y < TruncateToCell(dragZoneEnd.y); ++y)
            for (int z = TruncateToCell(dragZoneStart.z); z < TruncateToCell(dragZoneEnd.z); ++z) {
                Record(recorder, *drawn, x, y, z, value, UndoEntryType::Brick);
                Record(recorder, *drawn, x, y, z, drawingColorIndex, UndoEntryType::Color);
                drawn->SetValueAndColor(x, y, z, value, drawingColorIndex);
            }
    if (recorder)
        recorder->GatherFrame();
}

void CameraRaycastHandler::OnCreate() {
    instance = this;
}

void CameraRaycastHandler::OnStart() {
    // Static fields outlive the component, so a drag cut short by its destruction could otherwise
    // leave the ray limited to the guide planes.
    layerMask = 8192;
    // Forgets the last paste, so that the distance test in DrawShape does not hold back the first
    // one of this component near an old position.
    lastStatePastePosition = farAway;
    const engine::Color color = drawingColor;
    SetDrawingColor(color);
    iterator = Velmoran::Iterator();
}

void CameraRaycastHandler::OnDestroy() {
    // Clears the reference only if it still points here, so destroying an older component does not
    // unregister a newer one.
    if (instance.Get() == this)
        instance = {};
}

void CameraRaycastHandler::Describe(engine::TypeBuilder<CameraRaycastHandler>& type) {
    type.Base<engine::Component>();
    type.Field("isDrawing", &CameraRaycastHandler::isDrawing);
}

} // namespace holdvane
