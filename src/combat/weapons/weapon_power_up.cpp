/*
 * Mounts one gun per anchor of a power-up record on a car's voxel body. ApplyPowerUp fetches the
 * guns, then queues one closest-point search per anchor; each answer returns through the
 * main-thread queue to PlaceWeapon, which attaches the gun and, at the last index, shows the guns
 * and runs the base apply. The anchors, attachments and weapons are parallel lists joined by
 * index, so an entry that fails is left empty, not removed. Firing and charge use work on the same
 * weapons list, which the hide animation recycles and empties at its end.
 */
#include "combat/weapons/weapon_power_up.h"

#include "combat/weapons/car_weapon.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "hud/powerups/power_up_button.h"
#include "match/game_manager.h"
#include "menus/widgets/auto.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/pool_object.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "voxel/objects/attachments/voxel_pool_attachment.h"
#include "voxel/objects/general/find_closest_operations.h"
#include "voxel/objects/general/general.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/scheduling/voxel_collector.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/chunk_data.h"
#include "voxel/storage/volume.h"

#include <exception>

namespace holdvane {

void WeaponPowerUp::Initialize() {
    PowerUp::Initialize();
    // The cast gives null for a record of another type. InitWeapons reads weaponData, so the cast
    // has to come first; on null the attachments are still built, just without a template path.
    weaponData = std::dynamic_pointer_cast<const WeaponPowerUpData>(data);
    InitWeapons();
}

void WeaponPowerUp::InitWeapons() {
    if (!data || data->anchors.empty())
        return;
    attachments.clear();
    weapons.clear();
    attachments.reserve(data->anchors.size());
    for (const PowerUpAnchor& anchor : data->anchors) {
        auto record = std::make_shared<AttachmentData>();
        auto attachment = std::make_shared<VoxelPoolAttachment>();
        // The shared record is const while the lookup is made through a non-const reference, hence
        // the cast. An anchor whose user id has no entry keeps the attachment's own path.
        if (weaponData)
            if (const auto* entry =
                    const_cast<WeaponPowerUpData&>(*weaponData).references.GetReferenceObject(anchor.userID))
                attachment->reference.path = entry->path;
        attachment->Init();
        attachment->state = true;
        attachment->transfarable = true;
        attachment->position = anchor.position;
        attachment->rotation = anchor.rotationEuler;
        attachment->scale = anchor.scale;
        record->attachments.push_back(std::move(attachment));
        // A record is added even when no template was found, so that attachments[i] keeps
        // belonging to data->anchors[i].
        attachments.push_back(std::move(record));
    }
}

// Rebuilds the weapons list from the first attachment of each record. The objects are switched off
// here and stay so until ShowAnimation has set their starting scale.
void WeaponPowerUp::GetWeapons() {
    weapons.clear();
    for (const auto& record : attachments) {
        engine::Ref<engine::SceneObject> copy;
        if (!record->attachments.empty())
            copy = record->attachments.front()->GetObject();
        // An empty entry holds the place of an anchor that got no gun; skipping it would shift the
        // later guns onto the wrong anchors.
        weapons.push_back(copy ? copy->GetComponent<ICarWeapon>() : engine::Ref<ICarWeapon>());
        if (copy)
            copy->SetActive(false);
    }
}

// A true result means that the searches are queued, not that the guns are mounted. The base apply
// follows later, from PlaceWeapon.
bool WeaponPowerUp::ApplyPowerUp(engine::SceneObject& on, int id) {
    GetWeapons();
    engine::Ref<CarVoxelCollision> body = on.GetComponent<CarVoxelCollision>();
    if (!body)
        body = on.GetComponentInParent<CarVoxelCollision>();
    if (!body || !body->carBody)
        return false;
    const auto carRigid = body->GetComponent<engine::Rigidbody>();
    for (const auto& weapon : weapons) {
        if (!weapon)
            continue;
        weapon->SetOwnerID(id);
        weapon->SetParentRigid(carRigid);
    }
    // PlaceWeapon and UseCharge run after this call has returned, so the car, the id and the body
    // are kept in members for them.
    target = on;
    viewID = id;
    collision = body;
    Volume& volume = *body->carBody;
    // Copied by value into each callback, to be compared with the member when the answer arrives.
    const int startedAt = generation;
    const std::weak_ptr<WeaponPowerUp> self = std::static_pointer_cast<WeaponPowerUp>(shared_from_this());
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        const PowerUpAnchor& anchor = data->anchors[i];
        auto search = std::make_shared<FindClosestPointOnBoundsOperation>();
        search->SetVolume(volume.Data());
        search->targetPosition = General::GetBoundsRelativePoint(volume, anchor.bounds);
        search->side = anchor.boundsSide;
        search->margin = 3;
        // The volume data is shared with the search, so the body may break apart or go while it runs.
        search->Performed.Add([self, i, startedAt](Operation& done) {
            // The shared pointer keeps the finished search, and so its result, alive until the
            // main-thread step has read it.
            auto result = std::static_pointer_cast<FindClosestPointOnBoundsOperation>(done.shared_from_this());
            VoxelCollector::AddMainThreadOperation(std::function<void()>([self, i, result, startedAt] {
                                                       if (const auto powerUp = self.lock())
                                                           powerUp->PlaceWeapon(i, result, startedAt);
                                                   }),
                                                   1);
        });
        // Queued only after the callback is added, since a worker could finish the search before
        // this thread gets any further. The move gives up the local pointer.
        VoxelCollector::AddMultithreadOperation(std::move(search), 0);
    }
    return true;
}

