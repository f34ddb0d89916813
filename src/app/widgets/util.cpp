/*
 * Answers questions about the device and screen, and walks object trees to set layers or merge
 * renderer boxes. The memory and screen tests come in pairs: one overload reads the device and
 * passes the value to the other, which holds the rule.
 */
#include "app/widgets/util.h"

#include "engine/canvas/screen.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "framework/logging/log.h"
#include "presentation/performance/device_info.h"

#include <algorithm>
#include <vector>

namespace holdvane {

namespace {

// Both the centre and the extents must be near zero, so a box without size away from the origin
// does not count as empty.
bool IsEmpty(const engine::Bounds& bounds) {
    constexpr float epsilon = 1e-10f;
    const auto squared = [](const engine::Vector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; };
    return squared(bounds.center) < epsilon && squared(bounds.extents) < epsilon;
}

// Works in either orientation, and the limits themselves fail: for HD, 1080 x 1920 passes and 1024
// x 768 does not.
bool Exceeds(engine::Vector2 size, float longer, float shorter) {
    return std::max(size.x, size.y) > longer && std::min(size.x, size.y) > shorter;
}

} // namespace

bool Util::IsLoMemory(int memory) {
    return IsLoMemory(memory, DeviceInfo::SystemMemorySize());
}

bool Util::IsLoMemory(int memory, int reportedMemory) {
    // A reported size of 0 means unknown and does not count as low memory.
    return reportedMemory != 0 && reportedMemory <= memory;
}

bool Util::IsScreenHD() {
    return IsScreenHD(engine::Screen::Size());
}

bool Util::IsScreenHD(engine::Vector2 size) {
    return Exceeds(size, 1024, 768);
}

bool Util::IsScreenBig() {
    return IsScreenBig(engine::Screen::Size());
}

bool Util::IsScreenBig(engine::Vector2 size) {
    return Exceeds(size, 1000, 700);
}

void Util::MoveToLayer(engine::SceneObject& root, int layer) {
    // An explicit stack replaces recursion, so a deep hierarchy does not use up the call stack.
    std::vector<engine::Ref<engine::Transform>> stack{engine::Ref<engine::Transform>(root.GetTransform())};
    while (!stack.empty()) {
        const engine::Ref<engine::Transform> current = stack.back();
        stack.pop_back();
        if (!current)
            continue;
        current->Object().SetLayer(layer);
        for (const auto& child : current->Children())
            stack.push_back(child);
    }
}

engine::Routine Util::WaitForFrames(int waitFrames) {
    for (int i = 0; i < waitFrames; ++i)
        co_await engine::NextFrame();
}

float Util::ScreenWorldWidth(const engine::Camera* camera) {
    if (!camera) {
        Velmoran::Log::Warning("Camera is null");
        return -1;
    }
    if (!camera->orthographic)
        return -1;
    const engine::Vector2 size = engine::Screen::Size();
    // orthographicSize is half the visible height: 5 on a 1920 x 1080 screen gives 10 high and
    // about 17.8 wide. A height of 0 gives -1 instead of a division by zero.
    return size.y > 0 ? 2 * camera->orthographicSize * size.x / size.y : -1;
}

namespace {

template <class Renderer>
engine::Bounds MergedBounds(const engine::SceneObject& object) {
    const auto renderers = object.GetComponentsInChildren<Renderer>();
    // Starting from a default box would stretch the result to the origin, so the merge starts from
    // a real one.
    auto start = std::find_if(renderers.begin(), renderers.end(),
                              [](const auto& renderer) { return renderer && !IsEmpty(renderer->WorldBounds()); });
    if (start == renderers.end())
        return {};
    engine::Bounds bounds = (*start)->WorldBounds();
    for (auto next = start + 1; next != renderers.end(); ++next)
        if (*next)
            bounds.Encapsulate((*next)->WorldBounds());
    return bounds;
}

} // namespace

engine::Bounds Util::CalculateObjectBounds(const engine::SceneObject& object) {
    return MergedBounds<engine::MeshRenderer>(object);
}

engine::Bounds Util::CalculateObjectBoundsSR(const engine::SceneObject& object) {
    return MergedBounds<engine::SkinnedMeshRenderer>(object);
}

} // namespace holdvane
