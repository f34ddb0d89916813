#pragma once

#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "foundation/util/bezier_spline.h"
#include "worldmap/map/world_anchor.h"

#include <vector>

namespace holdvane::VoxelLevel {

/// One of the world map's two closed paths: a looped spline through the anchors of one type, in index order, one
/// curve between each two neighbours. The map car drives one and its camera the other.
class WorldSpline : public engine::Component {
public:
    /// The active anchors of `anchorType` in the loaded scenes, by index; searched again while there are none.
    const std::vector<engine::Ref<WorldAnchor>>& Anchors();
    /// Rebuilds the loop through the anchors; `smooth` lays each anchor's handles along its neighbours' chord.
    void CalculateSpline(bool smooth);
    /// Built from the anchors on first use when `tryInit` is set.
    Velmoran::BezierSplineSerializable& Spline();

    WorldAnchor::Type anchorType = WorldAnchor::Type::Car;
    std::vector<engine::Ref<WorldAnchor>> anchors;
    Velmoran::BezierSplineSerializable spline;
    bool tryInit = true;
    engine::Color color{1, 0.8f, 0.2f, 1}; ///< of the path in the tools

    static void Describe(engine::TypeBuilder<WorldSpline>& type);

private:
    bool built = false;
};

} // namespace holdvane::VoxelLevel