void WeaponPowerUp::PlaceWeapon(std::size_t index, const std::shared_ptr<FindClosestPointOnBoundsOperation>& search,
                                int startedAt) {
    // A clear or the car's end meanwhile drops the step.
    if (startedAt != generation || !collision || !collision->carBody || !target)
        return;
    // Nothing below runs for a failed search, including the final step for the last index.
    if (search->searchFailed || !search->closestChunk || index >= attachments.size())
        return;
    const auto& found = *search->closestChunk;
    // The search worked on volume data, so its chunk serves only for grid indices; the live chunk
    // is looked up again in the body. If it is gone, no attachment is added but the remaining
    // steps still run.
    const auto chunk = collision->carBody->GetChunkDirect(found.gridXIndex, found.gridYIndex, found.gridZIndex);
    if (const auto manager = chunk ? chunk->GetVoxelManager() : engine::Ref<VoxelManager>())
        manager->AddDynamicAttachment(search->closestPoint, attachments[index]);
    const PowerUpAnchor& anchor = data->anchors[index];
    if (anchor.reparent && index < weapons.size() && weapons[index]) {
        engine::Transform& transform = weapons[index]->WeaponObject().GetTransform();
        // Keeping the world pose leaves the gun where it stands under its new parent; the next
        // line then replaces its rotation with the anchor's, now measured relative to the car.
        transform.SetParent(collision->GetTransform(), engine::Keep::WorldPose);
        transform.SetLocalEulerAngles(anchor.rotationEuler);
    }
    // Completion is told by the index, not by a count of mounted guns: with three anchors, indices
    // 0 and 1 stop here and index 2 goes on, as 2 + 1 equals 3.
    if (index + 1 != attachments.size())
        return;
    Show();
    PowerUp::ApplyPowerUp(*target, viewID);
    if (buttonAttachedTo)
        buttonAttachedTo->SetFill(1);
}

void WeaponPowerUp::ClearPowerUp() {
    // Holds the power-up through the whole clear, even if a detach or the base clear drops its
    // last other owner. Unlike shared_from_this, this gives null instead of throwing when no
    // shared pointer owns the object.
    const auto keep = weak_from_this().lock();
    ++generation;
    if (GameManager::GameVisible) {
        for (const auto& record : attachments) {
            if (!record->Detach)
                continue;
            // Caught per record, so that one failing detach stops neither the others nor the hide
            // and the base clear after them.
            try {
                record->Detach();
            } catch (const std::exception& error) {
                engine::LogError("CLEAR WEAPON ERROR: {}", error.what());
            }
        }
        Hide();
    }
    PowerUp::ClearPowerUp();
}

bool WeaponPowerUp::UsePowerUp() {
    if (MultiplayerInitVoxel::UseMultiplayer() && !IsLocallyControlled())
        return false;
    if (!PowerUp::UsePowerUp())
        return false;
    // A depleting charge clears this power-up; it must live to the end of the loop.
    const auto keep = shared_from_this();
    // The loop walks a copy, because a clear set off by UseCharge may lead to changes in the
    // member list and so invalidate its iterators.
    const auto mounted = weapons;
    for (const auto& weapon : mounted)
        if (weapon && weapon->UseWeapon())
            UseCharge();
    return true;
}

void WeaponPowerUp::UseCharge() {
    if (limitless || amount <= 0 || !data)
        return;
    // The amount can drop below zero: 1 left with a useAmount of 2 gives -1. The tests therefore
    // use <= 0 and not == 0.
    amount -= data->useAmount;
    StartBaseReplenish();
    RefreshButtonFill();
    if (amount <= 0 && data->removeOnDepleted && isApplied) {
        // With a known car the removal goes out through the broadcast; without one the power-up is
        // cleared directly.
        if (target)
            BroadcastPowerUp(*target, false, -1);
        else
            ClearPowerUp();
    }
}

// Both routines are stopped first, here and in Hide, since each writes the scale of the same
// visuals and two at once would fight over it.
void WeaponPowerUp::Show() {
    showRoutine.Stop();
    hideRoutine.Stop();
    showRoutine = Host(ShowAnimation(std::static_pointer_cast<WeaponPowerUp>(shared_from_this())));
}

