#pragma once

#include "engine/math/color.h"
#include "engine/math/ray.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {

struct Bounds;
class RenderTexture;

/// What a camera's picture starts from.
enum class ClearMode {
    Sky,   ///< The sky gradient of `RenderSettings`.
    Color, ///< `backgroundColor`.
    Depth, ///< Keeps the colour of cameras drawn before it.
    Nothing,
};

/// Extra pictures that a camera makes for its image effects.
enum class DepthTextureMode { None = 0, Depth = 1, DepthNormals = 2 };

/// Draws the layers of `cullingMask` as seen from its object, looking along its forward axis (+z) with +y up.
/// Cameras draw in the order of `depth`, lowest first, into `targetTexture` or else the window; the window's overlay
/// comes after all of them. Screen points are pixels from the bottom left of the camera's picture; viewport points
/// run 0 to 1; in both, z is the distance in metres in front of the camera.
class Camera : public Component {
public:
    /// Enabled cameras in drawing order.
    static std::vector<Ref<Camera>> AllCameras();
    /// The first enabled camera tagged "MainCamera", or else the first enabled one.
    static Ref<Camera> Main();

    float depth = 0;
    LayerMask cullingMask = LayerMask::All();
    bool orthographic = false;
    float fieldOfView = 60;     ///< Degrees, from the bottom edge to the top edge.
    float orthographicSize = 5; ///< Half the height of the view, in metres.
    float nearClipPlane = 0.3f; ///< m
    float farClipPlane = 1000;  ///< m
    ClearMode clearMode = ClearMode::Sky;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
    /// The part of the target it draws into, as fractions of the target: x, y from the bottom left, width, height.
    Vector4 viewport{0, 0, 1, 1};
    /// Null to draw into the window.
    std::shared_ptr<RenderTexture> targetTexture;
    /// Whether its image effects and post-processing run.
    bool allowImageEffects = true;
    DepthTextureMode depthTextureMode = DepthTextureMode::None;
    /// Whether the sun's shadows are drawn for its picture; a picture that needs none saves their draw calls.
    bool renderShadows = true;
    /// A plane in the world, (normal, distance) with n . p + d >= 0 the side that is drawn, that takes the place of
    /// the near plane: what lies beyond it is neither drawn nor culled in. A water surface's mirrored view keeps what
    /// stands above the water this way. The camera itself must stand on the other side.
    std::optional<Vector4> clipPlane;
    /// What the picture's colours become on their way to the target, after the image effects: each pixel's
    /// (r, g, b, 1) times this matrix. It holds at every quality level, also where image effects are off; the
    /// identity leaves the picture as drawn and costs nothing.
    Matrix4 colorMatrix{1};

    /// The picture's size in pixels, and width over height.
    Vector2Int PixelSize() const;
    float Aspect() const;

    Matrix4 WorldToCameraMatrix() const;
    /// Maps camera space to clip space; the camera looks along +z of its own space.
    Matrix4 ProjectionMatrix() const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewportPoint) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewportPoint) const;
    /// From the near plane through that pixel.
    Ray ScreenPointToRay(const Vector2& screen) const;
    Ray ViewportPointToRay(const Vector2& viewportPoint) const;
    /// Whether some of the world box may lie in its view, as culling judges a renderer's bounds; its layers are not
    /// asked.
    bool Sees(const Bounds& world) const;

    /// Draws one picture now, also while it is disabled: a map picture taken once.
    void Render();

    static void Describe(TypeBuilder<Camera>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
