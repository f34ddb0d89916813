#pragma once

#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "framework/namespaces.h"

namespace Velmoran {

/// A colour in the CIELAB space under the D65 white point, for telling how different two colours look.
struct CCielab {
    float L = 0, a = 0, b = 0;

    CCielab() = default;
    /// From sRGB; alpha is ignored.
    explicit CCielab(const Color& color);
    /// The vector read as r, g, b.
    explicit CCielab(const Vector3& rgb) : CCielab(Color(rgb.x, rgb.y, rgb.z)) {}

    /// The perceived difference to `other` (the CIE94 formula, with this colour as the reference): 0 for the same.
    float deltaE(const CCielab& other) const;
};

} // namespace Velmoran
