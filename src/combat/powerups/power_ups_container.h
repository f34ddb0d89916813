#pragma once

#include "combat/powerups/power_up_data.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>
#include <vector>

namespace holdvane {

class PowerUpVisualHandler;

class PowerUp;

/// The power-up side of a pickup: the candidate ids, and whether the collecting car gets all of them or the one
/// picked when the pickup was enabled. Sits beside the pickup's collectible, which hands it the collecting car.
class PowerUpsContainer : public engine::Component {
public:
    /// On collection (`apply` true) gives the car its power-ups through the usual application; otherwise clears
    /// the ones this pickup gave.
    virtual void BroadcastPowerUps(engine::SceneObject& target, bool apply, int viewID);
    /// The record of the picked id; null for none.
    std::shared_ptr<PowerUpData> SelectedData() const;
    /// The icon of the minimap marker: the picked record's, or the random icon when it has none.
    SpriteReference GetSprite() const;

    /// Prepared power-up objects that a subclass may hand out; the base container gives new ones each time.
    std::vector<std::shared_ptr<PowerUp>> powerUps;
    std::vector<std::string> powerUpIDs;
    PowerUpsApplyType applyType = PowerUpsApplyType::Random;
    int selectedPowerUp = 0; ///< index into `powerUpIDs`, picked on enable
    bool disableNewVisual = false;
    bool disableParticle = false;

    static void Describe(engine::TypeBuilder<PowerUpsContainer>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowVisual();

    /// The pickup's slot in the instanced pickup drawer while it is enabled.
    std::shared_ptr<PowerUpVisualHandler> visualHandler;
    void PlayOnCollectedParticle(engine::SceneObject& target, const PowerUpData& data);
};

} // namespace holdvane
