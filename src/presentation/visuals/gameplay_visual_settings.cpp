/*
 * Chooses the look of a match, applies it to the engine and plays pooled gameplay sounds. The
 * player's stored options, scene components and level elements each write an environment ID into a
 * tier of AssignedSettings; GetEnvironmentID picks the winner, ChangeSettings copies its entry
 * into ActiveEnvironmentSettings, and ApplySettings pushes that copy to gravity, camera, fog, sun,
 * materials, particles and snow. Sounds take their own path: PreloadAudioSources fills audioPool
 * and the PlayAudio methods draw on it. The state is static and shared, so whatever Initialize
 * sets up has to be undone by Deinitialize.
 */
#include "presentation/visuals/gameplay_visual_settings.h"

#include "app/states/gameplay_state.h"
#include "data/service/data_service_interface.h"
#include "data/service/stored_property.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/quality.h"
#include "engine/render/render_settings.h"
#include "engine/render/shader.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "foundation/timing/timing_update.h"
#include "foundation/util/object_serializer.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "framework/util/smart_property.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "presentation/audio/core_audio_source.h"
#include "presentation/cameras/camera_settings_manager.h"
#include "presentation/cameras/car_cameras.h"
#include "presentation/effects/camera_effect_controller.h"
#include "presentation/performance/device_performance_settings.h"
#include "presentation/visuals/game_light.h"
#include "progression/live/special_event_module.h"
#include "progression/loot/custom_random.h"
#include "vehicle/dynamics/car_dynamics.h"
#include "vehicle/wheels/wheel.h"
#include "voxel/objects/materials/material_manager.h"
#include "voxel/storage/chunk.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

namespace {

using Velmoran::Core;

// The player's saved choices are found by these names, so a changed name would no longer reach the
// value stored under the old one.
constexpr std::string_view MeshTypeKey = "gameplay_MeshType";
constexpr std::string_view ColorTypeKey = "gameplay_ColorType";
constexpr std::string_view EnvironmentTypeKey = "gameplay_EnvironmentType";
constexpr std::string_view EnvironmentMaterialKey = "gameplay_EnvironmentMaterialType";
constexpr std::string_view EnvironmentInstancingMaterialKey = "gameplay_EnvironmentInstancingMaterialType";
constexpr float DefaultSnowDuration = 180; ///< s, for a match without a time limit

// The target is assigned only once Deserialize has returned, so an empty or unreadable text leaves
// it as it was. One bad section costs a warning and does not stop the others from loading.
template <class T>
void ReadStored(const std::string& text, T& target, std::string_view what) {
    if (text.empty())
        return;
    try {
        target = Velmoran::ObjectSerializer::Deserialize<T>(text);
    } catch (const std::exception& reason) {
        engine::LogWarning("The stored {} of the gameplay visuals do not read ({})", what, reason.what());
    }
}

// Takes the first camera found: the car rig's, then the multiplayer one, then the game manager's.
// A rig without a camera in it falls through to the next source. The result can be null, so
// callers have to test it.
engine::Ref<engine::Camera> GameplayCamera() {
    if (const auto& rig = CameraSettingsManager::Instance().CarCamera())
        if (const auto camera = rig->Object().GetComponentInChildren<engine::Camera>())
            return camera;
    if (MultiplayerInitVoxel::GameplayCamera)
        return MultiplayerInitVoxel::GameplayCamera;
    const auto manager = GameManager::Instance();
    return manager ? manager->GameCamera : engine::Ref<engine::Camera>{};
}

} // namespace

void Describe(engine::TypeBuilder<GameplayVisualSettingTiers>& type) {
    type.Value("SceneryTier", GameplayVisualSettingTiers::SceneryTier)
        .Value("LevelTier", GameplayVisualSettingTiers::LevelTier)
        .Value("PlayersChoiceTier", GameplayVisualSettingTiers::PlayersChoiceTier)
        .Value("SceneryTierForce", GameplayVisualSettingTiers::SceneryTierForce)
        .Value("LevelTierForce", GameplayVisualSettingTiers::LevelTierForce);
}

void Describe(engine::TypeBuilder<CameraBackgroundSettings>& type) {
    type.Value("Skybox", CameraBackgroundSettings::Skybox).Value("Color", CameraBackgroundSettings::Color);
}

void Describe(engine::TypeBuilder<ColorTypeOverride>& type) {
    type.Value("Default", ColorTypeOverride::Default)
        .Value("Grayscale", ColorTypeOverride::Grayscale)
        .Value("Negative", ColorTypeOverride::Negative)
        .Value("Sepia", ColorTypeOverride::Sepia);
}

void CameraMountedParticles::Describe(engine::TypeBuilder<CameraMountedParticles>& type) {
    type.Field("particleID", &CameraMountedParticles::particleID);
    type.Field("position", &CameraMountedParticles::position);
    type.Field("rotation", &CameraMountedParticles::rotation);
}

