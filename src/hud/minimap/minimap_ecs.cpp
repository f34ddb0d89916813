/*
 * Places minimap markers in a batch, keeping each marker's data in parallel arrays that share one
 * slot index. The arrays must be sized by Initialize before markers register, since a slot outside
 * the capacity is refused. Each Update then runs three passes: it reads target positions from the
 * transforms, computes map spots in parallel jobs, and writes the results back to the rects and
 * icons.
 */
#include "hud/minimap/minimap_ecs.h"

#include "engine/canvas/rect_transform.h"
#include "engine/core/job_pool.h"
#include "engine/engine.h"
#include "engine/scene/transform.h"
#include "hud/minimap/minimap.h"

#include <algorithm>

namespace holdvane {

void MinimapECS::Initialize(int maxCount) {
    // A negative count is treated as zero, which leaves the arrays empty.
    const auto n = static_cast<std::size_t>(std::max(maxCount, 0));
    markers.assign(n, {});
    targets.assign(n, {});
    rects.assign(n, {});
    targetPositions.assign(n, engine::Vector3(0));
    spots.assign(n, engine::Vector2(0));
    inside.assign(n, 0);
    absolute.assign(n, 0);
    released = {};
    Reset();
}

void MinimapECS::Dispose() {
    markers.clear();
    targets.clear();
    rects.clear();
    targetPositions.clear();
    spots.clear();
    inside.clear();
    absolute.clear();
    released = {};
    Reset();
}

void MinimapECS::Reset() {
    highestActive = -1;
    lastObjectIndex = -1;
}

void MinimapECS::RegisterObject(MinimapObject& marker) {
    // The marker's ID doubles as its slot; one outside the capacity leaves the marker unregistered
    // with its ecsIndex unchanged.
    const int slot = marker.ID();
    if (slot < 0 || slot >= Capacity())
        return;
    const auto at = static_cast<std::size_t>(slot);
    markers[at] = engine::Ref<MinimapObject>(&marker);
    targets[at] = marker.Target();
    rects[at] = marker.rect;
    absolute[at] = marker.Absolute() ? 1 : 0;
    highestActive = std::max(highestActive, slot);
    marker.ecsIndex = slot;
}

void MinimapECS::UnregisterObject(MinimapObject& marker) {
    const int slot = marker.ecsIndex;
    if (slot < 0 || slot >= Capacity())
        return;
    const auto at = static_cast<std::size_t>(slot);
    markers[at] = {};
    targets[at] = {};
    rects[at] = {};
    absolute[at] = 0;
    inside[at] = 0;
    released.push(slot);
    // Makes a second call return early. highestActive stays as it is, so Update still walks over
    // the emptied slot and skips it when writing back.
    marker.ecsIndex = -1;
}

void MinimapECS::Update(engine::Vector2 clamp, bool zoom) {
    const auto minimap = Minimap::Instance();
    if (highestActive < 0 || !minimap)
        return;
    const int count = highestActive + 1;
    // Transforms are read here; the workers get plain numbers only.
    for (int i = 0; i < count; ++i)
        if (const auto& target = targets[static_cast<std::size_t>(i)])
            targetPositions[static_cast<std::size_t>(i)] = target->Position();

    const engine::Quaternion rotation = minimap->InvertedRotation();
    const engine::Vector3 origin = minimap->RelativePosition();
    const engine::Vector2 car = minimap->LocalCarPosition();
    const float magnify = zoom ? minimap->scale : 1.f;
    const engine::Vector2 half{Minimap::mapSize.x / 2, Minimap::mapSize.y / 2};
    // Each index writes only its own elements of spots and inside, so the jobs need no lock.
    engine::Engine::Jobs().ParallelFor(count, [&](int i) {
        const auto at = static_cast<std::size_t>(i);
        const engine::Vector3 v = rotation * (targetPositions[at] - origin);
        // With a map 512 wide, v.x = 300 gives 300 - 256 = 44, or 600 - 256 = 344 when zoomed at
        // scale 2.
        engine::Vector2 spot{v.x * magnify - half.x, v.z * magnify - half.y};
        inside[at] = 1;
        if (!zoom && !absolute[at]) {
            // With the car at 100 and a clamp of 50, a spot at 180 is pinned to 150 and counts as
            // outside. The clamp must not be negative, as std::clamp needs ordered bounds.
            const engine::Vector2 clamped{std::clamp(spot.x, car.x - clamp.x, car.x + clamp.x),
                                          std::clamp(spot.y, car.y - clamp.y, car.y + clamp.y)};
            inside[at] = clamped == spot ? 1 : 0;
            spot = clamped;
        }
        spots[at] = spot;
    });

    for (int i = 0; i < count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const auto& marker = markers[at];
        if (!marker || !targets[at])
            continue;
        if (rects[at])
            rects[at]->SetAnchoredPosition(spots[at]);
        if (!zoom)
            marker->SetIcon(inside[at] != 0);
        lastObjectIndex = i;
    }
}

int MinimapECS::FirstEmpty() const {
    for (int i = 0; i < Capacity(); ++i)
        if (!markers[static_cast<std::size_t>(i)])
            return i;
    return 0;
}

} // namespace holdvane
