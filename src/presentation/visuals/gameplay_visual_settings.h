#pragma once

#include "engine/core/ordered_map.h"
#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "foundation/modules/delayed_core_module.h"
#include "framework/config/config_node.h"

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
class Transform;
} // namespace engine
namespace Velmoran::Audio {
class ICoreAudioSource;
}

namespace holdvane {

/// The look of a match and its pooled gameplay sounds: the node "holdvane_GameplayVisuals".
class GameplayVisualsConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_GameplayVisuals";
    static constexpr std::string_view DefaultNodeFileName = "GameplayVisualsConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    /// The sound keys that get a pool of positional sources.
    std::vector<std::string> audioIDs;

    static void Describe(engine::TypeBuilder<GameplayVisualsConfigNode>& type);
};

/// The game module that dresses each match. Short sounds that happen at a place in the arena play from small pools of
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
    };

    void Initialize() override;
    /// The pooled sources go with the audio service.
    void Deinitialize() override;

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
    static const std::shared_ptr<GameplayVisualsConfigNode>& ConfigNode() { return configNode; }

    static void Describe(engine::TypeBuilder<GameplayVisualSettings>& type);

private:
    static inline std::shared_ptr<GameplayVisualsConfigNode> configNode;
    static inline engine::Ref<engine::SceneObject> audioHostParent;
    static inline engine::OrderedMap<std::string, GameplayAudioPool> audioPool;
};

} // namespace holdvane