void GameplayEnvironmentSettings::Describe(engine::TypeBuilder<GameplayEnvironmentSettings>& type) {
    using S = GameplayEnvironmentSettings;
    type.Field("ID", &S::ID);
    type.Field("storeIDKey", &S::storeIDKey);
    type.Field("cameraBackgroundSetting", &S::cameraBackgroundSetting);
    type.Field("backgroundColor", &S::backgroundColor);
    type.Field("skyboxName", &S::skyboxName);
    type.Field("skyDecoration", &S::skyDecoration);
    type.Field("cameraParticles", &S::cameraParticles);
    type.Field("DirectionalIntensity", &S::DirectionalIntensity);
    type.Field("NightChance", &S::NightChance);
    type.Field("ambient", &S::ambient);
    type.Field("ambientColor", &S::ambientColor);
    type.Field("fog", &S::fog);
    type.Field("fogColor", &S::fogColor);
    type.Field("fogDensity", &S::fogDensity);
    type.Field("wheelAnchoredParticles", &S::wheelAnchoredParticles);
    type.Field("wheelParticlesRotation", &S::wheelParticlesRotation);
    type.Field("gravity", &S::gravity);
    type.Field("debrisGravity", &S::debrisGravity);
}

// The first entry with the ID wins. An unknown ID is logged and answered with the entry named
// "Default", and if that is absent too, with `fallback`, so the caller gets a valid reference in
// every case. The reference points into the node, which is why ChangeSettings keeps a copy.
const GameplayEnvironmentSettings& GameplayVisualsConfigNode::GetEnvironmentSettings(std::string_view id) const {
    for (const GameplayEnvironmentSettings& environment : environmentSettings)
        if (environment.ID == id)
            return environment;
    Velmoran::Log::Error("Environment settings with ID " + std::string(id) + " not found, returning Default");
    for (const GameplayEnvironmentSettings& environment : environmentSettings)
        if (environment.ID == "Default")
            return environment;
    return fallback;
}

std::shared_ptr<engine::Material> GameplayVisualsConfigNode::GetDefaultMaterial() {
    return environmentMaterials.GetInstance(DefaultMaterial, true);
}

// Registered through AfterRead in Describe. The containers are also described as fields of their
// own, so a non-empty text here replaces what the matching field held, while an empty one leaves
// it.
void GameplayVisualsConfigNode::OnDeserialization() {
    ReadStored(skyboxRefsSerialized, skyboxReferences, "skyboxes");
    ReadStored(skyDecorationRefsSerialized, skyDecorationReferences, "sky decorations");
    ReadStored(environmentMaterialsSerialized, environmentMaterials, "environment materials");
    ReadStored(particleRefsSerialized, particleReferences, "particles");
    ReadStored(cameraIntrosRefsSerialized, cameraIntros, "camera intros");
}

void GameplayVisualsConfigNode::Describe(engine::TypeBuilder<GameplayVisualsConfigNode>& type) {
    using N = GameplayVisualsConfigNode;
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("environmentSettings", &N::environmentSettings);
    type.Field("DefaultMaterial", &N::DefaultMaterial);
    type.Field("DefaultInstancingMaterial", &N::DefaultInstancingMaterial);
    type.Field("BloodParticle", &N::BloodParticle);
    type.Field("HealingParticle", &N::HealingParticle);
    type.Field("MarchingStoreKey", &N::MarchingStoreKey);
    type.Field("SmoothStoreKey", &N::SmoothStoreKey);
    type.Field("HexStoreKey", &N::HexStoreKey);
    type.Field("NegativeStoreKey", &N::NegativeStoreKey);
    type.Field("SepiaStoreKey", &N::SepiaStoreKey);
    type.Field("GrayscaleStoreKey", &N::GrayscaleStoreKey);
    type.Field("skyboxRefsSerialized", &N::skyboxRefsSerialized);
    type.Field("skyDecorationRefsSerialized", &N::skyDecorationRefsSerialized);
    type.Field("environmentMaterialsSerialized", &N::environmentMaterialsSerialized);
    type.Field("particleRefsSerialized", &N::particleRefsSerialized);
    type.Field("cameraIntrosRefsSerialized", &N::cameraIntrosRefsSerialized);
    type.Field("skyboxReferences", &N::skyboxReferences);
    type.Field("skyDecorationReferences", &N::skyDecorationReferences);
    type.Field("environmentMaterials", &N::environmentMaterials);
    type.Field("particleReferences", &N::particleReferences);
    type.Field("cameraIntros", &N::cameraIntros);
    type.Field("defaultIntros", &N::defaultIntros);
    type.Field("audioIDs", &N::audioIDs);
    type.AfterRead(&N::OnDeserialization);
}

// When DelayInit() returns true nothing is set up in this call, and the module is not marked as
// initialized.
void GameplayVisualSettings::Initialize() {
    if (DelayInit())
        return;
    if (Core::Config)
        configNode = Core::Config->GetConfigNode<GameplayVisualsConfigNode>(GameplayVisualsConfigNode::ConfigKey);
    // The node has to be looked up before these two steps: the material options take their
    // defaults from it, and the sound pools take their list of keys.
    CreateStoredOptions();
    PreloadAudioSources();
    SetIsInitialized(true);
}

// Ends what may still call into the module first, the snow routine and the option listeners, and
// only then lets go of the options and the node.
void GameplayVisualSettings::Deinitialize() {
    audioPool.clear();
    KillSnow();
    // Listeners come off under the same &optionsListener they were added with, and before the
    // property is let go. The two material options have no listener, so they are only reset.
    if (meshTypeOption)
        meshTypeOption->ValueChanged.RemoveAll(&optionsListener);
    if (environmentOption)
        environmentOption->ValueChanged.RemoveAll(&optionsListener);
    if (colorTypeOption)
        colorTypeOption->ValueChanged.RemoveAll(&optionsListener);
    meshTypeOption.reset();
    colorTypeOption.reset();
    environmentOption.reset();
    materialOption.reset();
    instancingMaterialOption.reset();
    // The node was the stopped services' configuration: until the next services start, there is none.
    configNode.reset();
    SetIsInitialized(false);
}

