#pragma once

#include "app/persistence/object_references.h"
#include "engine/core/event.h"
#include "engine/core/ordered_map.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/config/config_node.h"
#include "match/level_element.h"

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Material;
class SceneObject;
class Transform;
} // namespace engine
namespace Velmoran::Audio {
class ICoreAudioSource;
}
namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

enum class MeshTypeOverride : std::int32_t;

enum class GameplayVisualSettingTiers : std::int32_t {
    SceneryTier = 0,
    LevelTier = 5,
    PlayersChoiceTier = 10,
    SceneryTierForce = 15,
    LevelTierForce = 20,
};
enum class CameraBackgroundSettings : std::int32_t { Skybox = 0, Color = 1 };
/// The player's colour effect of the match.
enum class ColorTypeOverride : std::int32_t { Default = 0, Grayscale = 1, Negative = 2, Sepia = 3 };

void Describe(engine::TypeBuilder<GameplayVisualSettingTiers>& type);
void Describe(engine::TypeBuilder<CameraBackgroundSettings>& type);
void Describe(engine::TypeBuilder<ColorTypeOverride>& type);

/// A particle mounted on the gameplay camera, placed locally.
struct CameraMountedParticles {
    std::string particleID;
    engine::Vector3 position{0};
    engine::Vector3 rotation{0}; ///< Euler degrees
    static void Describe(engine::TypeBuilder<CameraMountedParticles>& type);
};

/// One named look of a match. "Default", "Night" and "Xmas" have roles of their own.
struct GameplayEnvironmentSettings {
    std::string ID = "Default";
    std::string storeIDKey;
    CameraBackgroundSettings cameraBackgroundSetting = CameraBackgroundSettings::Color;
    engine::Color backgroundColor{0, 1, 1, 1};
    std::string skyboxName;
    std::string skyDecoration;
    std::vector<CameraMountedParticles> cameraParticles;
    float DirectionalIntensity = 0.55f;
    /// The chance of playing the night instead, where the device allows night.
    float NightChance = 0.5f;
    bool ambient = false;
    engine::Color ambientColor{1, 1, 1, 1};
    bool fog = false;
    engine::Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0;
    std::string wheelAnchoredParticles;
    engine::Vector3 wheelParticlesRotation{0}; ///< Euler degrees
    engine::Vector3 gravity{0, -14, 0};        ///< m/s²
    bool debrisGravity = true;

    static void Describe(engine::TypeBuilder<GameplayEnvironmentSettings>& type);
};

/// The looks of a match and what they draw on, with the sound keys that get pools: the node
/// "holdvane_GameplayVisuals".
///
/// The reference lists may also arrive as stored object texts (`...RefsSerialized`), as a remote patch writes them;
/// such a text replaces its list when the node is read. A text that does not read leaves the list as it was.
class GameplayVisualsConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_GameplayVisuals";
    static constexpr std::string_view DefaultNodeFileName = "GameplayVisualsConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    using MaterialReferences = Velmoran::ObjectReferences<Velmoran::ObjectReference<engine::Material>>;
    using TemplateReferences = Velmoran::ObjectReferences<Velmoran::ObjectReference<engine::SceneObject>>;
    using StoreMaterialReferences = Velmoran::ObjectReferences<MaterialStoreReference>;
    using ParticleReferences = Velmoran::ObjectReferences<SceneObjectReference>;
    using IntroReferences = Velmoran::ObjectReferences<TimelinePlayableReference>;

    /// The first environment of that id; else, with an error, the first "Default"; else a new default record.
    const GameplayEnvironmentSettings& GetEnvironmentSettings(std::string_view id) const;
    /// The `DefaultMaterial` of the environment materials; null when it names none.
    std::shared_ptr<engine::Material> GetDefaultMaterial();
    /// Reads the stored texts into their lists.
    void OnDeserialization();

    std::vector<GameplayEnvironmentSettings> environmentSettings;
    std::string DefaultMaterial;
    std::string DefaultInstancingMaterial;
    std::string BloodParticle, HealingParticle;
    std::string MarchingStoreKey, SmoothStoreKey, HexStoreKey;
    std::string NegativeStoreKey, SepiaStoreKey, GrayscaleStoreKey;
    std::string skyboxRefsSerialized, skyDecorationRefsSerialized, environmentMaterialsSerialized,
        particleRefsSerialized, cameraIntrosRefsSerialized;
    MaterialReferences skyboxReferences{true};
    TemplateReferences skyDecorationReferences{true};
    StoreMaterialReferences environmentMaterials{true};
    ParticleReferences particleReferences{true};
    IntroReferences cameraIntros{true};
    /// Intros of a spawn point that names none.
    std::vector<std::string> defaultIntros;
    /// The sound keys that get a pool of positional sources.
    std::vector<std::string> audioIDs;

    static void Describe(engine::TypeBuilder<GameplayVisualsConfigNode>& type);

