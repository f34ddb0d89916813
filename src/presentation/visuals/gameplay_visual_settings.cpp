#include "presentation/visuals/gameplay_visual_settings.h"

#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/logging/log.h"
#include "presentation/audio/core_audio_source.h"
#include "progression/loot/custom_random.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

void GameplayVisualsConfigNode::Describe(engine::TypeBuilder<GameplayVisualsConfigNode>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("audioIDs", &GameplayVisualsConfigNode::audioIDs);
}

void GameplayVisualSettings::Initialize() {
    if (DelayInit())
        return;
    if (Velmoran::Core::Config)
        configNode =
            Velmoran::Core::Config->GetConfigNode<GameplayVisualsConfigNode>(GameplayVisualsConfigNode::ConfigKey);
    PreloadAudioSources();
    SetIsInitialized(true);
}

void GameplayVisualSettings::Deinitialize() {
    audioPool.clear();
    SetIsInitialized(false);
}

void GameplayVisualSettings::PreloadAudioSources() {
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
        auto source = audio.GetAudioSource(key, engine::Ref<engine::SceneObject>(shared));
        if (!source) {
            Velmoran::Log::Error("DIDNT GET AUDIO SOURCE FOR: " + key);
            continue;
        }
        GameplayAudioPool& pool = audioPool[key];
        pool.audio = std::move(source);
        for (int i = 0; i < PoolCount; ++i) {
            engine::SceneObject& object = engine::SceneObject::Create(key, parent);
            if (auto pooled = audio.GetAudioSource(key, engine::Ref<engine::SceneObject>(object)))
                pool.pool.push_back({std::move(pooled), object.GetTransform()});
        }
    }
}

void GameplayVisualSettings::PlayAudio(std::string_view id, const engine::Vector3& position) {
    std::string key(id);
    if (key == "PowerUpGood" || key == "PowerUpBad")
        key += "1";
    GameplayAudioPool* pool = audioPool.TryGet(key);
    if (!pool) {
        if (Velmoran::Core::Audio)
            Velmoran::Core::Audio->Play(key);
        return;
    }
    if (pool->pool.empty())
        return;
    SceneObjectAudio entry = std::move(pool->pool.front());
    pool->pool.pop_front();
    if (entry.transform)
        entry.transform->SetPosition(position);
    // The entry comes back when its sound has ended, which a muted effect does at once.
    const auto source = entry.audio;
    source->Play([key, entry = std::move(entry)]() mutable {
        if (GameplayAudioPool* owner = audioPool.TryGet(key))
            owner->pool.push_back(std::move(entry));
    });
}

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
    const int index = std::clamp(static_cast<int>(std::floor(r * 5)), 0, 4);
    PlayAudio(debrisIDs[static_cast<std::size_t>(index)], position);
}

void GameplayVisualSettings::Describe(engine::TypeBuilder<GameplayVisualSettings>& type) {
    type.Base<Velmoran::DelayedCoreModule>();
}

} // namespace holdvane