// The player's options.

void GameplayVisualSettings::CreateStoredOptions() {
    meshTypeOption = Velmoran::CloudProperty<std::int32_t>(MeshTypeKey, 0);
    colorTypeOption = Velmoran::CloudProperty<std::int32_t>(ColorTypeKey, 0);
    environmentOption = Velmoran::CloudProperty<std::string>(EnvironmentTypeKey, "");
    // Without a node the default is empty, and ApplyMaterials then has nothing to look up anyway,
    // since it returns early.
    materialOption =
        Velmoran::CloudProperty<std::string>(EnvironmentMaterialKey, configNode ? configNode->DefaultMaterial : "");
    instancingMaterialOption = Velmoran::CloudProperty<std::string>(
        EnvironmentInstancingMaterialKey, configNode ? configNode->DefaultInstancingMaterial : "");
    // The listener covers later changes only, so the value already stored is handed to its tier by
    // an explicit call as well.
    if (environmentOption) {
        environmentOption->ValueChanged.Add(&optionsListener, [](const std::string& id) {
            AssignSetting(GameplayVisualSettingTiers::PlayersChoiceTier, id);
        });
        AssignSetting(GameplayVisualSettingTiers::PlayersChoiceTier, environmentOption->Value());
    }
    // The mesh type follows the same pattern, with Chunk holding the override instead of a tier.
    if (meshTypeOption) {
        meshTypeOption->ValueChanged.Add(&optionsListener, [](std::int32_t type) {
            Chunk::SetMeshTypeOverride(static_cast<MeshTypeOverride>(type));
        });
        Chunk::SetMeshTypeOverride(static_cast<MeshTypeOverride>(meshTypeOption->Value()));
    }
    // A colour effect chosen while a match runs colours it at once; the next match takes it when it loads.
    if (colorTypeOption)
        colorTypeOption->ValueChanged.Add(&optionsListener, [](std::int32_t) {
            if (GameplayState::IsInGame())
                ApplyColorEffect();
        });
}

// Before the options exist, and again after Deinitialize, the answer is None rather than the
// player's stored choice.
MeshTypeOverride GameplayVisualSettings::MeshType() {
    return meshTypeOption ? static_cast<MeshTypeOverride>(meshTypeOption->Value()) : MeshTypeOverride::None;
}

void GameplayVisualSettings::SetMeshType(MeshTypeOverride type) {
    if (!meshTypeOption)
        return;
    // Chunk learns of the new type through the listener added in CreateStoredOptions, so it is not
    // called here. Saving is a step of its own.
    meshTypeOption->SetValue(static_cast<std::int32_t>(type));
    Velmoran::SaveStoredProperty(MeshTypeKey);
}

ColorTypeOverride GameplayVisualSettings::ColorType() {
    return colorTypeOption ? static_cast<ColorTypeOverride>(colorTypeOption->Value()) : ColorTypeOverride::Default;
}

// During a match the listener regrades the cameras as soon as the value is set. Without the
// options the call has no effect.
void GameplayVisualSettings::SetColorType(ColorTypeOverride type) {
    if (!colorTypeOption)
        return;
    colorTypeOption->SetValue(static_cast<std::int32_t>(type));
    Velmoran::SaveStoredProperty(ColorTypeKey);
}

std::string GameplayVisualSettings::EnvironmentSettings() {
    return environmentOption ? environmentOption->Value() : std::string();
}

// The listener passes the ID on to PlayersChoiceTier. The running look stays as it is until
// settings are next chosen, and even then a higher tier may win over the player's choice.
void GameplayVisualSettings::SetEnvironmentSettings(std::string id) {
    if (!environmentOption)
        return;
    environmentOption->SetValue(std::move(id));
    Velmoran::SaveStoredProperty(EnvironmentTypeKey);
}

std::string GameplayVisualSettings::EnvironmentMaterialSettings() {
    return materialOption ? materialOption->Value() : std::string();
}

// No listener watches this option: ApplyMaterials reads it when it runs, so a new material shows
// from the next time settings are applied.
void GameplayVisualSettings::SetEnvironmentMaterialSettings(std::string id) {
    if (!materialOption)
        return;
    materialOption->SetValue(std::move(id));
    Velmoran::SaveStoredProperty(EnvironmentMaterialKey);
}

std::string GameplayVisualSettings::EnvironmentInstancingMaterialSettings() {
    return instancingMaterialOption ? instancingMaterialOption->Value() : std::string();
}

// Choosing the look.

void GameplayVisualSettings::AssignSetting(GameplayVisualSettingTiers tier, std::string id) {
    // A tier holds one ID, and a later assignment replaces the earlier. An empty ID leaves the
    // tier without a say, which is how the scene parts below withdraw theirs.
    AssignedSettings[tier] = std::move(id);
}

