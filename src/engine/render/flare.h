#pragma once

#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <memory>

namespace engine {

class Texture;
namespace detail {
struct RendererAccess;
}

/// A glow drawn over the main camera's picture where its object is seen: headlights, the sun's dazzle. It fades in
/// and out as it comes into and leaves the view or its distance.
class Flare : public Component {
public:
    Color color = Color::white;
    float brightness = 1;
    float size = 0.1f;       ///< Of the picture's height at brightness 1.
    float fadeSpeed = 4;     ///< Per second, towards seen or hidden.
    float maxDistance = 500; ///< m beyond which it is not drawn.
    /// A directional light's flare sits at infinity, against its direction.
    bool directional = false;
    /// Null for a soft round glow.
    std::shared_ptr<Texture> texture;

    /// 0 to 1 as last drawn.
    float Visibility() const { return visibility; }

    static void Describe(TypeBuilder<Flare>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    friend struct detail::RendererAccess;

    float visibility = 0;
};

} // namespace engine
