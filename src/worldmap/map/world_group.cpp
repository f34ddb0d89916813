/*
 * Shows one level group's piece of the map as locked or open and plays the change between the two.
 * Init sets the starting state and subscribes to the frame, whose unlock event leads to
 * UnlockWorld. From there one coroutine raises the dissolve value from 0 (locked) to 1 (open),
 * while a second drops the banner in and starts a third that slides the price label away. The
 * dissolve value lives in a material owned by this piece and shared by its renderers, so Init has
 * to run before an unlock can show.
 */
#include "worldmap/map/world_group.h"

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "menus/widgets/auto.h"
#include "worldmap/map/level_manager.h"
#include "worldmap/map/world.h"
#include "worldmap/map/world_frame.h"
#include "worldmap/progress/world_handler.h"

#include <algorithm>

namespace holdvane::VoxelLevel {

void WorldGroup::OnCreate() {
    WorldFrame::Initialized.Add(this, &WorldGroup::Init);
}

void WorldGroup::OnDestroy() {
    // Init normally removes this subscription itself; the piece may be destroyed before the menu
    // was ever entered, and the static event outlives it.
    WorldFrame::Initialized.Remove(this, &WorldGroup::Init);
    if (worldFrame)
        worldFrame->LevelGroupUnlocked.Remove(this, &WorldGroup::UnlockWorld);
}

void WorldGroup::Init() {
    // The event is raised on each menu entry, so the piece unsubscribes first and is set up only
    // once.
    WorldFrame::Initialized.Remove(this, &WorldGroup::Init);
    initialized = true;
    world = GetComponentInParent<World>();
    // A clone keeps this piece's dissolve value and base height apart from those of other pieces
    // using the same world material.
    if (world && world->dissolvetMaterial)
        blackMaterial = world->dissolvetMaterial->Clone();
    if (blackMaterial)
        blackMaterial->SetFloat("_BaseHeight", GetTransform().Position().y);
    if (LevelManager::Instance) {
        LevelManager::Instance->RegisterWorldGroup(*this);
        group = LevelManager::Instance->GetLevelGroupById(groupName);
    }
    worldFrame = WorldFrame::Instance;
    if (worldFrame)
        worldFrame->LevelGroupUnlocked.Add(this, &WorldGroup::UnlockWorld);
    ApplyMaterial();
    // A group name that finds no group counts as locked.
    if (group && WorldHandler::isGroupUnlocked(*group)) {
        SetDissolve(1);
        if (priceLabel)
            priceLabel->SetActive(false);
        if (mapLabel)
            mapLabel->SetActive(true);
    } else {
        SetDissolve(0);
        ParticlesEnable(false);
        if (priceLabel)
            priceLabel->SetActive(true);
        if (mapLabel)
            mapLabel->SetActive(false);
    }
}

void WorldGroup::ApplyMaterial() {
    if (!blackMaterial)
        return;
    // An empty mesh list means the renderers are searched for among the children, inactive ones
    // included. Renderers already carrying the material are skipped, so the method can be
    // repeated.
    std::vector<engine::Ref<engine::MeshRenderer>> renderers = mesh;
    if (renderers.empty())
        renderers = GetComponentsInChildren<engine::MeshRenderer>(engine::Inactive::Include);
    for (const auto& renderer : renderers) {
        if (!renderer || renderer->SharedMaterial() == blackMaterial)
            continue;
        const engine::Transform& at = renderer->GetTransform();
        // The lock and the banner keep their own colours.
        if ((mapLabel && at.IsChildOf(mapLabel->GetTransform())) ||
            (priceLabel && at.IsChildOf(priceLabel->GetTransform())))
            continue;
        renderer->SetSharedMaterial(blackMaterial);
    }
}

void WorldGroup::OnLateFrame() {
    // A voxel piece gets its chunks when they are meshed, which may be after the piece was initialised.
    if (!initialized || !mesh.empty())
        return;
    // Unscaled time keeps the half-second recheck going while game time is stopped.
    recheck -= engine::Time::UnscaledDelta();
    if (recheck > 0)
        return;
    recheck = 0.5f;
    ApplyMaterial();
}

void WorldGroup::SetDissolve(float value) {
    if (blackMaterial)
        blackMaterial->SetFloat(dissolvePropertyID, value);
}

float WorldGroup::Dissolve() const {
    return blackMaterial ? blackMaterial->GetFloat(dissolvePropertyID) : 0.f;
}

void WorldGroup::ParticlesEnable(bool value) {
    for (const auto& effect : particles) {
        if (!effect)
            continue;
        if (value)
            effect->Play();
        else
            effect->Stop(true);
    }
}

void WorldGroup::UnlockWorld(const LevelGroup& unlocked) {
    // The frame raises its event for whichever group opened, so each piece picks out its own by
    // name.
    if (!group || unlocked.name != group->name)
        return;
    // The unlock is made before the animation starts, so it does not depend on a coroutine
    // reaching its end.
    WorldHandler::UnlockGroupImmediately(*group);
    StopRoutine(dissolve);
    StopRoutine(label);
    StopRoutine(price);
    dissolve = StartRoutine(DissolveRoutine());
    label = StartRoutine(LabelRoutine());
}

engine::Routine WorldGroup::DissolveRoutine() {
    // With a duration of 2 the factor is 0.5, so a frame of 0.1 s adds 0.05. A duration of zero or
    // less gives a factor so large that the first ordinary frame completes the dissolve.
    const float factor = unlockDurationTime > 0 ? 1 / unlockDurationTime : 1e6f;
    float value = 0;
    SetDissolve(value);
    while (value < 1) {
        co_await engine::NextFrame();
        value += factor * engine::Time::Delta();
        SetDissolve(std::min(value, 1.f));
    }
    ParticlesEnable(true);
}

engine::Routine WorldGroup::LabelRoutine() {
    isUnlocking = true;
    co_await engine::NextFrame();
    const engine::Vector3 startPos = mapLabel ? mapLabel->GetTransform().Position() : engine::Vector3(0);
    if (mapLabel)
        mapLabel->SetActive(true);
    float time = 0;
    const auto ease = AutoEase::FromType(EaseType::ElasticOut);
    // The banner drops from half of its height plus ten metres above its place, so a banner standing higher on the
    // map falls from further up.
    const float startY = startPos.y + 10;
    // For a resting height of 6, startY is 16 and the drop begins 8 above, at 14. An eased value
    // of 1 gives the resting place, and an elastic overshoot past 1 dips below it.
    const auto dropped = [&](float eased) {
        return engine::Vector3(startPos.x, startPos.y + 0.5f * startY * (1 - eased), startPos.z);
    };
    price = StartRoutine(PriceRoutine());
    if (mapLabel)
        mapLabel->GetTransform().SetPosition(dropped(ease(0)));
    co_await engine::Seconds(1);
    while (time < 1) {
        time += engine::Time::Delta() * textAppearSpeed;
        if (mapLabel)
            mapLabel->GetTransform().SetPosition(dropped(ease(time)));
        co_await engine::NextFrame();
    }
    // The last step can carry time past 1, so the exact resting place is set here.
    if (mapLabel)
        mapLabel->GetTransform().SetPosition(startPos);
    // Raised only when this is the current level group, and while isUnlocking is still true.
    if (group && LevelManager::CurrentLevelGroup && LevelManager::CurrentLevelGroup->name == group->name)
        LevelGroupUnlocked.Raise(*group);
    isUnlocking = false;
}

engine::Routine WorldGroup::PriceRoutine() {
    if (!priceLabel)
        co_return;
    engine::Transform& at = priceLabel->GetTransform();
    const engine::Vector3 pos = at.LocalPosition();
    // Right() is turned into the parent's space because the slide changes the local position, so
    // the label needs a parent. At a value of 0.25 it has moved 5 of the 20 units.
    const engine::Vector3 endPos = pos - at.Parent()->InverseTransformDirection(at.Right()) * 20.f;
    float value = 0;
    while (value < 1) {
        at.SetLocalPosition(pos + (endPos - pos) * std::clamp(value, 0.f, 1.f));
        co_await engine::NextFrame();
        value += engine::Time::Delta();
    }
    priceLabel->SetActive(false);
    // Put back once hidden, so that showing the label again finds it in its original place.
    at.SetLocalPosition(pos);
}

// Stops the banner's coroutine alone, so its closing event is not raised; the dissolve and the
// price slide have their own handles.
void WorldGroup::StopUnlocking() {
    if (!isUnlocking)
        return;
    isUnlocking = false;
    StopRoutine(label);
}

void WorldGroup::FinishAnimationImmediate() {
    ParticlesEnable(true);
}

void WorldGroup::Describe(engine::TypeBuilder<WorldGroup>& type) {
    type.Name("VoxelLevel.WorldGroup");
    type.Base<engine::Component>();
    type.Field("groupIndex", &WorldGroup::groupIndex);
    type.Field("groupName", &WorldGroup::groupName);
    type.Field("mapLabel", &WorldGroup::mapLabel);
    type.Field("priceLabel", &WorldGroup::priceLabel);
    type.Field("textAppearSpeed", &WorldGroup::textAppearSpeed);
    type.Field("mesh", &WorldGroup::mesh);
    type.Field("particles", &WorldGroup::particles);
    type.Field("unlockDurationTime", &WorldGroup::unlockDurationTime);
    type.Command("Dissolve", &WorldGroup::Dissolve);
    type.Command("IsUnlocking", &WorldGroup::IsUnlocking);
}

} // namespace holdvane::VoxelLevel