// The highest tier whose ID the node knows wins, whatever order the map yields them in. Say tiers
// of value 1, 2 and 3 hold "A", "B" and an ID the node lacks: 1 is taken, 2 replaces it, 3 is
// passed over, and the result is "B". With no usable tier the result is empty.
std::string GameplayVisualSettings::GetEnvironmentID() {
    // The event comes before the tiers and before the node check, so it overrides even the forced
    // tiers and is answered without a node.
    if (SpecialEventModule::Xmas())
        return std::string(XmasID);
    if (!configNode)
        return {};
    std::string winner;
    std::optional<GameplayVisualSettingTiers> best;
    for (const auto& [tier, id] : AssignedSettings) {
        if (id.empty() || (best && *best >= tier))
            continue;
        const auto& environments = configNode->environmentSettings;
        // Checking the ID here lets a misspelt or removed environment give way to a lower tier.
        // Otherwise it would win, and GetEnvironmentSettings would turn it into "Default".
        if (std::ranges::any_of(environments,
                                [&id = id](const GameplayEnvironmentSettings& e) { return e.ID == id; })) {
            best = tier;
            winner = id;
        }
    }
    return winner;
}

void GameplayVisualSettings::ChangeSettings(std::string id) {
    if (!configNode) {
        Velmoran::Log::Error("GameplayVisual Config missing, can't change Environment settings.");
        return;
    }
    // A caller that names an environment bypasses the tiers and the event; an empty ID asks for
    // the usual choice.
    if (id.empty())
        id = GetEnvironmentID();
    // This is a copy, so the night's replacement below changes the active look and not the node's
    // entry.
    ActiveEnvironmentSettings = configNode->GetEnvironmentSettings(id);
    hasActiveEnvironment = true;
    // Night replaces the whole entry, gravity and particles included, not just the light. The
    // chance is drawn anew at each call, so applying the same environment twice can give day once
    // and night once. Where the quality has no night mode or the chance is 0, nothing is drawn.
    if (DevicePerformanceSettings::activeQualitySettings.NightMode && ActiveEnvironmentSettings.NightChance > 0 &&
        CustomRandom::Chance(ActiveEnvironmentSettings.NightChance))
        ActiveEnvironmentSettings = configNode->GetEnvironmentSettings(NightID);
}

// Applying it.

void GameplayVisualSettings::ApplySettings(const std::string& id) {
    // Without the module the match keeps the scene's own gravity, light and sky: the defaults of an environment
    // would replace them with values nobody chose.
    if (!configNode)
        return;
    // This has to come first, as everything below reads the ActiveEnvironmentSettings that it
    // fills.
    ChangeSettings(id);
    const auto& quality = DevicePerformanceSettings::activeQualitySettings;
    // Gravity and frame rate are set whether or not a match is running; the look itself waits for
    // IsInGame().
    engine::Physics::Instance().SetGravity(ActiveEnvironmentSettings.gravity);
    engine::Time::SetTargetFrameRate(quality.TargetFPS);
    if (GameplayState::IsInGame()) {
        if (const engine::Ref<engine::Camera> camera = GameplayCamera()) {
            // With a plain colour the skybox in the render settings is left alone, as the camera's
            // clear mode alone decides which of the two is drawn.
            if (ActiveEnvironmentSettings.cameraBackgroundSetting == CameraBackgroundSettings::Color) {
                camera->clearMode = engine::ClearMode::Color;
                camera->backgroundColor = ActiveEnvironmentSettings.backgroundColor;
            } else {
                camera->clearMode = engine::ClearMode::Sky;
                engine::RenderSettings::Current().skybox =
                    configNode ? configNode->skyboxReferences.GetInstance(ActiveEnvironmentSettings.skyboxName, true)
                               : nullptr;
            }
        }
        // Night keeps its fog even where the quality turns fog off. ApplyFog still follows the
        // environment's own `fog` flag, so an environment without fog stays clear.
        if (quality.Fog || IsNight())
            ApplyFog();
        else
            engine::RenderSettings::Current().fog = false;
        engine::QualityLevel& level = engine::QualitySettings::Current();
        // A distance of 0 switches shadows off altogether, and any greater one gives hard shadows
        // up to that distance.
        level.shadows =
            quality.GameplayShadowDistance > 0 ? engine::ShadowQuality::HardOnly : engine::ShadowQuality::Disable;
        level.shadowDistance = static_cast<float>(quality.GameplayShadowDistance);
        level.shadowResolution = quality.GameplayShadowQuality;
        level.pixelLights = quality.PixelLights;
        if (const engine::Ref<engine::Light> sun = GameLight::GetLight()) {
            sun->intensity = ActiveEnvironmentSettings.DirectionalIntensity;
            // An intensity of 0.001 or less switches the light off instead of leaving it on at
            // next to nothing. A later look with a brighter sun switches it on again by the same
            // line.
            sun->SetEnabled(sun->intensity > 0.001f);
        }
        // Without the flag the ambient colour stays as it stands, whether the scene or an earlier
        // look set it.
        if (ActiveEnvironmentSettings.ambient)
            engine::RenderSettings::Current().ambientSkyColor = ActiveEnvironmentSettings.ambientColor;
        ApplyMaterials();
        RefreshCameraParticles();
        if (configNode && !ActiveEnvironmentSettings.wheelAnchoredParticles.empty())
            if (const auto particle =
                    configNode->particleReferences.GetInstance(ActiveEnvironmentSettings.wheelAnchoredParticles, false))
                PlaceWheelParticles(particle, ActiveEnvironmentSettings.wheelParticlesRotation);
        // The loop walks a copy of the anchor list, because activating a decoration can run
        // component code that enables or disables anchors and so changes the list.
        if (quality.SkyDecoration)
            for (const auto& anchor : std::vector(SkyDecorationAnchor::Anchors()))
                if (anchor)
                    anchor->AddDecoration();
        // Any earlier snow ends here, so two routines never write "_Snow" at once and a look other
        // than the Xmas one starts without snow.
        KillSnow();
        if (ActiveEnvironmentSettings.ID == XmasID) {
            const auto manager = GameManager::Instance();
            // The snow builds up over the length of the match: a limit of 300 gives 300 s, while
            // no manager, or a limit of 1 or less, gives the 180 s of DefaultSnowDuration.
            const float limit = manager ? manager->TimeLimit : 0;
            xmasSnowInstance = Velmoran::TimingUpdate::RunCoroutine(XmasSnow(limit > 1 ? limit : DefaultSnowDuration));
        }
        CameraEffectController::Refresh();
        ApplyColorEffect();
        // Raised once the look is in place, so listeners read the finished settings. Outside a
        // match it is not raised.
        SettingsApplied.Raise();
    }
    // Children of this name are shown for a single render and hidden again, so that what they
    // carry has been drawn once ahead of its use. This runs outside a match too.
    if (MultiplayerInitVoxel::GameplayCamera)
        for (const auto& child : MultiplayerInitVoxel::GameplayCamera->GetTransform().Children())
            if (child->Object().Name() == "PrerenderMats") {
                child->Object().SetActive(true);
                MultiplayerInitVoxel::GameplayCamera->Render();
                child->Object().SetActive(false);
            }
}

