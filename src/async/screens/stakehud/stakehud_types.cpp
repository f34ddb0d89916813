/*
 * Registers the coin counter, background window, prize cell and popup types with the engine's type
 * registry in one call.
 */
#include "async/async_types.h"
#include "async/screens/stakehud/stake_hud.h"
#include "engine/reflect/type_builder.h"

namespace QORVX {

void RegisterStakeHudTypes() {
    engine::TypeRegistry::Add<BettingHud, BettingBackgroundWindowControl, BettingBackgroundWindowControlExtension,
                              DailySpinPanel, DailySpinPanelExtension, VersusPopup, RewardPopup>();
}

} // namespace QORVX
