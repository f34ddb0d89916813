#pragma once

#include "engine/core/event.h"
#include "engine/scene/component.h"

namespace engine {
class SceneObject;
}
namespace Velmoran::Effects {
class Effect;
}

namespace holdvane {

/// The garage's way out: it puts the garage screens back to their starting layout, hands the chosen car to the next
/// match and tells whoever listens that the garage was left.
class GarageBackButton : public engine::Component {
public:
    void GarageExit();

    static inline engine::Event<> GarageExitEvent;
    /// Real seconds since the start at the last exit.
    static inline float LastExitTime = 0;

    engine::Ref<Velmoran::Effects::Effect> hideWheelsEffect, showCarsEffect, showHubsEffect, viewButtonsPanelEffect;
    engine::Ref<Velmoran::Effects::Effect> rectsParentEffect, carSequenceEffect, infoEffect;
    engine::Ref<engine::SceneObject> carUpgradesUI, wheelsUpgradesUI, hubsUpgradeUI;

    static void Describe(engine::TypeBuilder<GarageBackButton>& type);
};

} // namespace holdvane