// Each result channel is a weighted sum plus a constant. Negative turns a red of 0.2 into -0.2 + 1
// = 0.8, and grayscale turns (0.9, 0.3, 0.3) into 0.5 in all three channels.
engine::Matrix4 GameplayVisualSettings::ColorEffectMatrix(ColorTypeOverride type) {
    // Columns are what red, green, blue and the constant 1 add to each channel of the result. The grey is the plain
    // mean of the channels and the sepia the palette's own, as the voxel tools grade colours.
    const auto fromRows = [](const std::array<engine::Vector4, 3>& rows) {
        // The matrix is indexed by column first, so the rows written out below are transposed as
        // they are copied. The fourth row keeps its identity values.
        engine::Matrix4 matrix(1);
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                matrix[column][row] = rows[static_cast<std::size_t>(row)][column];
        return matrix;
    };
    constexpr float third = 1.f / 3;
    switch (type) {
    case ColorTypeOverride::Grayscale:
        return fromRows({{{third, third, third, 0}, {third, third, third, 0}, {third, third, third, 0}}});
    case ColorTypeOverride::Negative: return fromRows({{{-1, 0, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, 1}}});
    case ColorTypeOverride::Sepia:
        return fromRows({{{0.299f, 0.587f, 0.114f, 0}, {0.349f, 0.686f, 0.168f, 0}, {0.272f, 0.534f, 0.131f, 0}}});
    case ColorTypeOverride::Default: break;
    }
    // The identity leaves colours unchanged. A stored number that matches no enum value also
    // passes the switch and ends here.
    return engine::Matrix4(1);
}

// The default type writes the identity, which is what clears an earlier effect. The cabin camera
// gets the same matrix, so the colours hold when the view changes to it.
void GameplayVisualSettings::ApplyColorEffect() {
    const engine::Matrix4 matrix = ColorEffectMatrix(ColorType());
    if (const engine::Ref<engine::Camera> camera = GameplayCamera())
        camera->colorMatrix = matrix;
    if (const engine::Ref<engine::Camera>& cabin = CameraSettingsManager::Instance().CabCamera())
        cabin->colorMatrix = matrix;
}

void GameplayVisualSettings::ApplyFog() {
    engine::RenderSettings& settings = engine::RenderSettings::Current();
    settings.fog = ActiveEnvironmentSettings.fog;
    // In this mode the density alone sets how fast things fade: what remains visible is
    // exp(-(density x distance)^2), so a density of 0.01 leaves about 37% at a distance of 100.
    settings.fogMode = engine::FogMode::ExponentialSquared;
    settings.fogColor = ActiveEnvironmentSettings.fogColor;
    settings.fogDensity = ActiveEnvironmentSettings.fogDensity;
}

// Sets only the fog again from the active environment. The condition is the same as in
// ApplySettings, and the two have to stay alike or a refresh would change the look.
void GameplayVisualSettings::RefreshFog() {
    // The game's looks are outlines and colour grades and carry no air of their own, so the scene's fog stays under
    // any look: dropping it with a look would leave the default look's arenas without their day haze.
    if (DevicePerformanceSettings::activeQualitySettings.Fog || IsNight())
        ApplyFog();
    else
        engine::RenderSettings::Current().fog = false;
}