private:
    static inline const GameplayEnvironmentSettings fallback{};
};

/// The game module that dresses each match. Which look a match gets is decided by priority tiers: the scenery, the
/// level, the player's stored choice and the forcing variants each name an environment, the highest tier with a
/// configured one wins, and the Christmas event overrides all; where the device allows night, a draw may swap it for
/// "Night". When the match has loaded, the look goes to gravity, the frame rate, the camera's background, fog,
/// shadows, the scene's sun, the voxel materials, mounted particles, sky decorations and snow, and the player's
/// colour effect to the match's picture.
///
/// Short sounds that happen at a place in the arena play from small pools of
/// positional sources made once at its start, so that none is made during play: at most `PoolCount` of one key
/// sound at once, and a further one is dropped until one of them has ended.
class GameplayVisualSettings : public Velmoran::DelayedCoreModule {
public:
    static constexpr int PoolCount = 5;
    static constexpr std::array<std::string_view, 5> debrisIDs{"debris1", "debris2", "debris3", "debris4", "debris5"};

    struct SceneObjectAudio {
        std::shared_ptr<Velmoran::Audio::ICoreAudioSource> audio;
        engine::Ref<engine::Transform> transform; ///< Moved to where the sound plays.
    };
    struct GameplayAudioPool {
        /// Replayed in place, for sounds that have no position.
        std::shared_ptr<Velmoran::Audio::ICoreAudioSource> audio;
        /// Free sources, the longest idle first.
        std::deque<SceneObjectAudio> pool;
        /// Sources that are playing; each goes back to `pool` when its sound ends. The pool owns them all, so that
        /// a sound still playing when the pool goes is freed with it.
        std::vector<SceneObjectAudio> playing;
    };

    void Initialize() override;
    /// The pooled sources go with the audio service.
    void Deinitialize() override;

    // The look.
    /// Chooses the look (an empty id asks the tiers) and applies it; the match calls it once loading has finished.
    static void ApplySettings(const std::string& id = {});
    /// Chooses `ActiveEnvironmentSettings` without applying it.
    static void ChangeSettings(std::string id);
    /// The winning configured id of the tiers, or empty; "Xmas" while the Christmas event runs.
    static std::string GetEnvironmentID();
    /// An empty id clears the tier.
    static void AssignSetting(GameplayVisualSettingTiers tier, std::string id);
    static bool IsNight() { return ActiveEnvironmentSettings.ID == NightID; }
    static void RefreshFog();
    /// Gives the match's cameras, the chase camera and the cabin's, the player's colour effect over their whole
    /// picture, at every quality class; the menu's cameras keep their colours.
    static void ApplyColorEffect();
    /// What a colour effect makes of a picture's colours, for `engine::Camera::colorMatrix`.
    static engine::Matrix4 ColorEffectMatrix(ColorTypeOverride type);
    static void KillSnow();
    static void PrewarmSceneObjectReferences();
    /// The active environment's gravity.
    static engine::Vector3 GetGravity() {
        return hasActiveEnvironment ? ActiveEnvironmentSettings.gravity : engine::Vector3{0, -20, 0};
    }
    /// A new copy of the active environment's sky decoration, or null.
    static engine::Ref<engine::SceneObject> GetCurrentSkyDecoration();
    static void RefreshCameraParticles();

    static constexpr std::string_view NightID = "Night";
    static constexpr std::string_view XmasID = "Xmas";
    static inline GameplayEnvironmentSettings ActiveEnvironmentSettings;
    static inline engine::OrderedMap<GameplayVisualSettingTiers, std::string> AssignedSettings;
    /// After a look was applied in a match.
    static inline engine::Event<> SettingsApplied;

    // The player's stored options.
    static MeshTypeOverride MeshType();
    static void SetMeshType(MeshTypeOverride type);
    static ColorTypeOverride ColorType();
    static void SetColorType(ColorTypeOverride type);
    static std::string EnvironmentSettings();
    static void SetEnvironmentSettings(std::string id);
    static std::string EnvironmentMaterialSettings();
    static void SetEnvironmentMaterialSettings(std::string id);
    /// The stored options themselves, for controls that follow their changes; null before the module starts.
    static const std::shared_ptr<Velmoran::SmartProperty<std::int32_t>>& MeshTypeOption() { return meshTypeOption; }
    static const std::shared_ptr<Velmoran::SmartProperty<std::int32_t>>& ColorTypeOption() { return colorTypeOption; }
    static const std::shared_ptr<Velmoran::SmartProperty<std::string>>& EnvironmentOption() {
        return environmentOption;
    }
    static const std::shared_ptr<Velmoran::SmartProperty<std::string>>& MaterialOption() { return materialOption; }
    static std::string EnvironmentInstancingMaterialSettings();

