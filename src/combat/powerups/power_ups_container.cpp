/*
 * Picks one of a pickup's candidate ids when it is enabled, shows it through the shared drawer,
 * and on collection gives the car that pick or the whole list. The pick must come before the
 * visual, since the visual, the marker icon and the random application all read selectedPowerUp.
 * Applying and clearing both go through the power-up's BroadcastPowerUp, with PowerUpSync used to
 * find what is held when clearing. Disabling hands the drawer slot back.
 */
#include "combat/powerups/power_ups_container.h"

#include "combat/powerups/power_up.h"
#include "combat/powerups/power_up_sync.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "multiplayer/networking.h"
#include "presentation/effects/power_up_processor.h"
#include "presentation/visuals/particle_effect.h"
#include "progression/loot/custom_random.h"
#include "vehicle/gameplay_value_cache.h"

#include <algorithm>
#include <cmath>

namespace holdvane {

// The replacement edits powerUpIDs itself, so it lasts beyond this enable. The list keeps its
// length, and with it the odds of each index.
void PowerUpsContainer::OnEnable() {
    // Online nobody gets a wrecking ball from a pickup.
    if (!Networking::OfflineOrSingle())
        std::replace(powerUpIDs.begin(), powerUpIDs.end(), std::string("WreckingBall"), std::string("Cannons"));
    // The match's shared stream, so that every peer picks the same.
    const float roll = CustomRandom::GameplayFloat();
    // With four ids a roll of 0.6 gives 2.4, so index 2. An empty list gives index 0, which
    // SelectedData rejects. The roll is taken even then; making it conditional on local state
    // would shift the shared stream for later picks.
    selectedPowerUp = static_cast<int>(std::floor(roll * static_cast<float>(powerUpIDs.size())));
    ShowVisual();
}

void PowerUpsContainer::ShowVisual() {
    const auto drawer = PowerUpProcessor::Instance();
    // Leaving here or at the record check below keeps the pickup's own meshes visible, as they are
    // switched off only once the drawer has taken over.
    if (disableNewVisual || !drawer)
        return;
    // A pickup whose power-up has no record keeps its own meshes: the drawer would have nothing to show.
    const auto record = SelectedData();
    if (!record)
        return;
    const auto config = PowerUpDataHandler::Config();
    // A power-up without an icon of its own is drawn as the mystery pickup, in its colour.
    const bool ownIcon = engine::Dot(record->uv, record->uv) >= 1e-10f;
    // The squared length of uv decides, so tiny rounding leftovers still count as no icon. A uv of
    // (0, 0, 0.25, 0.25) gives 0.125 and keeps its own colour and icon.
    const engine::Color color = ownIcon ? record->borderColor : config->visualSettings.randomColor;
    const engine::Vector4 uv = ownIcon ? record->uv : config->visualSettings.randomUV;
    visualHandler = drawer->GetVisualHandler(GetTransform(), color, uv);
    // The drawer shows the pickup from now on, the meshes of its parts included.
    for (const auto& renderer : GetComponentsInChildren<engine::MeshRenderer>())
        renderer->SetEnabled(false);
}

void PowerUpsContainer::OnDisable() {
    if (const auto drawer = PowerUpProcessor::Instance(); drawer && visualHandler)
        drawer->ReleaseHandler(visualHandler);
    // Forgetting the handler keeps a second disable from releasing the same slot twice.
    visualHandler.reset();
}

std::shared_ptr<PowerUpData> PowerUpsContainer::SelectedData() const {
    // Covers an empty list as well, where index 0 is already past the end.
    if (selectedPowerUp < 0 || selectedPowerUp >= static_cast<int>(powerUpIDs.size()))
        return nullptr;
    return PowerUpDataHandler::Config()->GetPowerUpData(powerUpIDs[static_cast<std::size_t>(selectedPowerUp)]);
}

SpriteReference PowerUpsContainer::GetSprite() const {
    const auto record = SelectedData();
    // The same test as in ShowVisual, so the marker and the pickup agree on which ones appear as a
    // mystery.
    const bool ownIcon = record && engine::Dot(record->uv, record->uv) >= 1e-10f;
    return ownIcon ? record->spriteRef : PowerUpDataHandler::Config()->visualSettings.randomIcon;
}

void PowerUpsContainer::BroadcastPowerUps(engine::SceneObject& target, bool apply, int viewID) {
    const auto config = PowerUpDataHandler::Config();
    std::vector<std::string> ids;
    if (applyType == PowerUpsApplyType::Random) {
        // An index out of range leaves ids empty, and then nothing is applied, cleared or played.
        if (selectedPowerUp >= 0 && selectedPowerUp < static_cast<int>(powerUpIDs.size()))
            ids.push_back(powerUpIDs[static_cast<std::size_t>(selectedPowerUp)]);
    } else {
        ids = powerUpIDs;
    }
    if (!apply) {
        // The lookup is exact, so a group opened by a different id is left as it is.
        for (const std::string& id : ids)
            if (const auto held = PowerUpSync::IsPowerUpActive(viewID, id, true))
                held->BroadcastPowerUp(target, false, viewID);
        return;
    }
    // One burst is played for the whole pickup, coloured by the last id. If that id yields no
    // instance there is no burst, even when earlier ids were handed out.
    std::shared_ptr<const PowerUpData> last;
    for (const std::string& id : ids) {
        const auto powerUp = config->GetPowerUpInstance(id, viewID);
        if (!powerUp) {
            last = nullptr;
            continue;
        }
        last = powerUp->data;
        powerUp->BroadcastPowerUp(target, true, viewID);
    }
    if (last)
        PlayOnCollectedParticle(target, *last);
}

void PowerUpsContainer::PlayOnCollectedParticle(engine::SceneObject& target, const PowerUpData& data) {
    // The target serves only for the visibility test, and a car without a value cache passes it.
    // The burst itself is placed at the pickup.
    if (disableParticle)
        return;
    // Nobody sees a burst round a car that the camera does not film.
    if (const auto values = target.GetComponentInParent<GameplayValueCache>(); values && !values->InCameraView)
        return;
    const auto burst = ParticleEffect::Play("PowerUpCollected", GetTransform().Position(), GetTransform().Rotation());
    if (!burst)
        return;
    const engine::Color base = data.borderColor;
    const engine::Color from(base.r, base.g, base.b, 0.75f);
    // Moves each channel 30% of the way to white: 0.5 becomes 0.65, and 1 stays 1.
    const engine::Color to(base.r + (1 - base.r) * 0.3f, base.g + (1 - base.g) * 0.3f, base.b + (1 - base.b) * 0.3f,
                           0.825f);
    for (const auto& system : burst->GetComponentsInChildren<engine::ParticleSystem>()) {
        system->startColor = from;
        system->startColorAlternative = to;
    }
}

// selectedPowerUp is not registered, since OnEnable overwrites it each time.
void PowerUpsContainer::Describe(engine::TypeBuilder<PowerUpsContainer>& type) {
    type.Base<engine::Component>();
    type.Field("powerUpIDs", &PowerUpsContainer::powerUpIDs);
    type.Field("applyType", &PowerUpsContainer::applyType);
    type.Field("disableNewVisual", &PowerUpsContainer::disableNewVisual);
    type.Field("disableParticle", &PowerUpsContainer::disableParticle);
}

} // namespace holdvane
