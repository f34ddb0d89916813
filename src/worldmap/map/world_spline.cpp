/*
 * Turns the scene's anchors of one type into a closed Bezier path in the component's local space.
 * Spline builds it on first use through CalculateSpline, which takes the sorted list from Anchors.
 * That list is kept once it has entries, so anchors that appear later are not picked up by a
 * rebuild.
 */
#include "worldmap/map/world_spline.h"

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"

#include <algorithm>

namespace holdvane::VoxelLevel {

const std::vector<engine::Ref<WorldAnchor>>& WorldSpline::Anchors() {
    if (anchors.empty()) {
        for (const auto& anchor : engine::Scenes::FindComponents<WorldAnchor>())
            if (anchor && anchor->type == anchorType)
                anchors.push_back(anchor);
        std::ranges::stable_sort(anchors, {}, [](const engine::Ref<WorldAnchor>& anchor) { return anchor->index; });
    }
    return anchors;
}

void WorldSpline::CalculateSpline(bool smooth) {
    engine::Transform& transform = GetTransform();
    const engine::Vector3 scale = transform.LocalScale();
    // Points are taken at unit scale: with a scale of 2, an anchor 10 units away is stored as 10,
    // not 5. Each way out from here has to call `restore`.
    if (scale != engine::Vector3(1))
        transform.SetLocalScale(engine::Vector3(1));
    const auto restore = [&] {
        if (scale != engine::Vector3(1))
            transform.SetLocalScale(scale);
    };
    const auto& found = Anchors();
    if (found.empty()) {
        engine::LogInfo("No Anchors");
        restore();
        return;
    }
    spline.Reset();
    spline.parent = transform;
    spline.SetLoop(true);
    // Anchor i lands on control point 3i with two handles between neighbours, so four anchors use
    // points 0, 3, 6 and 9. Indices have to run from 0 without gaps.
    for (std::size_t i = 1; i < found.size(); ++i)
        spline.AddCurve();
    // A loop of one anchor has no second point to run to: its one curve stays a point.
    for (const auto& anchor : found)
        spline.SetControlPoint(anchor->index * 3, transform.InverseTransformPoint(anchor->GetTransform().Position()));
    if (found.size() == 1)
        spline.SetControlPoint(3, spline.GetControlPoint(0));
    // With two anchors, both neighbours of a point are the same anchor, so there is no chord to
    // smooth along.
    if (smooth && found.size() > 2)
        for (const auto& anchor : found)
            spline.SmoothForwardControls(anchor->index * 3, static_cast<float>(spline.smoothness));
    // Not reached when no anchors were found, so Spline tries again on its next call.
    built = true;
    restore();
}

Velmoran::BezierSplineSerializable& WorldSpline::Spline() {
    if (!built && tryInit)
        CalculateSpline(true);
    spline.parent = GetTransform();
    return spline;
}

void WorldSpline::Describe(engine::TypeBuilder<WorldSpline>& type) {
    type.Name("VoxelLevel.WorldSpline");
    type.Base<engine::Component>();
    type.Field("anchorType", &WorldSpline::anchorType);
    type.Field("spline", &WorldSpline::spline);
    type.Field("tryInit", &WorldSpline::tryInit);
    type.Field("color", &WorldSpline::color);
    type.Command("CalculateSpline", &WorldSpline::CalculateSpline);
}

} // namespace holdvane::VoxelLevel
