#include "async/async_types.h"

namespace QORVX {

void RegisterAsyncScreensTypes() {
    RegisterScreensCommonTypes();
    RegisterCareerTypes();
    RegisterLeaderboardsTypes();
    RegisterBasicLeaderboardsTypes();
    RegisterProfileTypes();
    RegisterGiftsTypes();
    RegisterSocialTypes();
}

} // namespace QORVX