void GameplayVisualSettings::ApplyMaterials() {
    // Exists() is asked before Instance(), as a scene may have no material manager.
    if (!configNode || !MaterialManager::Exists())
        return;
    const MaterialManager& materials = MaterialManager::Instance();
    auto source = configNode->environmentMaterials.GetInstance(EnvironmentMaterialSettings(), true);
    auto instancing = configNode->environmentMaterials.GetInstance(EnvironmentInstancingMaterialSettings(), true);
    // Where cars light the arena, the voxels draw with the variants lit by head lights; a variant that the scene
    // lacks leaves the environment's material in place rather than none.
    if (DevicePerformanceSettings::activeQualitySettings.LightsOnPlayer) {
        if (materials.sharedHeadlightMaterial)
            source = materials.sharedHeadlightMaterial;
        if (materials.sharedHeadlightInstancingMaterial)
            instancing = materials.sharedHeadlightInstancingMaterial;
    }
    // The settings are copied into the shared material rather than the material being exchanged,
    // so everything that already draws with it takes the new look without being reassigned.
    if (const auto shared = materials.SharedMaterial(); source && shared)
        shared->CopySettingsFrom(*source);
    if (const auto shared = materials.SharedInstancingMaterial(); instancing && shared) {
        shared->CopySettingsFrom(*instancing);
        // Set after the copy, so that this material keeps instancing on whatever the source had.
        shared->enableInstancing = true;
    }
}

// The local car may not have registered yet, so the work is passed on as a callback that can run
// much later. It therefore captures by value and checks the particle again when it runs.
void GameplayVisualSettings::PlaceWheelParticles(engine::Ref<engine::SceneObject> particle, engine::Vector3 rotation) {
    MultiplayerInitVoxel::GetLocalCarNowOrWhenRegisters([particle, rotation](MultiplayerCarControllerVoxel& car) {
        const auto axles = car.Object().GetComponentInChildren<Axles>();
        if (!axles || !particle)
            return;
        const auto place = [&](engine::SceneObject& object, const engine::Ref<Wheel>& wheel) {
            if (!wheel)
                return;
            // Parenting comes first, since the zero position and the rotation that follow are
            // relative to the wheel and put the particle at its centre.
            object.GetTransform().SetParent(wheel->Object().GetTransform(), engine::Keep::LocalPose);
            object.GetTransform().SetLocalPosition(engine::Vector3(0));
            object.GetTransform().SetLocalEulerAngles(rotation);
            object.SetActive(true);
        };
        // The given instance goes to the left rear wheel and a fresh copy of it to the right, as
        // one object can hang from only one wheel.
        place(*particle, axles->rearAxle.leftWheel);
        place(engine::Instantiate(*particle), axles->rearAxle.rightWheel);
    });
}

void GameplayVisualSettings::RefreshCameraParticles() {
    // Copies of the previous look go back to the reference each came from, so repeated calls do
    // not pile up particles. They leave the camera first, so that they no longer share its fate.
    for (CameraMountedParticleInstance& mounted : cameraParticles)
        if (mounted.instance && mounted.parent) {
            mounted.instance->GetTransform().SetParent({});
            mounted.parent->StoreInstanceCopy(mounted.instance);
        }
    // The list is emptied before the early return below, so nothing already handed back can be
    // handed back twice.
    cameraParticles.clear();
    const engine::Ref<engine::Camera> camera = GameplayCamera();
    if (!configNode || !camera)
        return;
    for (const CameraMountedParticles& entry : ActiveEnvironmentSettings.cameraParticles) {
        SceneObjectReference* reference = configNode->particleReferences.GetReferenceObject(entry.particleID);
        if (!reference)
            continue;
        const engine::Ref<engine::SceneObject> copy = reference->GetInstanceCopy(0);
        if (!copy)
            continue;
        // The reference is kept beside the copy so that the next refresh knows where to return it.
        cameraParticles.push_back({copy, reference});
        copy->GetTransform().SetParent(camera->GetTransform(), engine::Keep::LocalPose);
        // Position and rotation are relative to the camera, so they are set after the parent; the
        // copy is shown only once it is in place.
        copy->GetTransform().SetLocalPosition(entry.position);
        copy->GetTransform().SetLocalEulerAngles(entry.rotation);
        copy->SetActive(true);
    }
}

engine::Routine GameplayVisualSettings::XmasSnow(float duration) {
    for (float p = 0; p < duration; p += engine::Time::Delta()) {
        engine::Shader::SetGlobalFloat("_Snow", p / duration * 0.35f + 0.65f);
        co_await engine::NextFrame();
    }
}

// The shader value is global and outlasts the routine, so stopping the routine alone would leave
// its snow on the next look. With no routine running, only the value is reset.
void GameplayVisualSettings::KillSnow() {
    if (xmasSnowInstance)
        Velmoran::TimingUpdate::KillCoroutine(xmasSnowInstance);
    xmasSnowInstance = {};
    engine::Shader::SetGlobalFloat("_Snow", 0);
}

// Covers the particle references only; skyboxes, sky decorations and materials are not touched
// here.
void GameplayVisualSettings::PrewarmSceneObjectReferences() {
    if (configNode)
        configNode->particleReferences.InitializeAll();
}

// Reads the active environment, so ChangeSettings has to have run before. The result can be null,
// and the caller has to dispose of the copy, as SkyDecorationAnchor does.
engine::Ref<engine::SceneObject> GameplayVisualSettings::GetCurrentSkyDecoration() {
    if (!configNode) {
        Velmoran::Log::Error("GameplayVisual Config missing, can't get sky decoration instance.");
        return {};
    }
    return configNode->skyDecorationReferences.GetInstanceCopy(ActiveEnvironmentSettings.skyDecoration);
}

