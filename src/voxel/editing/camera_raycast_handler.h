#pragma once

#include "engine/core/function_ref.h"
#include "engine/core/ref.h"
#include "engine/input/keys.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "foundation/util/iterator.h"

#include <array>
#include <cstdint>

namespace engine {
class Camera;
class SceneObject;
} // namespace engine

namespace holdvane {

class Volume;

/// What drawing writes: shape and colour, bricks only, or colours only.
enum class DrawingType : std::int32_t { Both = 0, State = 1, Color = 2 };
/// The shape stamped: a box, a ball, or the state attached to the editor helper.
enum class DrawingShape : std::int32_t { Cube = 0, Sphere = 1, State = 2 };
/// Progress of a two-step drag over the guide planes.
enum class DrawingState : std::int32_t { Idle = 0, FirstDrag = 1, SecondDrag = 2, Finished = 3 };

/// The mouse-driven voxel drawing tool: finds the voxel under the cursor and adds, removes or colours voxels in a
/// box, ball or stored-state shape there, optionally dragging a box over guide planes. Its state is shared by the
/// whole scene, so the front-end that reads the keys calls the static operations. Every voxel it changes is recorded
/// for undo first, and each `Draw` is one step to undo.
class CameraRaycastHandler : public engine::Component {
public:
    static CameraRaycastHandler* Instance();
    static bool IsDrawing();
    /// Also takes the nearest palette index of the drawing colour.
    static void SetIsDrawing(bool drawing);
    static const engine::Color& DrawingColor() { return drawingColor; }
    /// A colour within 1e-10 of the current one changes nothing.
    static void SetDrawingColor(const engine::Color& color);
    /// The drawn volume.
    static Volume* volume();
    static Velmoran::Iterator& GetIterator();

    /// Casts the cursor ray and takes the voxel it hits as the target, or the guide-plane cell during a drag.
    static void PerformCameraRaycast(const engine::Camera& cam, const engine::Vector2& mousePos, int mouseButton);
    /// Outlines what `key` would change.
    static void DrawRaycastResult(engine::Key key);
    static void Draw(engine::Key key);
    /// The add action, without a key.
    static void SetBrick();
    static void DrawShape(const engine::Vector3& position, std::uint8_t value);
    static void DrawColor(const engine::Vector3& position, std::uint8_t value);
    static void PositionPlane(engine::SceneObject& plane);
    static void StartFirstDrag();
    static void EndFirstDrag();
    static void StartSecondDrag();
    static void EndSecondDrag();
    /// Both ends of a drag made into one box of the drawing value.
    static void FillDragZone();

    bool isDrawing = false;

    static inline int layerMask = 8192;
    static constexpr int guidePlaneMask = 8388608;
    static inline engine::Color drawingColor{0, 0, 0, 0};
    static inline std::uint8_t drawingColorIndex = 0;
    static inline engine::Color palletColor{};
    static inline DrawingType drawingType = DrawingType::Both;
    static inline DrawingShape drawingShape = DrawingShape::Cube;
    static inline engine::Vector3 target{};
    static inline engine::Vector3 neighbour{};
    static inline engine::Vector3 nOffset{};
    static inline engine::Vector3 testTarget{};
    static inline engine::Vector3 testNeighbour{};
    static inline engine::Vector3 dragResult{};
    static inline engine::Vector3 firstDragFinish{};
    static inline engine::Vector3 secondDragFinish{};
    static inline engine::Vector3 dragZoneStart{};
    static inline engine::Vector3 dragZoneEnd{};
    static inline engine::Vector3 source{};
    static inline bool targetChanged = false;
    static inline bool neighbourChanged = false;
    static inline bool keyPressed = false;
    static inline bool keyJustPressed = false;
    static inline DrawingState drawingState = DrawingState::Idle;
    static inline engine::Key addKey = engine::Key::A;
    static inline engine::Key removeKey = engine::Key::D;
    static inline engine::Key setModZone = engine::Key::Z;
    static inline engine::Key cancelKey = engine::Key::F;
    static inline engine::Key lineKey = engine::Key::L;
    static inline engine::Key cutKey = engine::Key::X;
    static inline engine::Key copyKey = engine::Key::C;
    static inline engine::Key pasteKey = engine::Key::V;
    static inline engine::Key zoneOnKey = engine::Key::Q;
    static inline engine::Key reverseDamage = engine::Key::B;
    static inline engine::Key shapeSizeIncrease = engine::Key::M;
    static inline engine::Key shapeSizeDecrease = engine::Key::N;
    static inline engine::Key sampleColor = engine::Key::G;
    static inline bool dragEnabled = true;
    static inline int shapeSizeX = 1, shapeSizeY = 1, shapeSizeZ = 1;
    static inline float shapeOffsetX = 0.5f, shapeOffsetY = 0.5f, shapeOffsetZ = 0.5f;
    static constexpr std::array<int, 3> farAway{-2432, -8636, -9549};
    static inline std::array<int, 3> lastStatePastePosition = farAway;

    static void Describe(engine::TypeBuilder<CameraRaycastHandler>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    /// The shape's size and the offset that centres it on the anchor, as the highlight and the stamp use them.
    static void ShapeBox(std::array<int, 3>& size, std::array<int, 3>& offset);
    /// Each cell of the brush's shape with its corner at the base, in the volume's cells; a sphere skips the corners.
    static void ForEachShapeCell(int baseX, int baseY, int baseZ, engine::FunctionRef<void(int, int, int)> visit);
    static inline engine::Ref<CameraRaycastHandler> instance;
    static inline Velmoran::Iterator iterator;
};

} // namespace holdvane
