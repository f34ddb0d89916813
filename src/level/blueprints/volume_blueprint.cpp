/*
 * Builds a voxel volume beneath a blueprint and restores its cached voxels when the level has
 * loaded. InitBlueprint copies place, turn and size out of the transform into fields.
 * EngageBlueprint later reads the size from those fields, so they must be filled before start.
 * Start makes the volume, announces it and only then subscribes to the level's loaded event.
 * StatesBlueprint relies on the same place and turn fields to find its targets.
 */
#include "level/blueprints/volume_blueprint.h"

#include "app/widgets/util.h"
#include "engine/core/log.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "match/game_manager.h"
#include "voxel/scheduling/volume_cache.h"
#include "voxel/storage/volume.h"

namespace holdvane {

namespace {

constexpr int defaultChunkSize = 16;

// Rounds to the nearest voxel, so a scale of 7.9999 counts as 8, where plain truncation would give
// 7.
Int3 Rounded(const engine::Vector3& vector) {
    return {engine::RoundToInt(vector.x), engine::RoundToInt(vector.y), engine::RoundToInt(vector.z)};
}

// Goes down through all descendants, because setting an object's layer here does not rely on its
// children following.
void SetLayerBelow(engine::SceneObject& object, int layer) {
    object.SetLayer(layer);
    for (const engine::Ref<engine::Transform>& child : object.GetTransform().Children())
        if (child)
            SetLayerBelow(child->Object(), layer);
}

} // namespace

void VolumeBlueprint::OnCreate() {
    // The methods below use config without checking it, so it has to hold settings before they
    // run.
    if (!config) {
        engine::LogError("replacing CONFIG");
        config.emplace();
    }
}

void VolumeBlueprint::OnStart() {
    EngageBlueprint();
    OnVolumeLoaded(*this);
    if (const auto match = GameManager::Instance()) {
        // Clears an earlier subscription first, so one level load resets the volume once.
        match->LevelLoaded.RemoveAll(this);
        match->LevelLoaded.Add(this, &VolumeBlueprint::ResetVolume);
    }
}

void VolumeBlueprint::EngageBlueprint() {
    config->xSize = volumeSize[0];
    config->ySize = volumeSize[1];
    config->zSize = volumeSize[2];
    // Voxels from a cache come divided into chunks of their own size, so that size is used when
    // there is data; otherwise each axis gets the default of 16.
    const auto cached = cache ? cache->GetData(false) : nullptr;
    config->chunkSizeX = cached ? cached->config.chunkSizeX : defaultChunkSize;
    config->chunkSizeY = cached ? cached->config.chunkSizeY : defaultChunkSize;
    config->chunkSizeZ = cached ? cached->config.chunkSizeZ : defaultChunkSize;
    Volume& made = Volume::Setup(*config, cache, nullptr, false, false);
    volume = made;
    engine::Transform& transform = made.GetTransform();
    SetLayerBelow(made.Object(), engine::Layers::Index("Destructible"));
    // At the blueprint's own place and turn, with a scale of one: the blueprint's scale is the size in voxels.
    transform.SetParent(GetTransform(), engine::Keep::LocalPose);
    // Set after the parent, since these values are relative to it.
    transform.SetLocalPosition(engine::Vector3(0));
    transform.SetLocalRotation(engine::Quaternion());
    transform.SetLocalScale(engine::Vector3(1));
}

// Nothing refreshes these fields when the transform moves; this has to run again, or
// StatesBlueprint still finds the blueprint under its old place. The size is the local scale, so a
// scaled parent does not change it.
void VolumeBlueprint::InitBlueprint() {
    volumeStart = Rounded(GetTransform().Position());
    volumeRotation = General::TranslateRotation(GetTransform().Rotation());
    volumeSize = Rounded(GetTransform().LocalScale());
}

void VolumeBlueprint::ResetVolume() {
    if (!volume || !cache)
        return;
    // A cache that yields no data leaves the volume's voxels untouched.
    if (const auto cached = cache->GetData(false))
        volume->ResetModifications(cached);
}

engine::Routine VolumeBlueprint::DelayedResetVolume() {
    engine::Routine wait = Util::WaitForFrames(1);
    co_await wait;
    // The checks happen after the wait, so a volume removed during that frame is simply skipped.
    ResetVolume();
}

void VolumeBlueprint::RemoveBlueprint() {
    if (volume)
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(volume->Object()));
    // Cleared so that OnDestroy, ResetVolume and the state pasting treat the volume as absent.
    volume = {};
}

void VolumeBlueprint::OnDestroy() {
    engine::LogWarning("destroyed");
    if (volume)
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(volume->Object()));
    if (cacheInstance)
        engine::DestroyImmediately(cacheInstance);
    if (const auto match = GameManager::Instance())
        match->LevelLoaded.RemoveAll(this);
}

void VolumeBlueprint::ElementParametersLoaded() {
    NestedLevelElement::ElementParametersLoaded();
    if (const auto* flag = Parameter(engine::Boxed::Of(std::string("useNavMesh"))).As<bool>())
        config->useNavMesh = *flag;
}

void VolumeBlueprint::ElementParametersSaving() {
    NestedLevelElement::ElementParametersSaving();
    Parameters()->insert_or_assign(engine::Boxed::Of(std::string("useNavMesh")), engine::Boxed::Of(config->useNavMesh));
}

// The volume is not registered, as it is made again at start from the fields that are.
void VolumeBlueprint::Describe(engine::TypeBuilder<VolumeBlueprint>& type) {
    type.Base<NestedLevelElement>();
    type.Field("cache", &VolumeBlueprint::cache);
    type.Field("cacheInstance", &VolumeBlueprint::cacheInstance);
    type.Field("config", &VolumeBlueprint::config);
    type.Field("volumeStart", &VolumeBlueprint::volumeStart);
    type.Field("volumeRotation", &VolumeBlueprint::volumeRotation);
    type.Field("volumeSize", &VolumeBlueprint::volumeSize);
}

} // namespace holdvane
