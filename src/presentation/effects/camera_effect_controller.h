#pragma once

#include "engine/render/image_effect.h"
#include "engine/scene/component.h"
#include "ui/core/window.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {
class Camera;
class PostProcessProfile;
class PostProcessVolume;
} // namespace engine

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

enum class MeshTypeOverride : std::int32_t;

/// The camera effects that can be switched one by one; the index into the controller's lists.
enum class CameraEffects : std::int32_t {
    AO = 0,
    Sun = 1,
    DOF = 2,
    Vortex = 3,
    Twirl = 4,
    Blackout = 5,
    Contouring = 6,
    Drunk = 7,
    MotionBlue = 8,
};
void Describe(engine::TypeBuilder<CameraEffects>& type);

/// The match camera's looks: the player's graphics setting (a post-processing profile, or none, among those the
/// device's class allows) and the single image effects that the power-ups' transitions switch on and off.
class CameraEffectController : public engine::Component {
public:
    static constexpr int EffectCount = 9;
    static constexpr const char* settingKey = "GraphicsSetting5";

    static engine::Ref<CameraEffectController> Instance() { return instance; }
    /// -1 for no post-processing, else the `Index` of an available setting; created with the default on first use.
    static std::int32_t GetGraphicsSetting();
    static void SetGraphicsSettings(std::int32_t value);
    /// -1, 0, 1 and round again.
    static void ToggleGraphics();
    static void ClampGraphics() { ToggleGraphics(); }
    static void ToggleSettings() { Refresh(); }
    static void Refresh() { RefreshCall.Raise(); }
    /// True without a post-processing look. The looks carry no haze, so the scene's fog does not depend on it.
    static bool FogAllowed() { return GetGraphicsSetting() == -1; }
    /// The stored setting's default: the first available setting marked as such, else 0.
    static std::int32_t DefaultSetting();

    void SetGraphics();
    /// Null without a look; values 3 and up stand for 0 to 2, as `SetGraphics` reads them, and a value past the
    /// profiles gives none.
    std::shared_ptr<engine::PostProcessProfile> GetActivePostProcessProfile() const;
    void SetEffect(CameraEffects effect, bool state);
    bool GetEffect(CameraEffects effect) const { return states[static_cast<std::size_t>(effect)]; }

    static inline engine::Event<> RefreshCall;

    /// The looks of the graphics setting, by its value.
    std::vector<std::shared_ptr<engine::PostProcessProfile>> profiles2;
    /// The post-processing volume the looks go to; the one on the same object when left empty.
    engine::Ref<engine::PostProcessVolume> volume;
    /// The effect component of each entry; empty where an entry has none.
    engine::Ref<engine::Component> postProcess, sun, vortex, twirl, blackout, edge, drunk;
    bool postProcessv2 = true;

    static void Describe(engine::TypeBuilder<CameraEffectController>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> Property();
    /// 3, 4 and 5 stand for 0, 1 and 2.
    static int ProfileIndex(int value) { return value >= 3 ? value - 3 : value; }
    void UpdateDepth();

    static inline engine::Ref<CameraEffectController> instance;
    engine::Ref<engine::Component> EffectOf(CameraEffects effect) const;

    static constexpr std::array<bool, EffectCount> depth{false, true, true, false, false, true, true, false, true};
    static constexpr std::array<bool, EffectCount> depthNormal{true,  false, false, false, false,
                                                               false, false, false, false};

    std::array<bool, EffectCount> states{};
    engine::Ref<engine::Camera> camera;
    engine::DepthTextureMode baseDepth{};
};

/// The graphics popup: one button for each look the device allows, and the slam camera's switch.
class GraphicsWindow : public Velmoran::UI::ModalWindow {
public:
    void UpdateSlamCamButton();
    void ToggleSlamCam();

    engine::Ref<engine::SceneObject> graphicsHeader;
    engine::Ref<engine::SceneObject> otherSettings;
    engine::Ref<engine::Transform> layout;
    /// One look's button, made under `layout`.
    engine::Ref<engine::SceneObject> buttonTemplate;
    engine::Ref<engine::SceneObject> slamCamOnMark;

    int ButtonCount() const { return static_cast<int>(buttons.size()); }

