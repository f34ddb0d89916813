/*
 * Links the controls of a screen for pad navigation by geometry: each control's edge point is the
 * start of a search in four directions, and the candidate with the best mix of alignment and
 * nearness becomes the neighbour. The search works in world space, while the choice of the
 * centre-most control works in screen space. Scrolling computes a clamped vertical offset from
 * world corners, then moves the content and raises the scroll event. The rest are stateless
 * conversions for rectangles and colours, and a lookup of the UI's root object.
 */
#include "ui/input/ui_utility.h"

#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/screen.h"
#include "engine/canvas/scroll_rect.h"
#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "ui/service/ui_service.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Velmoran {

namespace {

// Uses the middle of the rectangle where there is one, because the object's position can lie
// off-centre in it and would skew the distances.
engine::Vector3 CentreOf(const engine::Selectable& selectable) {
    if (const auto rect = selectable.GetComponent<engine::RectTransform>())
        return selectable.GetTransform().TransformPoint(engine::Vector3(rect->GetRect().Center(), 0));
    return selectable.GetTransform().Position();
}

// Writes `horizontal` only when it returns true, so the caller has to initialise it. The casts
// also accept derived controls, such as a slider subclass.
bool IsAxisControl(const engine::Selectable& selectable, bool& horizontal) {
    const auto axisOf = [&](engine::SliderDirection direction) {
        horizontal =
            direction == engine::SliderDirection::LeftToRight || direction == engine::SliderDirection::RightToLeft;
        return true;
    };
    if (const auto* slider = dynamic_cast<const engine::Slider*>(&selectable))
        return axisOf(slider->direction);
    if (const auto* bar = dynamic_cast<const engine::Scrollbar*>(&selectable))
        return axisOf(bar->direction);
    return false;
}

} // namespace

engine::Ref<engine::Selectable> UIUtility::UpdateNavigation(engine::SceneObject& root,
                                                            std::span<const engine::Ref<engine::Selectable>> blacklist,
                                                            bool includeInactive, bool ignoreInteractableState) {
    const std::vector<engine::Ref<engine::Selectable>> found = root.GetComponentsInChildren<engine::Selectable>(
        includeInactive ? engine::Inactive::Include : engine::Inactive::Skip);
    for (const engine::Ref<engine::Selectable>& selectable : found) {
        // Skipping here only keeps the control's own links. It stays in `found`, so others can
        // link to it and it can still be returned as the centre-most one.
        if (std::find(blacklist.begin(), blacklist.end(), selectable) != blacklist.end())
            continue;
        const engine::Quaternion rotation = selectable->GetTransform().Rotation();
        // The direction is turned with the control, so a rotated control looks for its "up"
        // neighbour along its own up axis, not the screen's.
        const auto find = [&](engine::Vector3 d) {
            return FindSelectable(&root, *selectable, found, rotation * d, ignoreInteractableState);
        };
        engine::Navigation navigation;
        navigation.mode = engine::NavigationMode::Explicit;
        navigation.wrapAround = false;
        navigation.selectOnUp = find({0, 1, 0});
        navigation.selectOnRight = find({1, 0, 0});
        navigation.selectOnDown = find({0, -1, 0});
        navigation.selectOnLeft = find({-1, 0, 0});
        // A slider or scrollbar moves along its own axis, so only the links across it leave it.
        if (bool horizontal = false; IsAxisControl(*selectable, horizontal)) {
            if (horizontal)
                navigation.selectOnLeft = navigation.selectOnRight = {};
            else
                navigation.selectOnUp = navigation.selectOnDown = {};
        }
        selectable->navigation = navigation;
    }
    // Chosen from all controls found, whether or not they are blacklisted or interactable.
    return GetCenterMost(found);
}

// Replaces the whole navigation value, so links and modes set by hand are lost as well, including
// those that a blacklist spared in UpdateNavigation.
void UIUtility::ClearNavigation(engine::SceneObject& root) {
    for (const engine::Ref<engine::Selectable>& selectable : root.GetComponentsInChildren<engine::Selectable>())
        selectable->navigation = engine::Navigation{};
}