// Scene parts.

void SetVisualSettings::OnEnable() {
    // This only records the ID: a scene part enabled after the settings were applied does not
    // change the look until they are applied again.
    GameplayVisualSettings::AssignSetting(tier, setting);
}

void SetVisualSettings::OnDisable() {
    // The empty ID takes this tier out of the choice, so a lower tier can win the next time.
    GameplayVisualSettings::AssignSetting(tier, {});
}

void SetVisualSettings::Describe(engine::TypeBuilder<SetVisualSettings>& type) {
    type.Base<engine::Component>();
    type.Field("tier", &SetVisualSettings::tier);
    type.Field("setting", &SetVisualSettings::setting);
}

// A parameter counts only when it is present and of the expected type; otherwise the field keeps
// its value. The tier travels as a 32-bit integer and is cast back without a range check.
void SetLevelVisualSettings::ElementParametersLoaded() {
    if (const engine::Boxed value = Parameter(engine::Boxed::Of(std::string("tier"))); value)
        if (const auto* number = value.As<std::int32_t>())
            tier = static_cast<GameplayVisualSettingTiers>(*number);
    if (const engine::Boxed value = Parameter(engine::Boxed::Of(std::string("setting"))); value)
        if (const auto* text = value.As<std::string>())
            setting = *text;
}

// Keys and value types have to match those read in ElementParametersLoaded, or a saved level would
// come back with its old field values.
void SetLevelVisualSettings::ElementParametersSaving() {
    if (ParameterMap* parameters = Parameters()) {
        (*parameters)[engine::Boxed::Of(std::string("tier"))] = engine::Boxed::Of(static_cast<std::int32_t>(tier));
        (*parameters)[engine::Boxed::Of(std::string("setting"))] = engine::Boxed::Of(setting);
    }
}

void SetLevelVisualSettings::OnStart() {
    // Takes the tier and setting as they stand at this moment, so the level's parameters have to
    // be loaded by now to count.
    GameplayVisualSettings::AssignSetting(tier, setting);
}

void SetLevelVisualSettings::OnDisable() {
    GameplayVisualSettings::AssignSetting(tier, {});
}

void SetLevelVisualSettings::Describe(engine::TypeBuilder<SetLevelVisualSettings>& type) {
    type.Base<LevelElement>();
    type.Field("tier", &SetLevelVisualSettings::tier);
    type.Field("setting", &SetLevelVisualSettings::setting);
}

void SkyDecorationAnchor::OnEnable() {
    anchors.emplace_back(this);
}

void SkyDecorationAnchor::OnDisable() {
    // The decoration is a separate object that would outlive the anchor, so it is removed along
    // with the anchor's entry in the list.
    RemoveDecoration();
    std::erase(anchors, engine::Ref<SkyDecorationAnchor>(this));
}

void SkyDecorationAnchor::AddDecoration() {
    // ApplySettings calls this each time it runs in a match, so the previous decoration goes first
    // and an anchor never holds two.
    RemoveDecoration();
    attachedDecoration = GameplayVisualSettings::GetCurrentSkyDecoration();
    if (!attachedDecoration)
        return;
    engine::Transform& decoration = attachedDecoration->GetTransform();
    // The pose is copied once and the decoration is not made a child here, so moving the anchor
    // later does not carry it along.
    decoration.SetPosition(GetTransform().Position());
    decoration.SetRotation(GetTransform().Rotation());
    decoration.SetLocalScale(GetTransform().LocalScale());
    attachedDecoration->SetActive(true);
    // Handlers are told after the object is active. They are found by casting, since
    // ISkyDecorationHandler is an interface and not a component type, and only on the decoration's
    // own object, not on its children.
    for (const auto& component : attachedDecoration->GetComponents<engine::Component>())
        if (auto* handler = dynamic_cast<ISkyDecorationHandler*>(component.Get()))
            handler->Enable();
}

void SkyDecorationAnchor::RemoveDecoration() {
    if (attachedDecoration)
        engine::Destroy(attachedDecoration);
    // Clearing the reference makes a second call do nothing.
    attachedDecoration = {};
}

void SkyDecorationAnchor::Describe(engine::TypeBuilder<SkyDecorationAnchor>& type) {
    type.Base<engine::Component>();
}

// Shows one kind of clouds and hides the other by quality. Both are set each time, so the result
// does not depend on how the decoration was saved, and either may be missing.
void CloudDecorationHandler::Enable() {
    const bool animated = DevicePerformanceSettings::activeQualitySettings.HQClouds;
    if (staticClouds)
        staticClouds->SetActive(!animated);
    if (animatedClouds)
        animatedClouds->SetActive(animated);
}

void CloudDecorationHandler::Describe(engine::TypeBuilder<CloudDecorationHandler>& type) {
    type.Base<engine::Component>();
    type.Field("staticClouds", &CloudDecorationHandler::staticClouds);
    type.Field("animatedClouds", &CloudDecorationHandler::animatedClouds);
}