void WeaponPowerUp::Hide() {
    showRoutine.Stop();
    hideRoutine.Stop();
    hideRoutine = Host(HideAnimation(std::static_pointer_cast<WeaponPowerUp>(shared_from_this())));
}

// The animations hold the power-up weakly and only between frames, so that one still waiting when the match goes does
// not keep the power-up, which holds the routine, alive for ever.
namespace {
// Puts every gun's visual at one scale. False once a gun has lost its visual (it went back to its pool under the
// animation), which ends the animation.
bool ScaleWeaponVisuals(const std::vector<engine::Ref<ICarWeapon>>& weapons, const engine::Vector3& scale) {
    for (const auto& weapon : weapons) {
        // An anchor without a gun is skipped, whereas a gun without a visual ends the pass, with
        // the guns before it already scaled.
        if (!weapon)
            continue;
        const auto visual = weapon->Visual();
        if (!visual)
            return false;
        visual->SetLocalScale(scale);
    }
    return true;
}
} // namespace

engine::Routine WeaponPowerUp::ShowAnimation(std::weak_ptr<WeaponPowerUp> weak) {
    co_await engine::NextFrame();
    engine::Vector3 start;
    {
        const auto self = weak.lock();
        if (!self)
            co_return;
        start = self->hiddenSize;
        for (const auto& weapon : self->weapons) {
            if (!weapon)
                continue;
            // Scaled before the object is switched on, so that the gun does not appear at its old
            // size.
            if (const auto visual = weapon->Visual())
                visual->SetLocalScale(start);
            weapon->WeaponObject().SetActive(true);
        }
    }
    float elapsed = 0;
    while (elapsed < ShowTime) {
        {
            const auto self = weak.lock();
            if (!self)
                co_return;
            // The eased value blends from start to defaultSize: with 0 and 1 as the sizes, 0.5
            // gives half size and 1.1 a brief overshoot to 1.1.
            const float eased = AutoEase::ElasticOut(elapsed / ShowTime);
            if (!ScaleWeaponVisuals(self->weapons, start + (self->defaultSize - start) * eased))
                co_return;
        }
        co_await engine::NextFrame();
        elapsed += engine::Time::Delta();
    }
    // The loop leaves without drawing the end state: after a frame at 0.99 s the next may stand at
    // 1.01 s. This sets the exact final size.
    if (const auto self = weak.lock())
        ScaleWeaponVisuals(self->weapons, self->defaultSize);
}

engine::Routine WeaponPowerUp::HideAnimation(std::weak_ptr<WeaponPowerUp> weak) {
    co_await engine::NextFrame();
    engine::Vector3 start;
    {
        const auto self = weak.lock();
        if (!self)
            co_return;
        const auto first = self->weapons.empty() ? engine::Ref<ICarWeapon>() : self->weapons.front();
        const auto firstVisual = first ? first->Visual() : engine::Ref<engine::Transform>();
        if (!firstVisual) {
            self->hideRoutine = {};
            co_return;
        }
        // Starts from the current scale and not from defaultSize, so a hide that cuts into a
        // running show does not jump.
        start = firstVisual->LocalScale();
    }
    float elapsed = 0;
    while (elapsed < HideTime) {
        {
            const auto self = weak.lock();
            if (!self)
                co_return;
            const float eased = AutoEase::BackIn(elapsed / HideTime);
            if (!ScaleWeaponVisuals(self->weapons, start + (self->hiddenSize - start) * eased))
                co_return;
        }
        co_await engine::NextFrame();
        elapsed += engine::Time::Delta();
    }
    const auto self = weak.lock();
    if (!self)
        co_return;
    for (const auto& weapon : self->weapons) {
        if (!weapon)
            continue;
        const auto visual = weapon->Visual();
        if (!visual)
            break;
        visual->SetLocalScale(self->hiddenSize);
        if (const auto pooled = weapon->WeaponObject().GetComponent<IPoolObject>())
            pooled->PoolRecycle();
    }
    // The guns are back in their pools by now and may be handed out again, so the list must not
    // keep pointing at them.
    self->weapons.clear();
}

void WeaponPowerUpData::Describe(engine::TypeBuilder<WeaponPowerUpData>& type) {
    type.Base<PowerUpData>();
    // The text is the name in the type description, separate from the member: renaming one does
    // not rename the other.
    type.Field("references", &WeaponPowerUpData::references);
}
void CannonPowerUpData::Describe(engine::TypeBuilder<CannonPowerUpData>& type) {
    type.Base<WeaponPowerUpData>();
}
void LauncherPowerUpData::Describe(engine::TypeBuilder<LauncherPowerUpData>& type) {
    type.Base<WeaponPowerUpData>();
}
void RamPowerUpData::Describe(engine::TypeBuilder<RamPowerUpData>& type) {
    type.Base<WeaponPowerUpData>();
}

} // namespace holdvane
