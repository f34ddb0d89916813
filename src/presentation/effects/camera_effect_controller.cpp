/*
 * Turns the stored graphics setting into the match camera's post-processing, and holds the
 * settings popup and small components that override a display option while enabled. A setting
 * travels from a popup button through `SetGraphicsSettings` into the stored property, whose
 * `ValueChanged` leads the controller to `SetGraphics`, which picks the profile and the shader
 * offset. Single effects go another way: `SetEffect` records a flag, switches the component and
 * recomputes the camera's depth textures from the recorded flags. The controller subscribes in
 * `OnCreate` and must unsubscribe in `OnDestroy`, since the property and the static refresh event
 * can outlive it.
 */
#include "presentation/effects/camera_effect_controller.h"

#include "data/service/data_service_interface.h"
#include "engine/core/time.h"
#include "engine/engine.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/shader.h"
#include "engine/render/window.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/cameras/virtual_camera_activator.h"
#include "presentation/performance/device_performance_settings.h"
#include "presentation/visuals/gameplay_visual_settings.h"
#include "tutorial/tutorial_handler.h"
#include "ui/controls/label.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

namespace holdvane {

using engine::Ref;

// The values double as indices into `states`, `depth` and `depthNormal`, so a new effect needs an
// entry here, a case in `EffectOf`, a slot in both depth tables and a larger `EffectCount`.
void Describe(engine::TypeBuilder<CameraEffects>& type) {
    type.Value("AO", CameraEffects::AO);
    type.Value("Sun", CameraEffects::Sun);
    type.Value("DOF", CameraEffects::DOF);
    type.Value("Vortex", CameraEffects::Vortex);
    type.Value("Twirl", CameraEffects::Twirl);
    type.Value("Blackout", CameraEffects::Blackout);
    type.Value("Contouring", CameraEffects::Contouring);
    type.Value("Drunk", CameraEffects::Drunk);
    type.Value("MotionBlue", CameraEffects::MotionBlue);
}

// The stored setting.

std::int32_t CameraEffectController::DefaultSetting() {
    for (const auto& setting : DevicePerformanceSettings::activeQualitySettings.availableGraphics)
        if (setting.Default)
            return setting.Index;
    // Also reached when the list of available settings is empty.
    return 0;
}

// Looks the property up afresh on each call, so callers must handle null for as long as there is
// no data service. The local container is used, unlike the preview level further down, which is
// read from the cloud one.
std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> CameraEffectController::Property() {
    const auto& data = Velmoran::Core::Data;
    if (!data)
        return nullptr;
    return data->GetProperty<std::int32_t>(settingKey, DefaultSetting(),
                                           Velmoran::Data::ContainerKey(data->DefaultLocalContainerKey()));
}

std::int32_t CameraEffectController::GetGraphicsSetting() {
    // Before the data service exists the answer is the device's default, so a look can be chosen
    // without storage.
    const auto property = Property();
    return property ? property->Value() : DefaultSetting();
}

void CameraEffectController::SetGraphicsSettings(std::int32_t value) {
    // Without the data service the value is dropped, not queued.
    if (const auto property = Property())
        property->SetValue(value);
}

void CameraEffectController::ToggleGraphics() {
    const std::int32_t value = GetGraphicsSetting();
    // Steps -1 to 0, 0 to 1 and 1 to -1. A stored 2 or higher, such as 4, also goes to -1, so
    // toggling never arrives at those values.
    SetGraphicsSettings(value >= 1 ? -1 : value + 1);
}

// The controller.

void CameraEffectController::OnCreate() {
    // The controller created last becomes the shared instance, replacing an earlier one.
    instance = *this;
    camera = GetComponent<engine::Camera>();
    // Must be read before an effect is switched, because `UpdateDepth` starts from this value each
    // time and would otherwise keep an effect's request for good.
    if (camera)
        baseDepth = camera->depthTextureMode;
    if (!volume)
        volume = GetComponent<engine::PostProcessVolume>();
    // The single effects wait, off, for whatever calls for them; the ambient occlusion goes with the look.
    for (int i = 0; i < EffectCount; ++i)
        if (i != static_cast<int>(CameraEffects::AO))
            if (const auto effect = EffectOf(static_cast<CameraEffects>(i)))
                effect->SetEnabled(false);
    // The new value is ignored here because `SetGraphics` reads the setting itself. If there is no
    // property at this moment, later changes reach this controller only through `RefreshCall`.
    if (const auto property = Property())
        property->ValueChanged.Add(this, [this](std::int32_t) { SetGraphics(); });
    SetGraphics();
    RefreshCall.Add(this, &CameraEffectController::SetGraphics);
}

// Maps an effect to its component. DOF and MotionBlue have none and give an empty reference, as
// does a number outside the enumeration, so callers test the result. Leaving out a default case
// lets the compiler warn about an unhandled enumerator.
engine::Ref<engine::Component> CameraEffectController::EffectOf(CameraEffects effect) const {
    switch (effect) {
    case CameraEffects::AO: return postProcess;
    case CameraEffects::Sun: return sun;
    case CameraEffects::Vortex: return vortex;
    case CameraEffects::Twirl: return twirl;
    case CameraEffects::Blackout: return blackout;
    case CameraEffects::Contouring: return edge;
    case CameraEffects::Drunk: return drunk;
    case CameraEffects::DOF:
    case CameraEffects::MotionBlue: return {};
    }
    return {};
}

void CameraEffectController::OnDestroy() {
    if (const auto property = Property())
        property->ValueChanged.RemoveAll(this);
    RefreshCall.RemoveAll(this);
    // Cleared only while it still points here, so destroying an older controller does not
    // unregister a newer one.
    if (instance.Get() == this)
        instance = {};
}

void CameraEffectController::SetGraphics() {
    // The stored value is folded first: 4 becomes 1 and selects `profiles2[1]`, while -1 passes
    // through unchanged and turns the volume off.
    const int value = ProfileIndex(GetGraphicsSetting());
    postProcessv2 = true;
    // With an index past the list, or an empty list, the volume keeps the profile it already has.
    if (volume && value >= 0 && value < static_cast<int>(profiles2.size()))
        volume->profile = profiles2[static_cast<std::size_t>(value)];
    if (volume)
        volume->SetEnabled(value >= 0);
    // Without a look the offset is 1. With one it is 0.8 until the tutorial is completed and 0.9
    // after, picked up the next time this method runs. As a shader global it is set even when the
    // camera has no volume.
    const float hdr = value == -1 ? 1.f : (TutorialHandler::TutorialCompleted() ? 0.9f : 0.8f);
    engine::Shader::SetGlobalFloat("_HDRoffset", hdr);
    GameplayVisualSettings::RefreshFog();
}

std::shared_ptr<engine::PostProcessProfile> CameraEffectController::GetActivePostProcessProfile() const {
    // A camera without looks of its own has the volume's profile while the volume is on.
    if (profiles2.empty())
        return volume && volume->Enabled() ? volume->profile : nullptr;
    const int value = ProfileIndex(GetGraphicsSetting());
    if (value < 0 || value >= static_cast<int>(profiles2.size()))
        return nullptr;
    return profiles2[static_cast<std::size_t>(value)];
}

void CameraEffectController::SetEffect(CameraEffects effect, bool state) {
    // A negative value turns into a very large unsigned index, so the single upper bound below
    // rejects both ends.
    const auto i = static_cast<std::size_t>(effect);
    if (i >= states.size())
        return;
    // Recorded even when the effect has no component: DOF and MotionBlue act only through this
    // flag, which makes the camera produce a depth texture.
    states[i] = state;
    if (const auto component = EffectOf(effect))
        component->SetEnabled(state);
    UpdateDepth();
}

// Rebuilds the mode from the base and the active flags instead of clearing single bits, because
// effects share them. With Sun and Blackout both on, switching Sun off still leaves Depth
// requested by Blackout.
void CameraEffectController::UpdateDepth() {
    // What the camera needed before any effect was switched stays.
    int mode = static_cast<int>(baseDepth);
    for (std::size_t i = 0; i < states.size(); ++i) {
        if (!states[i])
            continue;
        if (depth[i])
            mode |= static_cast<int>(engine::DepthTextureMode::Depth);
        if (depthNormal[i])
            mode |= static_cast<int>(engine::DepthTextureMode::DepthNormals);
    }
    if (camera)
        camera->depthTextureMode = static_cast<engine::DepthTextureMode>(mode);
}

// The camera, its base depth mode and the effect flags are runtime state and are not registered;
// the first two are taken from the object in `OnCreate`.
void CameraEffectController::Describe(engine::TypeBuilder<CameraEffectController>& type) {
    type.Base<engine::Component>();
    type.Field("profiles2", &CameraEffectController::profiles2);
    type.Field("volume", &CameraEffectController::volume);
    type.Field("postProcess", &CameraEffectController::postProcess);
    type.Field("sun", &CameraEffectController::sun);
    type.Field("vortex", &CameraEffectController::vortex);
    type.Field("twirl", &CameraEffectController::twirl);
    type.Field("blackout", &CameraEffectController::blackout);
    type.Field("edge", &CameraEffectController::edge);
    type.Field("drunk", &CameraEffectController::drunk);
    type.Command("SetGraphics", &CameraEffectController::SetGraphics);
    type.Command("ToggleGraphics", &CameraEffectController::ToggleGraphics);
}

// The popup.

void GraphicsWindow::OnWillShow() {
    ModalWindow::OnWillShow();
    // The buttons are made on the first showing and kept, so the looks available at that moment
    // decide the list. Later showings run only the base class's part.
    if (built)
        return;
    built = true;
    const auto& available = DevicePerformanceSettings::activeQualitySettings.availableGraphics;
    // A single look leaves nothing to choose, so the header, the other settings and the buttons
    // appear from two looks up.
    const bool choice = available.size() >= 2;
    if (graphicsHeader)
        graphicsHeader->SetActive(choice);
    if (otherSettings)
        otherSettings->SetActive(choice);
    if (choice && buttonTemplate && layout)
        for (const auto& setting : available) {
            engine::SceneObject& made = engine::Instantiate(*buttonTemplate, {.parent = layout, .active = true});
            // A template without a `GraphicsButton` is still placed and counted by `ButtonCount`,
            // but carries no value.
            if (const auto button = made.GetComponent<GraphicsButton>()) {
                button->value = setting.Index;
                // `text` is held as a plain component, so the cast checks that it really is a
                // label; if not, the button works but keeps its template's caption.
                if (auto* label = dynamic_cast<Velmoran::UI::Label*>(button->text.Get()))
                    label->SetTextDirectly(setting.Name);
            }
            buttons.emplace_back(&made);
        }
    UpdateSlamCamButton();
}

// The mark is set from the stored option, not from a copy in the window, so it shows what was
// really stored.
void GraphicsWindow::UpdateSlamCamButton() {
    if (slamCamOnMark)
        slamCamOnMark->SetActive(VirtualCameraActivator::GetSlamCamProperty());
}

// Without the property nothing is flipped, and the mark is simply set again. A successful change
// is saved right away instead of waiting for a later save.
void GraphicsWindow::ToggleSlamCam() {
    if (const auto property = VirtualCameraActivator::SlamCamProperty()) {
        property->SetValue(!property->Value());
        if (Velmoran::Core::Data)
            Velmoran::Core::Data->SaveAllImmediately();
    }
    UpdateSlamCamButton();
}

void GraphicsWindow::Describe(engine::TypeBuilder<GraphicsWindow>& type) {
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("graphicsHeader", &GraphicsWindow::graphicsHeader);
    type.Field("otherSettings", &GraphicsWindow::otherSettings);
    type.Field("layout", &GraphicsWindow::layout);
    type.Field("buttonTemplate", &GraphicsWindow::buttonTemplate);
    type.Field("slamCamOnMark", &GraphicsWindow::slamCamOnMark);
    type.Command("ToggleSlamCam", &GraphicsWindow::ToggleSlamCam);
}

void GraphicsButton::Describe(engine::TypeBuilder<GraphicsButton>& type) {
    type.Base<engine::Component>();
    type.Field("text", &GraphicsButton::text);
    type.Field("value", &GraphicsButton::value);
    // Storing the value is all the button does; the controller applies the look when it hears the
    // property change.
    type.Command("Choose", &GraphicsButton::Choose);
}

// Options a scene sets while it is enabled.

void ApplyFrameLimit::OnEnable() {
    engine::Time::SetTargetFrameRate(30);
}

// The rate found on enabling is not remembered, so leaving sets 60 whatever it was before.
void ApplyFrameLimit::OnDisable() {
    engine::Time::SetTargetFrameRate(60);
}

void ApplyFrameLimit::Describe(engine::TypeBuilder<ApplyFrameLimit>& type) {
    type.Base<engine::Component>();
}

void SetEnableCamera::OnEnable() {
    // A camera assigned in the scene wins; otherwise the one on the same object is looked up once
    // and kept for `OnDisable`.
    if (!cam)
        cam = GetComponent<engine::Camera>();
    if (cam)
        cam->SetEnabled(true);
}

void SetEnableCamera::OnDisable() {
    if (cam)
        cam->SetEnabled(false);
}

void SetEnableCamera::Describe(engine::TypeBuilder<SetEnableCamera>& type) {
    type.Base<engine::Component>();
    type.Field("cam", &SetEnableCamera::cam);
}

void SetMeshType::OnEnable() {
    Chunk::SetMeshTypeOverride(meshType);
}

// Ends the override altogether; one that was set before this component was enabled does not come
// back.
void SetMeshType::OnDisable() {
    Chunk::SetMeshTypeOverride(MeshTypeOverride::None);
}

void SetMeshType::Describe(engine::TypeBuilder<SetMeshType>& type) {
    type.Base<engine::Component>();
    type.Field("meshType", &SetMeshType::meshType);
}

// Loads again at each enabling. The volume is looked up before the path is tested, so `OnDisable`
// has a volume to switch off even when the path is empty.
void SetPostProcessConfig::OnEnable() {
    if (!postProcess)
        postProcess = GetComponent<engine::PostProcessVolume>();
    if (!postProcess || path.empty())
        return;
    // A profile that does not load leaves the volume as it is.
    if (auto loaded = engine::Resources::Load<engine::PostProcessProfile>(path)) {
        // The member shares ownership of the profile, so it stays loaded even if the volume is
        // later given another.
        profile = std::move(loaded);
        postProcess->profile = profile;
        postProcess->SetEnabled(true);
    }
}

// Only switches the volume off; the loaded profile stays assigned to it.
void SetPostProcessConfig::OnDisable() {
    if (postProcess)
        postProcess->SetEnabled(false);
}

void SetPostProcessConfig::Describe(engine::TypeBuilder<SetPostProcessConfig>& type) {
    type.Base<engine::Component>();
    type.Field("path", &SetPostProcessConfig::path);
    type.Field("postProcess", &SetPostProcessConfig::postProcess);
}

// Works like `SetPostProcessConfig` but with a profile already at hand, so nothing is loaded.
// Without one, the volume is left as it is on enabling, yet still goes off on disabling.
void SetPostProcessProfile::OnEnable() {
    if (!postProcess)
        postProcess = GetComponent<engine::PostProcessVolume>();
    if (!profile || !postProcess)
        return;
    postProcess->profile = profile;
    postProcess->SetEnabled(true);
}

void SetPostProcessProfile::OnDisable() {
    if (postProcess)
        postProcess->SetEnabled(false);
}

void SetPostProcessProfile::Describe(engine::TypeBuilder<SetPostProcessProfile>& type) {
    type.Base<engine::Component>();
    type.Field("profile", &SetPostProcessProfile::profile);
    type.Field("postProcess", &SetPostProcessProfile::postProcess);
}

// The size is taken once, at creation, so that scaling starts from the native size each time. With
// 1920 and a `widthMod` of 0.5, a second enabling gives 960 again, not 480.
void SetScreenResolution::OnCreate() {
    const engine::Vector2Int size = engine::Engine::System<engine::Window>().Size();
    nativeWidth = size.x;
    nativeHeight = size.y;
}

void SetScreenResolution::OnEnable() {
    auto& window = engine::Engine::System<engine::Window>();
    // The cast drops the fraction: 1366 at 0.75 is 1024.5 and becomes 1024.
    window.SetSize({static_cast<int>(widthMod * static_cast<float>(nativeWidth)),
                    static_cast<int>(heightMod * static_cast<float>(nativeHeight))});
    window.SetFullscreen(true);
}

void SetScreenResolution::OnDisable() {
    auto& window = engine::Engine::System<engine::Window>();
    window.SetSize({nativeWidth, nativeHeight});
    window.SetFullscreen(true);
}

void SetScreenResolution::Describe(engine::TypeBuilder<SetScreenResolution>& type) {
    type.Base<engine::Component>();
    type.Field("widthMod", &SetScreenResolution::widthMod);
    type.Field("heightMod", &SetScreenResolution::heightMod);
}

void SetRenderPipeline::Describe(engine::TypeBuilder<SetRenderPipeline>& type) {
    type.Base<engine::Component>();
}

void EdgeArtifactCorrection::Describe(engine::TypeBuilder<EdgeArtifactCorrection>& type) {
    type.Base<engine::ImageEffect>();
}

// The quality preview.

void ChangeGraphicsSettings::InitController() {
    if (Velmoran::Core::Data)
        if (const auto preview = Velmoran::Core::Data->GetProperty<std::int32_t>(
                "previewQualitySetting", 0,
                Velmoran::Data::ContainerKey(Velmoran::Core::Data->DefaultCloudContainerKey())))
            current = std::max(preview->Value(), 0);
    if (const auto& gameplay = MultiplayerInitVoxel::GameplayCamera)
        controller = gameplay->GetComponent<CameraEffectController>();
}

void ChangeGraphicsSettings::ChangeQualitySetting(std::int32_t) {}

void ChangeGraphicsSettings::OnStart() {
    InitController();
    if (const auto match = GameManager::Instance()) {
        match->LevelLoaded.Add(this, &ChangeGraphicsSettings::OnLevelLoaded);
        // Remembers that a match was there to subscribe to, so `OnDestroy` does no lookup
        // otherwise.
        subscribed = true;
    }
}

void ChangeGraphicsSettings::OnDestroy() {
    // The match is asked for again instead of being kept, since it may be gone by now.
    if (subscribed)
        if (const auto match = GameManager::Instance())
            match->LevelLoaded.RemoveAll(this);
}

void ChangeGraphicsSettings::Describe(engine::TypeBuilder<ChangeGraphicsSettings>& type) {
    type.Base<engine::Component>();
    type.Field("settingName", &ChangeGraphicsSettings::settingName);
    type.Field("names", &ChangeGraphicsSettings::names);
    type.Field("cam", &ChangeGraphicsSettings::cam);
    type.Field("controller", &ChangeGraphicsSettings::controller);
    type.Command("InitController", &ChangeGraphicsSettings::InitController);
    type.Command("ChangeQualitySetting", &ChangeGraphicsSettings::ChangeQualitySetting);
}

// Component groups.

void ComponentWithDescription::SwitchState(std::optional<bool> value) {
    // Without a value the state flips. The components are set even when the state stays the same,
    // which brings back in line one that was switched elsewhere.
    Enabled = value.value_or(!Enabled);
    for (const auto& component : Components)
        if (component)
            component->SetEnabled(Enabled);
}

// An entry whose own group was chosen goes off whether or not it is the chosen one, so a caller
// that tells the whole group has to switch the chosen entry on afterwards. Entries left at the
// default -1 react only to -1.
void ComponentWithDescription::GroupSelected(std::int32_t group) {
    if (group == SelectGroup)
        SwitchState(false);
}

// No base is registered because this is a plain class, held by value in the list of
// `ComponentEnabler`.
void ComponentWithDescription::Describe(engine::TypeBuilder<ComponentWithDescription>& type) {
    type.Field("Components", &ComponentWithDescription::Components);
    type.Field("Description", &ComponentWithDescription::Description);
    type.Field("SelectGroup", &ComponentWithDescription::SelectGroup);
    type.Field("Enabled", &ComponentWithDescription::Enabled);
}

void ComponentEnabler::Describe(engine::TypeBuilder<ComponentEnabler>& type) {
    type.Base<engine::Component>();
    type.Field("components", &ComponentEnabler::components);
    type.Field("startPosition", &ComponentEnabler::startPosition);
    type.Field("buttonScale", &ComponentEnabler::buttonScale);
    type.Field("maxButtonsPerRow", &ComponentEnabler::maxButtonsPerRow);
}

} // namespace holdvane
