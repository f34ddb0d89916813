#pragma once

namespace QORVX {

// Each folder of the async-multiplayer client describes its own types; `RegisterAsyncTypes` calls these in this
// order.
void RegisterAsyncClientTypes();
void RegisterAsyncModesTypes();
void RegisterAsyncScreensTypes();
void RegisterAsyncGhostsTypes();

// The competitive screens, one function per folder of src/async/screens, called by RegisterAsyncScreensTypes.
void RegisterScreensCommonTypes();
void RegisterCareerTypes();
void RegisterLeaderboardsTypes();
void RegisterBasicLeaderboardsTypes();
void RegisterProfileTypes();
void RegisterGiftsTypes();
void RegisterSocialTypes();
void RegisterDrawingTypes();
void RegisterLeaguesTypes();
void RegisterStakeHudTypes();

void RegisterAsyncTypes();

} // namespace QORVX
