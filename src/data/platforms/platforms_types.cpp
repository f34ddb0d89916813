/*
 * Adds this folder's described types to the registry, as the last step of `RegisterDataTypes`.
 */
#include "data/data_types.h"
#include "data/platforms/desktop_data_providers.h"
#include "data/platforms/platform_achievements.h"
#include "data/platforms/platform_managers.h"
#include "engine/reflect/type_builder.h"

namespace Velmoran::Data {

void RegisterPlatformsTypes() {
    // Base types stand before the types derived from them. The achievement back ends have no
    // `Describe` and are not listed.
    engine::TypeRegistry::Add<SteamConfigNode, DesktopDataProvider, SteamRemoteStorageDataProvider,
                              EpicGamesDataProvider, XboxDataProvider, PlatformAchievement,
                              PlatformAchievementsConfigNode, PlatformAchievementService, PlatformService, SteamManager,
                              EpicGamesManager, XboxManager, SteamConnectionTest>();
}

} // namespace Velmoran::Data