    /// Makes the host "AudioHost" and a pool for each configured key.
    static void PreloadAudioSources();
    /// From the key's pool at that place; without a pool, through the audio service without a place.
    static void PlayAudio(std::string_view id, const engine::Vector3& position);
    /// Restarts the key's shared source; null, playing nothing, for a key without a pool.
    static std::shared_ptr<Velmoran::Audio::ICoreAudioSource> PlayAudio(std::string_view id);
    /// One of the five debris sounds, picked from the baked random table.
    static void PlayDebrisAudio(const engine::Vector3& position);

    static const GameplayAudioPool* FindPool(std::string_view id) { return audioPool.TryGet(id); }
    static engine::Ref<engine::SceneObject> AudioHost() { return audioHostParent; }
    /// The node of the running services' configuration; null before the module starts and after it stops.
    static const std::shared_ptr<GameplayVisualsConfigNode>& ConfigNode() { return configNode; }

    static void Describe(engine::TypeBuilder<GameplayVisualSettings>& type);

private:
    static inline std::shared_ptr<GameplayVisualsConfigNode> configNode;
    static inline engine::Ref<engine::SceneObject> audioHostParent;
    static inline engine::OrderedMap<std::string, GameplayAudioPool> audioPool;

    struct CameraMountedParticleInstance {
        engine::Ref<engine::SceneObject> instance;
        SceneObjectReference* parent = nullptr; ///< in the node's list, which outlives the copy
    };
    static void CreateStoredOptions();
    static void ApplyFog();
    static void ApplyMaterials();
    static void PlaceWheelParticles(engine::Ref<engine::SceneObject> particle, engine::Vector3 rotation);
    static engine::Routine XmasSnow(float duration);

    static inline bool hasActiveEnvironment = false;
    static inline engine::Routine xmasSnowInstance;
    static inline std::vector<CameraMountedParticleInstance> cameraParticles;
    static inline engine::Tracked optionsListener;
    static inline std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> meshTypeOption, colorTypeOption;
    static inline std::shared_ptr<Velmoran::SmartProperty<std::string>> environmentOption, materialOption,
        instancingMaterialOption;
};

/// Names an environment at a tier while it is enabled, for a scene.
class SetVisualSettings : public engine::Component {
public:
    GameplayVisualSettingTiers tier = GameplayVisualSettingTiers::SceneryTier;
    std::string setting;

    static void Describe(engine::TypeBuilder<SetVisualSettings>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

/// Names an environment at a tier, for a level: from its start until it is disabled. Its parameters are "tier"
/// (a number) and "setting" (text).
class SetLevelVisualSettings : public LevelElement {
public:
    GameplayVisualSettingTiers tier = GameplayVisualSettingTiers::LevelTier;
    std::string setting;

    static void Describe(engine::TypeBuilder<SetLevelVisualSettings>& type);

protected:
    void OnStart() override;
    void OnDisable() override;
    void ElementParametersLoaded() override;
    void ElementParametersSaving() override;
};

/// What a sky decoration does once placed.
class ISkyDecorationHandler {
public:
    virtual ~ISkyDecorationHandler() = default;
    virtual void Enable() = 0;
};

/// A place in the sky for the active environment's decoration.
class SkyDecorationAnchor : public engine::Component {
public:
    /// Replaces the decoration with a copy of the active environment's.
    void AddDecoration();
    void RemoveDecoration();

    static const std::vector<engine::Ref<SkyDecorationAnchor>>& Anchors() { return anchors; }
    engine::Ref<engine::SceneObject> attachedDecoration;

    static void Describe(engine::TypeBuilder<SkyDecorationAnchor>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static inline std::vector<engine::Ref<SkyDecorationAnchor>> anchors;
};

/// Clouds that are static on cheaper devices and animated where the quality rows allow it.
class CloudDecorationHandler : public engine::Component, public ISkyDecorationHandler {
public:
    void Enable() override;

    engine::Ref<engine::SceneObject> staticClouds, animatedClouds;

    static void Describe(engine::TypeBuilder<CloudDecorationHandler>& type);
};

} // namespace holdvane
