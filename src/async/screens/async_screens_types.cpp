#include "async/async_types.h"

namespace QORVX {

void RegisterAsyncScreensTypes() {
    RegisterScreensCommonTypes();
    // The reel before the profile, whose avatar panel is one of its views.
    RegisterDrawingTypes();
    RegisterCareerTypes();
    // After the career rows, whose base the league rows extend.
    RegisterLeaguesTypes();
    RegisterLeaderboardsTypes();
    RegisterBasicLeaderboardsTypes();
    RegisterProfileTypes();
    RegisterGiftsTypes();
    RegisterSocialTypes();
    RegisterStakeHudTypes();
}

} // namespace QORVX
