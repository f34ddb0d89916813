/*
 * Registers the component types of the profile screens with the type registry in a single call,
 * with AvatarPanel and the log-in button among them.
 */
#include "async/async_types.h"
#include "async/screens/profile/accept_invitation_window_control.h"
#include "async/screens/profile/flag_panel.h"
#include "async/screens/profile/player_profile_window_control.h"
#include "async/screens/profile/social_widgets.h"
#include "engine/reflect/type_builder.h"

namespace QORVX {

void RegisterProfileTypes() {
    // Base classes stand before the classes derived from them, as StatisticsPanel does before
    // StatisticsPanelExtension.
    engine::TypeRegistry::Add<StatisticsPanel, StatisticsPanelExtension, PlayerProfileWindowControl,
                              PlayerProfileWindowControlExtension, FlagPanel, ChooseFlagWindowControl,
                              AcceptInvitationWindowControl, FbButtonControl, AvatarPanel>();
}

} // namespace QORVX