    static void Describe(engine::TypeBuilder<GraphicsWindow>& type);

protected:
    void OnWillShow() override;

private:
    bool built = false;
    std::vector<engine::Ref<engine::SceneObject>> buttons;
};

/// One look's button of the graphics popup: pressing it stores its look.
class GraphicsButton : public engine::Component {
public:
    engine::Ref<engine::Component> text;
    std::int32_t value = 0;

    void Choose() { CameraEffectController::SetGraphicsSettings(value); }

    static void Describe(engine::TypeBuilder<GraphicsButton>& type);
};

/// 30 frames a second while it is enabled, 60 again after.
class ApplyFrameLimit : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<ApplyFrameLimit>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

/// Its camera draws exactly while it is enabled.
class SetEnableCamera : public engine::Component {
public:
    engine::Ref<engine::Camera> cam;

    static void Describe(engine::TypeBuilder<SetEnableCamera>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

/// The voxel chunks' mesh style while it is enabled; a change rebuilds the map.
class SetMeshType : public engine::Component {
public:
    MeshTypeOverride meshType{};

    static void Describe(engine::TypeBuilder<SetMeshType>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

/// A post-processing profile loaded from `path` while it is enabled.
class SetPostProcessConfig : public engine::Component {
public:
    std::string path;
    std::shared_ptr<engine::PostProcessProfile> profile;
    engine::Ref<engine::PostProcessVolume> postProcess;

    static void Describe(engine::TypeBuilder<SetPostProcessConfig>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

/// A given post-processing profile while it is enabled.
class SetPostProcessProfile : public engine::Component {
public:
    std::shared_ptr<engine::PostProcessProfile> profile;
    engine::Ref<engine::PostProcessVolume> postProcess;

    static void Describe(engine::TypeBuilder<SetPostProcessProfile>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

/// A fraction of the screen's resolution while it is enabled.
class SetScreenResolution : public engine::Component {
public:
    float widthMod = 1;
    float heightMod = 1;

    static void Describe(engine::TypeBuilder<SetScreenResolution>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int nativeWidth = 0;
    int nativeHeight = 0;
};

/// Kept for scenes that carry it; the pipeline does not change.
class SetRenderPipeline : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SetRenderPipeline>& type);
};

/// A preview of quality levels by name: it reads the previewed level and finds the match camera's effect controller,
/// and changes nothing yet.
class ChangeGraphicsSettings : public engine::Component {
public:
    std::string settingName;
    std::vector<std::string> names{"Normal", "High", "Very High", "Ultra"};
    engine::Ref<engine::Camera> cam;
    engine::Ref<CameraEffectController> controller;

    /// The previewed level ("previewQualitySetting" of the cloud container, never below 0) and the controller.
    void InitController();
    void ChangeQualitySetting(std::int32_t next);
    std::int32_t Current() const { return current; }

    static void Describe(engine::TypeBuilder<ChangeGraphicsSettings>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnLevelLoaded() {}

    std::int32_t current = 0;
    bool subscribed = false;
};

/// A debugging aid: named groups of components that are switched on and off together.
class ComponentWithDescription {
public:
    std::vector<engine::Ref<engine::Component>> Components;
    std::string Description;
    std::int32_t SelectGroup = -1;
    bool Enabled = false;

    /// To the value, or to the other state without one; every listed component follows.
    void SwitchState(std::optional<bool> value = {});
    /// Another entry of that group was chosen: this one goes off.
    void GroupSelected(std::int32_t group);

    static void Describe(engine::TypeBuilder<ComponentWithDescription>& type);
};

class ComponentEnabler : public engine::Component {
public:
    std::vector<ComponentWithDescription> components;
    engine::Vector2 startPosition{0};
    engine::Vector2 buttonScale{0.1f, 0.1f};
    std::int32_t maxButtonsPerRow = 4;

    static void Describe(engine::TypeBuilder<ComponentEnabler>& type);
};

/// Smooths the seams along voxel edges: the picture through its material, with the depth picture.
class EdgeArtifactCorrection : public engine::ImageEffect {
public:
    engine::DepthTextureMode Needs() const override { return engine::DepthTextureMode::Depth; }
    static void Describe(engine::TypeBuilder<EdgeArtifactCorrection>& type);
};

} // namespace holdvane
