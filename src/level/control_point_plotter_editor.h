#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <array>

namespace holdvane {

/// Base of the authoring view's plotters of control points (`Group` holds `Point`s): where their labels go and the
/// colours the groups are drawn in. Nothing of it runs in a match.
template <class Group, class Point>
class ControlPointPlotterEditor : public engine::Component {
public:
    engine::Vector3 labelOffset{2, 2, 2};
    std::array<engine::Color, 5> groupColor{engine::Color(1, 235 / 255.f, 4 / 255.f, 1), engine::Color(0, 1, 1, 1),
                                            engine::Color(0, 1, 0, 1), engine::Color(1, 0, 1, 1),
                                            engine::Color(0, 0, 1, 1)};
    bool drawPointGizmos = true;
};

} // namespace holdvane