void GameplayVisualSettings::PreloadAudioSources() {
    // The host survives scene loads and is made once, so a later Initialize reuses it.
    if (!audioHostParent) {
        engine::SceneObject& host = engine::SceneObject::Create("AudioHost");
        engine::Scenes::KeepAcrossLoads(host);
        audioHostParent = host;
    }
    audioPool.clear();
    if (!configNode || !Velmoran::Core::Audio)
        return;
    Velmoran::IAudioService& audio = *Velmoran::Core::Audio;
    engine::Transform& parent = audioHostParent->GetTransform();
    for (const std::string& key : configNode->audioIDs) {
        if (audioPool.contains(key))
            continue; // one pool per key, however often it is listed
        engine::SceneObject& shared = engine::SceneObject::Create(key, parent);
        // This source belongs to the whole key and serves the PlayAudio without a position; the
        // pooled ones made below serve the PlayAudio with one.
        auto source = audio.GetAudioSource(key, engine::Ref<engine::SceneObject>(shared));
        if (!source) {
            Velmoran::Log::Error("DIDNT GET AUDIO SOURCE FOR: " + key);
            continue;
        }
        // The entry is created only after the source is known to exist. A key that failed has no
        // pool, and a positioned PlayAudio for it falls back to the audio service.
        GameplayAudioPool& pool = audioPool[key];
        pool.audio = std::move(source);
        // PoolCount is how many sounds of one key can overlap. A source that the service does not
        // give is left out, so a pool can be smaller.
        for (int i = 0; i < PoolCount; ++i) {
            engine::SceneObject& object = engine::SceneObject::Create(key, parent);
            if (auto pooled = audio.GetAudioSource(key, engine::Ref<engine::SceneObject>(object)))
                pool.pool.push_back({std::move(pooled), object.GetTransform()});
        }
    }
}

void GameplayVisualSettings::PlayAudio(std::string_view id, const engine::Vector3& position) {
    std::string key(id);
    // These two are played under numbered keys: "PowerUpGood" becomes "PowerUpGood1".
    if (key == "PowerUpGood" || key == "PowerUpBad")
        key += "1";
    GameplayAudioPool* pool = audioPool.TryGet(key);
    // A key without a pool still sounds through the audio service, but the position is not passed
    // on.
    if (!pool) {
        if (Velmoran::Core::Audio)
            Velmoran::Core::Audio->Play(key);
        return;
    }
    // When all sources of the key are busy the new sound is dropped, rather than cutting off one
    // that is playing.
    if (pool->pool.empty())
        return;
    // Sources leave at the front and return at the back, so they are used in turn.
    SceneObjectAudio entry = std::move(pool->pool.front());
    pool->pool.pop_front();
    if (entry.transform)
        entry.transform->SetPosition(position);
    // The entry comes back when its sound has ended, which a muted effect does at once. The callback holds the
    // source weakly: the source keeps the callback, and a strong hold would keep both alive for ever.
    const std::shared_ptr<Velmoran::Audio::ICoreAudioSource> source = entry.audio;
    // The entry has to be in `playing` before Play is called, because a callback that comes at
    // once looks for it there. The move empties the entry, which is why `source` was copied from
    // it beforehand.
    pool->playing.push_back(std::move(entry));
    source->Play([key, weak = std::weak_ptr<Velmoran::Audio::ICoreAudioSource>(source)] {
        const auto ended = weak.lock();
        // The pool is looked up again by key because Deinitialize or a new preload may have
        // cleared audioPool while the sound played; a captured pointer would then dangle.
        GameplayAudioPool* owner = audioPool.TryGet(key);
        if (!ended || !owner)
            return;
        // Sounds can end in another order than they began, so the entry is matched by its source
        // and not by its place.
        auto it = std::find_if(owner->playing.begin(), owner->playing.end(),
                               [&](const SceneObjectAudio& playing) { return playing.audio == ended; });
        // A pool rebuilt under the same key does not hold this source, and then there is nothing
        // to return.
        if (it == owner->playing.end())
            return;
        owner->pool.push_back(std::move(*it));
        owner->playing.erase(it);
    });
}

// Uses the key's one shared source, so a second call restarts the sound instead of overlapping it.
// The key is taken as given, without the added number, and a missing pool gives null with no
// fallback to the service.
std::shared_ptr<Velmoran::Audio::ICoreAudioSource> GameplayVisualSettings::PlayAudio(std::string_view id) {
    GameplayAudioPool* pool = audioPool.TryGet(id);
    if (!pool || !pool->audio)
        return nullptr;
    pool->audio->Stop();
    pool->audio->Play();
    return pool->audio;
}

void GameplayVisualSettings::PlayDebrisAudio(const engine::Vector3& position) {
    const float r = CustomRandom::FloatBaked();
    // Splits the range from 0 to 1 into five equal parts: 0.37 x 5 = 1.85 gives index 1. The clamp
    // matters at exactly 1, where 5 would lie past the last index and becomes 4.
    const int index = std::clamp(static_cast<int>(std::floor(r * 5)), 0, 4);
    PlayAudio(debrisIDs[static_cast<std::size_t>(index)], position);
}

void GameplayVisualSettings::Describe(engine::TypeBuilder<GameplayVisualSettings>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
    type.Command("GetEnvironmentID", &GameplayVisualSettings::GetEnvironmentID);
    type.Command("IsNight", &GameplayVisualSettings::IsNight);
}

} // namespace holdvane
