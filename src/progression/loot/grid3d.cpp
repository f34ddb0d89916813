/*
 * Keeps a set of transforms as children of the grid and places them by their position in the map.
 * Adding or removing one lays out the whole grid again, which also renews the lower scroll limit.
 * Each frame the grid's own transform is moved by the pending drag, so the elements scroll along
 * as its children.
 */
#include "progression/loot/grid3d.h"

#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/transform.h"

#include <algorithm>

namespace holdvane {

std::uintptr_t Grid3D::KeyOf(const engine::Ref<engine::Transform>& element) {
    return element ? reinterpret_cast<std::uintptr_t>(&*element) : 0;
}

engine::Vector2 Grid3D::Size() const {
    const int count = Count();
    const int perRow = std::max(horCellCount, 1);
    const int rows = count / perRow + 1;
    return {(cellSize.x + horSpace) * static_cast<float>(std::min(perRow, count)),
            (cellSize.y + verSpace) * static_cast<float>(rows)};
}

void Grid3D::AddElement(engine::Ref<engine::Transform> element) {
    if (!element || ContainsElement(element))
        return;
    // Parented before the layout, because `RebuildGrid` sets positions relative to the parent.
    if (element->Parent() != engine::Ref<engine::Transform>(&GetTransform()))
        element->SetParent(&GetTransform());
    elements.insert_or_assign(KeyOf(element), element);
    RebuildGrid();
}

void Grid3D::RemoveElement(engine::Ref<engine::Transform> element) {
    if (!element || !ContainsElement(element))
        return;
    // An element that has been moved under another parent meanwhile keeps that parent.
    if (element->Parent() == engine::Ref<engine::Transform>(&GetTransform()))
        element->SetParent(nullptr);
    elements.erase(elements.find(KeyOf(element)));
    RebuildGrid();
}

bool Grid3D::ContainsElement(const engine::Ref<engine::Transform>& element) const {
    return element && elements.contains(KeyOf(element));
}

void Grid3D::RebuildGrid() {
    if (elements.empty())
        return;
    const int perRow = std::max(horCellCount, 1);
    int k = 0;
    for (const auto& [key, element] : elements) {
        const int row = k / perRow;
        const int column = k % perRow;
        // Counted before the check, so an empty reference still takes up its cell.
        ++k;
        if (!element)
            continue;
        // With 4 per row, cells of 2 by 3 and gaps of 0.5, element 5 lies in row 1, column 1: 2.5
        // right of `startPos` and 3.5 below it.
        element->SetLocalPosition({startPos.x + static_cast<float>(column) * (cellSize.x + horSpace),
                                   startPos.y - static_cast<float>(row) * (cellSize.y + verSpace), startPos.z});
        if (resetRotation)
            element->SetLocalRotation(engine::Quaternion{});
    }
    minY = -(Size().y - 2 * (cellSize.y - verSpace));
}

void Grid3D::OnFrame() {
    if (!canDrag || minY > -cellSize.y)
        return;
    engine::Transform& transform = GetTransform();
    // The limits are applied before this frame's drag, so a step past one is pulled back on the
    // next frame.
    if (transform.LocalPosition().y > maxY)
        transform.SetLocalPosition({0, maxY, 0});
    else if (transform.LocalPosition().y < minY)
        transform.SetLocalPosition({0, minY, 0});
    engine::Vector3 position = transform.LocalPosition();
    // At a `dragSpeed` of 2, a frame of 0.02 s applies 4% of the pending drag; the clamp keeps a
    // long frame from applying more than all of it.
    position.y += -currentY * std::clamp(engine::Time::Delta() * dragSpeed, 0.f, 1.f);
    transform.SetLocalPosition(position);
    currentY = 0;
}

// `currentY` and `minY` are left out, being working values of the drag and the layout.
void Grid3D::Describe(engine::TypeBuilder<Grid3D>& type) {
    type.Base<engine::Component>();
    type.Field("startPos", &Grid3D::startPos);
    type.Field("horSpace", &Grid3D::horSpace);
    type.Field("verSpace", &Grid3D::verSpace);
    type.Field("horCellCount", &Grid3D::horCellCount);
    type.Field("cellSize", &Grid3D::cellSize);
    type.Field("resetRotation", &Grid3D::resetRotation);
    type.Field("dragSpeed", &Grid3D::dragSpeed);
    type.Field("maxY", &Grid3D::maxY);
    type.Field("canDrag", &Grid3D::canDrag);
}

} // namespace holdvane
