#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"

#include <cstdint>
#include <queue>
#include <vector>

namespace engine {
class RectTransform;
class Transform;
} // namespace engine

namespace holdvane {

class MinimapObject;

/// Places many minimap markers in one go: each marker's slot is its id, the targets' world positions are read first,
/// then every marker's spot is worked out on the engine's workers, the same spot the marker's own `SetPosition` gives.
/// The minimap's update cycle places its markers one by one and does not use it.
class MinimapECS {
public:
    /// Room for `maxCount` markers; ids must stay below it.
    void Initialize(int maxCount);
    void Dispose();
    void Reset();
    void RegisterObject(MinimapObject& marker);
    void UnregisterObject(MinimapObject& marker);
    /// Places every registered marker: pinned within `clamp` of the player's car unless absolute, or spread out by the
    /// minimap's scale when `zoom` is set. Unzoomed, each marker also shows its inside or outside icon.
    void Update(engine::Vector2 clamp, bool zoom);
    /// The lowest empty slot, or 0 when none is empty.
    int FirstEmpty() const;

    int HighestActive() const { return highestActive; }
    int Capacity() const { return static_cast<int>(markers.size()); }

private:
    std::vector<engine::Ref<MinimapObject>> markers;
    std::vector<engine::Ref<engine::Transform>> targets;
    std::vector<engine::Ref<engine::RectTransform>> rects;
    std::vector<engine::Vector3> targetPositions;
    std::vector<engine::Vector2> spots;
    std::vector<std::uint8_t> inside;
    std::vector<std::uint8_t> absolute;
    std::queue<int> released;
    int highestActive = -1;
    int lastObjectIndex = -1;
};

} // namespace holdvane
