// The body's own materials: copies of the shared ones, so that brake, throttle and nitro looks can be animated on
// one car without touching the others. Their routines run on the shared timing host rather than on the car, so that
// a spare car of a sequence, hidden until its turn, still animates when it comes; they end with the car.
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/scene_object.h"
#include "foundation/timing/timing_update.h"
#include "match/gameplay_settings.h"
#include "vehicle/damage/car_voxel_collision.h"
#include "vehicle/drivetrain/drivetrain.h"
#include "vehicle/visuals/brake_lights.h"
#include "voxel/objects/manager/voxel_manager.h"
#include "voxel/storage/chunk.h"
#include "voxel/storage/volume.h"

#include <string>
#include <vector>

namespace holdvane {

namespace {

constexpr std::string_view TutorialLevelGroup = "Challenges00_Tutorial";

/// Puts `copy` in place of `shared` in every chunk's manager (by name) and renderer (every slot holding it).
void Replace(const Volume& body, const std::string& name, const std::shared_ptr<engine::Material>& shared,
             const std::shared_ptr<engine::Material>& copy) {
    // The manager and the renderer are checked separately, so a chunk that has only one of them
    // still gets the copy there, and an empty chunk entry is skipped.
    for (const auto& chunk : body.Chunks()) {
        if (!chunk)
            continue;
        if (const auto manager = chunk->GetComponent<VoxelManager>())
            manager->OverrideMaterial(name, copy);
        if (const auto renderer = chunk->GetComponent<engine::MeshRenderer>()) {
            // The slot list is copied, edited and handed back whole. Slots are matched by pointer,
            // so a different material that merely has the same name stays in place.
            std::vector<std::shared_ptr<engine::Material>> materials(renderer->SharedMaterials().begin(),
                                                                     renderer->SharedMaterials().end());
            for (auto& material : materials)
                if (material == shared)
                    material = copy;
            renderer->SetSharedMaterials(std::move(materials));
        }
    }
}

} // namespace

// The first chunk's manager stands for the whole body: the shared materials are looked up there
// and the copies are then put on every chunk. With no body, no first chunk or no manager on it, no
// copies are made, yet the invulnerability part below still runs.
void CarVoxelCollision::InitCarMaterials() {
    const auto chunks = carBody ? carBody->Chunks() : std::vector<engine::Ref<Chunk>>();
    const auto manager =
        chunks.empty() || !chunks.front() ? engine::Ref<VoxelManager>() : chunks.front()->GetComponent<VoxelManager>();
    if (manager) {
        if (const auto shared = manager->MaterialCount() > 0 ? manager->GetMaterial(0) : nullptr) {
            CarMaterial = std::make_shared<engine::Material>(*shared);
            for (const auto& chunk : chunks) {
                if (const auto each = chunk ? chunk->GetComponent<VoxelManager>() : engine::Ref<VoxelManager>())
                    each->OverrideMaterial(0, CarMaterial);
                if (const auto renderer =
                        chunk ? chunk->GetComponent<engine::MeshRenderer>() : engine::Ref<engine::MeshRenderer>())
                    renderer->SetSharedMaterial(CarMaterial);
            }
        }
        if (const auto brakes = manager->GetMaterial("CarBrakes")) {
            BrakeMaterial = std::make_shared<engine::Material>(*brakes);
            Replace(*carBody, "CarBrakes", brakes, BrakeMaterial);
            // The lights are handed the copy, so what they change shows on this car and not on the
            // shared material.
            if (const auto lights = GetComponent<BrakeLights>())
                lights->lightsMaterial = BrakeMaterial;
        }
        std::string id;
        // The search is by part of a name, and `id` brings back the name to override, which
        // Replace needs.
        if (const auto throttle = manager->GetMaterialContains("Throttle", id)) {
            ThrottleMaterial = std::make_shared<engine::Material>(*throttle);
            Replace(*carBody, id, throttle, ThrottleMaterial);
            // Started only once ThrottleMaterial is set, since the routine's loop ends at once on
            // a null material.
            Velmoran::TimingUpdate::RunCoroutine(UpdateThrottleMaterial());
        }
        if (const auto nitro = manager->GetMaterialContains("Nitro", id)) {
            NitroMaterial = std::make_shared<engine::Material>(*nitro);
            Replace(*carBody, id, nitro, NitroMaterial);
            // Must be set before the routine starts: its loop tests the flag ahead of the first
            // write.
            updateNitro = true;
            Velmoran::TimingUpdate::RunCoroutine(UpdateNitroMaterial());
        }
    }
    // The first-run tutorial keeps the plain look.
    if (GameplaySettings::LevelGroup.Value() == TutorialLevelGroup)
        return;
    // Removing before adding keeps one subscription per event when this method runs again for the
    // same car. With two, each lock would start two fades.
    invulnerability.Locked.Remove(this, &CarVoxelCollision::Invulnerability_Locked);
    invulnerability.Unlocked.Remove(this, &CarVoxelCollision::Invulnerability_Unlocked);
    invulnerability.Locked.Add(this, &CarVoxelCollision::Invulnerability_Locked);
    invulnerability.Unlocked.Add(this, &CarVoxelCollision::Invulnerability_Unlocked);
    invulnerabilityAnimValue = 0;
    SetInvulnerabilityMaterialValue(0);
}

void CarVoxelCollision::Invulnerability_Locked() {
    // Both fades move the same invulnerabilityAnimValue, so the running one has to stop first or
    // they would pull against each other. The new one carries on from where the old one stopped:
    // an unlock at 0.4 fades down from 0.4, not from 1.
    KillAnimateInvulnerability();
    invulnerabilityAnimation = Velmoran::TimingUpdate::RunCoroutine(AnimateInvulnevabilityMaterial(1));
}

void CarVoxelCollision::Invulnerability_Unlocked() {
    KillAnimateInvulnerability();
    invulnerabilityAnimation = Velmoran::TimingUpdate::RunCoroutine(AnimateInvulnevabilityMaterial(0));
}

void CarVoxelCollision::KillAnimateInvulnerability() {
    invulnerabilityAnimation.Stop();
    invulnerabilityAnimation = {};
}

void CarVoxelCollision::SetInvulnerabilityMaterialValue(float value) {
    // CarMaterial stays null when the body had no first material to copy; the fade then still
    // counts but shows nothing.
    if (CarMaterial)
        CarMaterial->SetFloat("_Metallic", value);
}

engine::Routine CarVoxelCollision::AnimateInvulnevabilityMaterial(float target) {
    // Multiplying by the direction lets one comparison serve both ways. Fading from 0.7 to 0 gives
    // direction -1 and (0 - 0.7) * -1 = 0.7, which is above 0, so the loop goes on. A value
    // already at the target skips the loop.
    const float direction = target >= invulnerabilityAnimValue ? 1.f : -1.f;
    while ((target - invulnerabilityAnimValue) * direction > 0) {
        invulnerabilityAnimValue += engine::Time::Delta() * direction;
        // A step that reaches or passes the target is never shown: 0.99 plus 0.02 makes 1.01, the
        // loop breaks, and exactly 1 is stored and written below.
        if ((target - invulnerabilityAnimValue) * direction <= 0)
            break;
        SetInvulnerabilityMaterialValue(invulnerabilityAnimValue);
        co_await engine::NextFrame();
    }
    invulnerabilityAnimValue = target;
    SetInvulnerabilityMaterialValue(target);
}

engine::Routine CarVoxelCollision::UpdateThrottleMaterial() {
    float value = 0;
    const auto drivetrain = GetComponent<Drivetrain>();
    while (ThrottleMaterial) {
        // Closes a tenth of the gap each frame: with the throttle held at 1 the value runs 0.1,
        // 0.19, 0.271. A car without a drivetrain counts as throttle 0.
        value += ((drivetrain ? drivetrain->throttle : 0.f) - value) * 0.1f;
        ThrottleMaterial->SetFloat("_Throttle", value);
        co_await engine::NextFrame();
    }
}

engine::Routine CarVoxelCollision::UpdateNitroMaterial() {
    // Writes a constant value every frame until updateNitro is cleared or the copy is released.
    while (updateNitro && NitroMaterial) {
        NitroMaterial->SetFloat("_Nitro", 0.5f);
        co_await engine::NextFrame();
    }
}

} // namespace holdvane
