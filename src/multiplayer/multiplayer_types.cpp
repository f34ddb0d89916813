/*
 * Hands the types of the match layer to the engine's type registry from a single function. The
 * types are template arguments, so the list is fixed when the program is built and a name that no
 * include declares stops the build. Members are not listed here: types such as NetworkCar and
 * NetworkBehaviourBase describe their bases, fields and commands in a static Describe beside their
 * own code.
 */
#include "multiplayer/multiplayer_types.h"

#include "engine/reflect/type_builder.h"
#include "multiplayer/automated_lobby.h"
#include "multiplayer/bots_enabler.h"
#include "multiplayer/lobby_debug.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_commands.h"
#include "multiplayer/multiplayer_config_node.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "multiplayer/network_behaviour_base.h"
#include "multiplayer/network_car.h"
#include "multiplayer/network_player.h"
#include "multiplayer/network_transform_sync.h"
#include "multiplayer/networking.h"
#include "multiplayer/player_manager.h"
#include "multiplayer/player_reset_modifications.h"
#include "multiplayer/pool_container.h"
#include "multiplayer/pool_object.h"
#include "multiplayer/recycle_after_time.h"
#include "multiplayer/session_launcher.h"
#include "multiplayer/session_manager.h"
#include "multiplayer/wheel_visual.h"
#include "multiplayer/widgets/multiplayer_event_info_popup.h"
#include "multiplayer/widgets/multiplayer_facebook.h"
#include "multiplayer/widgets/show_element_in_multiplayer.h"

namespace holdvane {

void RegisterMultiplayerTypes() {
    engine::TypeRegistry::Add<PoolObject, PoolContainer, MultiplayerCarControllerVoxel, MultiplayerInitVoxel,
                              PlayerResetModifications, RecycleAfterTime, NetworkPlayer, NetworkAIPlayer, NetworkCar,
                              NetworkTransformSync, WheelVisual, MultiplayerEventInfoPopup, MultiplayerFacebook,
                              ShowElementInMultiplayer, ShowElementWithCameraTypeMultiplayer, NetworkBehaviourBase>();
    engine::TypeRegistry::Add<BotsEnabler>();
    engine::TypeRegistry::Add<ConnectionType, ShowElementWithConnectionType, ShowElementWithNetworkingStatus,
                              ShowElementWithRoomState>();
    // SessionLauncher::ConnectionStatus and the plain ConnectionStatus are two separate arguments.
    // Dropping the qualifier from the first would name the second twice and leave the nested one
    // out.
    engine::TypeRegistry::Add<MultiplayerConfigNode, SessionManager, SessionLauncher, SessionLauncher::ConnectionStatus,
                              Networking, ConnectionStatus, NetworkTargets, NameToImageMap, AutomatedLobby, LobbyDebug,
                              MultiplayerHelpPage, MultiplayerCommands>();
}

} // namespace holdvane
