#pragma once

#include "engine/core/ordered_map.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <cstdint>

namespace engine {
class Transform;
}

namespace holdvane {

/// Lays the reward cards of an opened crate out in rows, in the order they came, and lets the player scroll the
/// rows up and down by dragging once they are taller than about one cell.
class Grid3D : public engine::Component {
public:
    const engine::OrderedMap<std::uintptr_t, engine::Ref<engine::Transform>>& Elements() const { return elements; }
    int Count() const { return static_cast<int>(elements.size()); }
    /// Width and height of the laid-out cells.
    engine::Vector2 Size() const;

    /// Takes the element under the grid and lays everything out again; an element held already stays as it is.
    void AddElement(engine::Ref<engine::Transform> element);
    /// Lets the element go (out of the grid, when the grid holds it) and closes the gap.
    void RemoveElement(engine::Ref<engine::Transform> element);
    bool ContainsElement(const engine::Ref<engine::Transform>& element) const;
    /// Element k goes to row k / `horCellCount` and column k % `horCellCount`.
    void RebuildGrid();

    engine::Vector3 startPos{0};
    float horSpace = 0; ///< gap across
    float verSpace = 0; ///< gap down
    std::int32_t horCellCount = 4;
    engine::Vector3 cellSize{1};
    bool resetRotation = true;
    float dragSpeed = 2; ///< per second, the rate at which the grid follows a drag
    /// Pending scroll, added to by the drag handler and taken once per frame.
    float currentY = 0;
    float maxY = 100;
    /// Recomputed at every layout.
    float minY = -100;
    bool canDrag = false;

    static void Describe(engine::TypeBuilder<Grid3D>& type);

private:
    void OnFrame() override;
    static std::uintptr_t KeyOf(const engine::Ref<engine::Transform>& element);

    engine::OrderedMap<std::uintptr_t, engine::Ref<engine::Transform>> elements;
};

} // namespace holdvane
