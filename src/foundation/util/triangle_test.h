#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "framework/namespaces.h"

namespace Velmoran {

/// A debug aid: logs its triangle's unit normal whenever it is enabled.
class TriangleTest : public Component {
public:
    static void Describe(TypeBuilder<TriangleTest>& type);

    /// Zero for a degenerate triangle.
    Vector3 Normal() const;

    Vector3 p1{0, 0, 0};
    Vector3 p2{10, 0, 0};
    Vector3 p3{0, 0, 10};

private:
    void OnEnable() override;
};

} // namespace Velmoran
