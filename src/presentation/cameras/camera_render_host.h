#pragma once

#include "engine/render/quality.h"
#include "engine/scene/component.h"
#include "ui/core/window.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace engine {
class Camera;
class RawImage;
class RenderTexture;
} // namespace engine

namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

class CameraRenderPlane;

enum class CameraPlaneState : std::int32_t {
    Clear = 0,
    PlaneTransition = 1,
    Plane = 2,
    CoverTransition = 3,
    Cover = 4
};
void Describe(engine::TypeBuilder<CameraPlaneState>& type);

using PlaneCallback = std::function<void(CameraRenderPlane&)>;

/// One full-screen picture of a camera inside the UI: the camera draws into the plane's texture while it is shown,
/// and a hidden camera is covered by a frozen, darkened copy of its last picture and stops drawing. Showing plays
/// the plane's effects in, hiding plays the cover's.
class CameraRenderPlane : public engine::Component {
public:
    CameraPlaneState State() const { return state; }
    /// The object is active and the camera draws exactly while the plane is shown or on its way between shown and
    /// covered. `onStateChanged` hears every change while the old state still stands.
    void SetState(CameraPlaneState next);
    /// The camera draws into this plane's texture from now on.
    void SetCamera(engine::Ref<engine::Camera> newCamera, PlaneCallback stateChanged);
    void ShowCamera(std::function<void()> onComplete, bool instant);
    void HideCamera(std::function<void()> onComplete, bool instant);
    void PlayPlane(std::function<void()> onComplete, bool forward, bool instant);
    void PlayCover(std::function<void()> onComplete, bool forward, bool instant);
    /// Back to nothing: the camera is let go and stops drawing here.
    void Clear();

    const engine::Ref<engine::Camera>& Camera() const { return camera; }
    const std::shared_ptr<engine::RenderTexture>& Texture() const { return rt; }
    /// Voxel chunks in the picture that lack their mesh: in the live picture now, under a cover as it was frozen.
    int ChunksWithoutMeshShown() const;

    std::vector<engine::Ref<Velmoran::Effects::Effect>> planeEffects;
    std::vector<engine::Ref<Velmoran::Effects::Effect>> coverEffects;
    engine::Ref<engine::RawImage> plane;
    /// Shows the frozen copy of the picture under the cover's tint.
    engine::Ref<engine::RawImage> coverImage;

    static void Describe(engine::TypeBuilder<CameraRenderPlane>& type);

protected:
    void OnDestroy() override;

private:
    using Effects = std::vector<engine::Ref<Velmoran::Effects::Effect>>;
    void Play(const Effects& effects, std::function<void()> onComplete, bool forward, bool instant,
              CameraPlaneState during, CameraPlaneState forwardEnd, CameraPlaneState backEnd);
    static void Reset(const Effects& effects);
    void CreateTexture();
    void FreezeCover();
    /// Runs `action` once, when the running transition has ended, with the state it ended in.
    void WhenSettled(std::function<void(CameraPlaneState)> action);

    engine::Ref<engine::Camera> camera;
    std::shared_ptr<engine::RenderTexture> rt;
    PlaneCallback onStateChanged;
    std::vector<std::function<void(CameraPlaneState)>> settled;
    CameraPlaneState state = CameraPlaneState::Clear;
    int run = 0;
    int coverChunksWithoutMesh = 0;
};

/// The HUD window under every other that shows the menus' live scenes, the garage and the world map, as pictures.
/// It keeps two planes: a new camera comes in on the other plane, above the old one, which is cleared once the new
/// one is in. Requests wait for each other and for a running transition, so a plane never changes mid-way.
class CameraRenderHost : public Velmoran::UI::HudWindow {
public:
    static constexpr const char* planeAName = "Plane A";
    static constexpr const char* planeBName = "Plane B";

    /// Queues the request on the host found through the UI service; nothing without one.
    static void SetCamera(engine::Ref<engine::Camera> camera, bool show, std::function<void()> onComplete = {},
                          PlaneCallback onStateChanged = {}, bool instant = false);
    static CameraRenderHost* Find();
    void UpdateCamera(engine::Ref<engine::Camera> camera, bool show, std::function<void()> onComplete = {},
                      PlaneCallback onStateChanged = {}, bool instant = false);

    engine::Ref<CameraRenderPlane> GetActivePlane() const { return activePlane ? planeB : planeA; }
    engine::Ref<CameraRenderPlane> GetInactivePlane() const { return activePlane ? planeA : planeB; }
    void SwapPlanes();
    void ShowCamera(engine::Ref<engine::Camera> camera, std::function<void()> onComplete, PlaneCallback onStateChanged,
                    bool instant);
    void HideCamera(engine::Ref<engine::Camera> camera, std::function<void()> onComplete, bool instant);
    /// A request is waiting or running.
    bool Busy() const { return waitAndShowScheduler && waitAndShowInstance && !waitAndShowInstance.IsFinished(); }
    /// The state of the plane on top; `Clear` without planes.
    CameraPlaneState ShownState() const;
    /// The voxel chunks that lack their mesh in the picture on top (see `CameraRenderPlane::ChunksWithoutMeshShown`).
    int ShownChunksWithoutMesh() const;

    /// The template both planes are made from.
    engine::Ref<engine::SceneObject> planeTemplate;

    static void Describe(engine::TypeBuilder<CameraRenderHost>& type);

protected:
    void Initialize() override;
    void OnEnabled() override;
    void OnWillShow() override;
    void OnWillHide() override;

private:
    static engine::Routine WaitAndShow(engine::Ref<CameraRenderHost> self, engine::Routine previous,
                                       engine::Ref<engine::Camera> camera, bool show, std::function<void()> onComplete,
                                       PlaneCallback onStateChanged, bool instant);
    static engine::Routine ShowGarage(engine::Ref<CameraRenderHost> self);
    static engine::Ref<engine::Camera> GarageCamera();
    static constexpr int garageWaitFrames = 120;
    /// s of unscaled time that a cover waits for the voxels in its camera's view to be meshed, at most.
    static constexpr float coverWaitLimit = 5;

    engine::Ref<CameraRenderPlane> planeA;
    engine::Ref<CameraRenderPlane> planeB;
    bool activePlane = false;
    engine::Routine waitAndShowInstance;
    /// The scheduler that steps the last request. It goes with the scene it was made in, and the requests in it are
    /// never stepped again.
    engine::Ref<engine::Component> waitAndShowScheduler;
};

/// Puts the camera it sits by on the render host while it is enabled.
class CameraRenderClient : public engine::Component {
public:
    /// Its own camera when left empty.
    engine::Ref<engine::Camera> camera;

    static void Describe(engine::TypeBuilder<CameraRenderClient>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

/// A change of rendering settings that a camera asks for when it is put on a plane.
class CameraSettingsMod : public engine::Component {
public:
    virtual void ApplySettings() {}

    static void Describe(engine::TypeBuilder<CameraSettingsMod>& type);
};

/// Shadows for a menu scene: hard ones out to `ShadowDistance`, none at 0.
class CameraShadowSettingsMod : public CameraSettingsMod {
public:
    void ApplySettings() override;

    std::int32_t ShadowDistance = 100; ///< m
    engine::ShadowResolution ShadowResolution = engine::ShadowResolution::High;

    static void Describe(engine::TypeBuilder<CameraShadowSettingsMod>& type);
};

/// A texture drawn upside down on desktops is turned back by flipping its object.
class FlipVerticallyOnDevices : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<FlipVerticallyOnDevices>& type);

protected:
    void OnEnable() override;
};

} // namespace holdvane
