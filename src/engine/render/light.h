#pragma once

#include "engine/math/color.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"

#include <vector>

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

/// A light shining from its object. A directional light shines along the object's forward axis; the brightest enabled
/// one is the sun, and only the sun casts shadows. Point and spot lights fade to nothing at `range`; the quality
/// level's `pixelLights` limits how many light one object, the nearest first.
class Light : public Component {
public:
    /// Enabled lights, in the order of their enabling.
    static const std::vector<Light*>& All();
    /// The brightest enabled directional light, or null.
    static Light* Sun();

    LightType type = LightType::Directional;
    Color color = Color::white;
    float intensity = 1;
    float range = 10;     ///< m, for point and spot lights.
    float spotAngle = 30; ///< Degrees, the whole cone.
    LightShadows shadows = LightShadows::None;
    float shadowStrength = 1; ///< 0 to 1: how much of the light a shadow takes away.
    LayerMask cullingMask = LayerMask::All();

    static void Describe(TypeBuilder<Light>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
