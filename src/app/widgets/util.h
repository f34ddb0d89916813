#pragma once

#include "engine/core/routine.h"
#include "engine/math/bounds.h"
#include "engine/math/vector.h"

#include <cstdint>

namespace engine {
class Camera;
class SceneObject;
} // namespace engine

namespace holdvane {

/// Small helpers that screens, loaders and layouts share.
class Util {
public:
    /// The device reports its memory (in MB) and it is at most `memory`.
    static bool IsLoMemory(int memory);
    static bool IsLoMemory(int memory, int reportedMemory);
    /// The longer side is above 1024 pixels and the shorter above 768.
    static bool IsScreenHD();
    static bool IsScreenHD(engine::Vector2 size);
    /// The longer side is above 1000 pixels and the shorter above 700.
    static bool IsScreenBig();
    static bool IsScreenBig(engine::Vector2 size);

    /// The render and physics layer of the object and of everything below it.
    static void MoveToLayer(engine::SceneObject& root, int layer);
    static std::int32_t BoolToInt(bool value) { return value ? 1 : 0; }
    static bool IntToBool(std::int32_t value) { return value != 0; }

    /// Lets that many frames pass; 0 or less ends at once.
    static engine::Routine WaitForFrames(int waitFrames);

    /// The width of the world that an orthographic camera shows; -1 for a perspective one, and for none (with a
    /// warning).
    static float ScreenWorldWidth(const engine::Camera* camera);

    /// The merged world box of the mesh renderers of the object and its active descendants. The first one whose box
    /// is not empty starts it, and every later one is merged in; none gives the empty box at the origin.
    static engine::Bounds CalculateObjectBounds(const engine::SceneObject& object);
    /// The same over the skinned mesh renderers.
    static engine::Bounds CalculateObjectBoundsSR(const engine::SceneObject& object);
};

} // namespace holdvane
