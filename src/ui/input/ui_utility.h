#pragma once

#include "engine/canvas/rect.h"
#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"

#include <span>
#include <string>
#include <vector>

namespace engine {
class RectTransform;
class ScrollRect;
class Selectable;
class SceneObject;
class Transform;
} // namespace engine

namespace Velmoran {

/// Explicit pad navigation between the controls of a screen, scrolling selected items into view, and small helpers
/// of screen rectangles and colours.
class UIUtility {
public:
    /// Links every selectable under `root` to its best neighbour up, right, down and left; the blacklisted ones keep
    /// their links but stay targets for the others. Gives the selectable nearest the centre of the view.
    static engine::Ref<engine::Selectable> UpdateNavigation(engine::SceneObject& root,
                                                            std::span<const engine::Ref<engine::Selectable>> blacklist,
                                                            bool includeInactive, bool ignoreInteractableState);
    /// Every active selectable under `root` goes back to automatic navigation.
    static void ClearNavigation(engine::SceneObject& root);
    /// The candidate that lies most squarely in `direction` from the selectable's edge, nearer ones first; null when
    /// none lies ahead. With a `parent`, only its descendants count.
    static engine::Ref<engine::Selectable> FindSelectable(const engine::SceneObject* parent,
                                                          const engine::Selectable& selectable,
                                                          std::span<const engine::Ref<engine::Selectable>> candidates,
                                                          engine::Vector3 direction, bool ignoreInteractableState);
    /// The same over every selectable there is.
    static engine::Ref<engine::Selectable> FindSelectable(const engine::Selectable& selectable,
                                                          engine::Vector3 direction, bool ignoreInteractableState);
    /// The point where a ray from the centre in `direction` leaves the rectangle, in its local space; the centre for
    /// no direction.
    static engine::Vector2 GetPointOnRectEdge(const engine::RectTransform* rect, engine::Vector2 direction);
    /// The one nearest to the centre of the screen; the first among equals; null for none.
    static engine::Ref<engine::Selectable> GetCenterMost(std::span<const engine::Ref<engine::Selectable>> selectables);
    /// The vertical move of the content that centres `child` in the viewport without showing past the content's ends.
    static engine::Vector3 GetCenteredContentOffset(const engine::RectTransform& viewport,
                                                    const engine::RectTransform& content,
                                                    const engine::Transform& child);
    /// Moves the content by `speed` (0 to 1) of the way that centres `child`.
    static void ScrollToElement(engine::ScrollRect& scroll, const engine::Transform& child, float speed);
    static engine::Rect WorldRect(const engine::RectTransform& rect);
    /// Touching edges do not overlap.
    static bool Overlaps(const engine::RectTransform& a, const engine::RectTransform& b, bool allowInverse = false);
    /// "FF8000": red, green and blue, without alpha.
    static std::string ColorToHex(engine::Color color);
    /// Takes "#FF8000", "0xFF8000" and "80FF8000" (alpha first).
    static engine::Color HexToColor(std::string_view text);

    /// The object above the UI camera, which holds every window; null while the UI has none.
    static engine::Ref<engine::SceneObject> CoreUIRoot();
};

} // namespace Velmoran