engine::Ref<engine::Selectable> UIUtility::FindSelectable(const engine::SceneObject* parent,
                                                          const engine::Selectable& selectable,
                                                          std::span<const engine::Ref<engine::Selectable>> candidates,
                                                          engine::Vector3 direction, bool ignoreInteractableState) {
    direction = engine::Normalized(direction);
    const engine::Transform& transform = selectable.GetTransform();
    // The edge point is found in the control's local space, so the world direction goes in through
    // the inverse transform and the point comes back out to world space. Without a rectangle the
    // start is the object's own origin.
    const engine::Vector3 localDirection = transform.InverseTransformDirection(direction);
    const auto rect = selectable.GetComponent<engine::RectTransform>();
    const engine::Vector3 start =
        transform.TransformPoint(engine::Vector3(GetPointOnRectEdge(rect.Get(), engine::Vector2(localDirection)), 0));
    float bestScore = 0;
    engine::Ref<engine::Selectable> best;
    for (const engine::Ref<engine::Selectable>& candidate : candidates) {
        if (!candidate || candidate.Get() == &selectable)
            continue;
        if (!ignoreInteractableState && !candidate->IsInteractable())
            continue;
        if (parent && !candidate->GetTransform().IsChildOf(parent->GetTransform()))
            continue;
        // A control that opted out of navigation is never picked as a target.
        if (candidate->navigation.mode == engine::NavigationMode::None)
            continue;
        const engine::Vector3 offset = CentreOf(*candidate) - start;
        const float dot = engine::Dot(direction, offset);
        // Drops what lies behind or exactly sideways. It also excludes a zero offset, which would
        // make the division below 0 / 0.
        if (dot <= 0)
            continue;
        // With a unit direction this equals the cosine of the angle divided by the distance.
        // Looking right, a control at (100, 0) scores 100 / 10000 = 0.01 and one at (100, 100)
        // scores 100 / 20000 = 0.005, the same as one straight ahead at 200.
        const float score = dot / engine::SquaredLength(offset);
        // The strict comparison keeps the earlier candidate when scores are equal.
        if (score > bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

engine::Ref<engine::Selectable> UIUtility::FindSelectable(const engine::Selectable& selectable,
                                                          engine::Vector3 direction, bool ignoreInteractableState) {
    std::vector<engine::Ref<engine::Selectable>> all;
    for (engine::Selectable* candidate : engine::Selectable::All())
        all.emplace_back(*candidate);
    // A null parent turns off the descendant test, so controls of other screens compete too.
    return FindSelectable(nullptr, selectable, all, direction, ignoreInteractableState);
}

engine::Vector2 UIUtility::GetPointOnRectEdge(const engine::RectTransform* rect, engine::Vector2 direction) {
    if (!rect)
        return {};
    const engine::Rect area = rect->GetRect();
    // A direction along the local z axis has almost no x or y left, and scaling it by its larger
    // part would divide by about zero.
    if (engine::SquaredLength(direction) < 1e-10f)
        return area.Center();
    // Makes the larger part 1 or -1, then measures in half sizes of the area. In a 200 by 100
    // area, (1, 0.5) gives a point 100 right and 25 up from the centre, so the result depends on
    // the area's proportions as well as the direction.
    direction /= std::max(std::abs(direction.x), std::abs(direction.y));
    return area.Center() + direction * 0.5f * area.Size();
}

engine::Ref<engine::Selectable> UIUtility::GetCenterMost(std::span<const engine::Ref<engine::Selectable>> selectables) {
    // Measured on the screen, so that controls of overlay, camera and world canvases compare alike.
    const engine::Vector2 centre = engine::Screen::Size() / 2.f;
    engine::Ref<engine::Selectable> best;
    float bestDistance = 0;
    for (const engine::Ref<engine::Selectable>& selectable : selectables) {
        if (!selectable)
            continue;
        const engine::Vector3 position = selectable->GetTransform().Position();
        const engine::Ref<engine::Canvas> canvas = selectable->GetComponentInParent<engine::Canvas>();
        // Without a canvas the world x and y are taken as screen coordinates as they are.
        const engine::Vector2 onScreen = canvas ? canvas->WorldToScreen(position) : engine::Vector2(position);
        const float distance = engine::Distance(onScreen, centre);
        // The first control is taken at any distance, so `bestDistance` needs no large starting
        // value.
        if (!best || distance < bestDistance) {
            best = selectable;
            bestDistance = distance;
        }
    }
    return best;
}

engine::Vector3 UIUtility::GetCenteredContentOffset(const engine::RectTransform& viewport,
                                                    const engine::RectTransform& content,
                                                    const engine::Transform& child) {
    const auto view = viewport.WorldCorners();
    const auto inner = content.WorldCorners();
    const float viewBottom = view[0].y, viewTop = view[1].y;
    const float contentBottom = inner[0].y, contentTop = inner[1].y;
    // Starts with the move that centres the child, then limits it at the ends. With a view of 0 to
    // 100 and content of -200 to 100, a child at -100 gives 150, which stands. A child at 80 gives
    // -30, which would pull the content's top down to 70, so it becomes 0. A child at -180 gives
    // 230, which would lift the bottom to 30, so it becomes 200.
    float offset = (viewBottom + viewTop) / 2 - child.Position().y;
    if (contentTop + offset < viewTop)
        offset = viewTop - contentTop;
    else if (contentBottom + offset > viewBottom)
        offset = viewBottom - contentBottom;
    return {0, offset, 0};
}

void UIUtility::ScrollToElement(engine::ScrollRect& scroll, const engine::Transform& child, float speed) {
    if (!scroll.content)
        return;
    // A scroll view with no viewport set uses its own rectangle as the visible area.
    const engine::Ref<engine::RectTransform> viewport =
        scroll.viewport ? scroll.viewport : scroll.GetComponent<engine::RectTransform>();
    if (!viewport)
        return;
    speed = std::clamp(speed, 0.f, 1.f);
    engine::Transform& content = scroll.content->GetTransform();
    // The offset is recomputed from the current position, so repeated calls at 0.5 each cover half
    // of the remaining way, while 1 arrives at once.
    const engine::Vector3 offset = speed * GetCenteredContentOffset(*viewport, *scroll.content, child);
    // Nothing moved, so listeners are not told. A speed of 0 ends here too.
    if (offset == engine::Vector3(0))
        return;
    content.SetPosition(content.Position() + offset);
    // What follows the list's position, such as the items that only take input while in view, hears of the move.
    scroll.ValueChanged.Raise(scroll.NormalizedPosition());
}

engine::Rect UIUtility::WorldRect(const engine::RectTransform& rect) {
    return rect.WorldRect();
}

bool UIUtility::Overlaps(const engine::RectTransform& a, const engine::RectTransform& b, bool allowInverse) {
    engine::Rect first = WorldRect(a), second = WorldRect(b);
    // A mirrored rectangle can have its minimum above its maximum. Sorting the corners turns an x
    // range of 10 to 4 into 4 to 10 before the test.
    if (allowInverse)
        for (engine::Rect* rect : {&first, &second})
            *rect = engine::Rect::FromMinMax(glm::min(rect->Min(), rect->Max()), glm::max(rect->Min(), rect->Max()));
    return first.Overlaps(second);
}

std::string UIUtility::ColorToHex(engine::Color color) {
    // The clamp keeps each channel to two digits: 1.5 gives FF, 0.2 gives 51, written 33.
    const auto byte = [](float channel) { return engine::RoundToInt(std::clamp(channel, 0.f, 1.f) * 255.0); };
    return fmt::format("{:02X}{:02X}{:02X}", byte(color.r), byte(color.g), byte(color.b));
}

engine::Color UIUtility::HexToColor(std::string_view text) {
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops the prefix wherever it occurs; the extra increment steps over the "x". Only the
        // lower-case form is recognised.
        if (text.substr(i, 2) == "0x") {
            ++i;
            continue;
        }
        if (text[i] != '#')
            digits += text[i];
    }
    const auto pair = [&](std::size_t at) -> float {
        // Missing digits read as 0, so "FF80" gives full red, green 128 / 255 and no blue.
        if (at + 2 > digits.size())
            return 0;
        int value = 0;
        // A pair that is no hex number reads as 0.
        std::from_chars(digits.data() + at, digits.data() + at + 2, value, 16);
        return static_cast<float>(value) / 255.f;
    };
    // Colour is read from the last six digits. In "80FF8000" it starts at index 2 and the leading
    // 80 gives an alpha of 128 / 255; any length other than eight is opaque.
    const std::size_t rgb = digits.size() >= 6 ? digits.size() - 6 : 0;
    return {pair(rgb), pair(rgb + 2), pair(rgb + 4), digits.size() == 8 ? pair(0) : 1.f};
}

engine::Ref<engine::SceneObject> UIUtility::CoreUIRoot() {
    const UI::UIService* ui = UI::UIService::Current();
    if (!ui)
        return {};
    // A camera without a parent falls through to the service's root object.
    if (const engine::Camera* camera = ui->Camera())
        if (const engine::Ref<engine::Transform> parent = camera->GetTransform().Parent())
            return parent->Object();
    return ui->RootObject();
}

} // namespace Velmoran
