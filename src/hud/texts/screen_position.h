#pragma once

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

namespace engine {
class Camera;
class CanvasScaler;
} // namespace engine

namespace holdvane {

/// Converts world positions and screen centres into HUD canvas units, measured from the bottom left of the canvas
/// that it sits on, so that they hold whatever the window's resolution.
class ScreenPosition : public engine::Component {
public:
    /// Reference width over reference height of the HUD's canvas scaler, taken at start.
    static float Aspect() { return aspect; }
    /// The reference resolution: the HUD's design size.
    static engine::Vector2 ScreenSize();
    /// The size of the HUD canvas as the window shows it: the design size widened or heightened to its aspect.
    static engine::Vector2 ScreenSizeWithAspect();
    static engine::Vector2 ScreenCenter() { return ScreenSize() * 0.5f; }
    static engine::Vector2 ScreenCenterWithAspect() { return ScreenSizeWithAspect() * 0.5f; }
    static engine::Vector2 PositionAspect(engine::Vector2 p);
    /// Canvas units from the bottom left of where the gameplay camera shows `world`.
    static engine::Vector2 WorldPositionToScreen(const engine::Vector3& world);
    static engine::Vector2 WorldPositionToScreen(const engine::Vector3& world, const engine::Camera& camera);

    static engine::Ref<engine::Camera> GameplayCamera();
    static engine::Ref<engine::CanvasScaler> CanvasScaler();

    static void Describe(engine::TypeBuilder<ScreenPosition>& type);

private:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    static float CameraAspect();

    static inline engine::Ref<ScreenPosition> instance;
    static inline engine::Ref<engine::Camera> camera;
    static inline engine::Ref<engine::CanvasScaler> scaler;
    static inline float aspect = 16.f / 9.f;
};

} // namespace holdvane
