/*
 * Sets, clears and classifies the process-wide client values of two static classes. No lock guards
 * any of them. The resets name their fields one by one, so a new field needs its own line there.
 */
#include "async/client/configuration.h"

#include "async/modes/betting_manager.h"

namespace QORVX {

void Configuration::SetEnviroment(std::optional<std::string> serverUrl, std::optional<std::string> appId,
                                  std::optional<std::string> code) {
    // Requests append "/api/", so a kept slash would double it. The empty check must come before
    // back(), which is undefined on an empty string.
    if (serverUrl && !serverUrl->empty() && serverUrl->back() == '/')
        serverUrl->pop_back();
    ServerUrl = std::move(serverUrl);
    AppId = std::move(appId);
    Code = std::move(code);
}

void Configuration::Reset() {
    ServerUrl.reset();
    AppId.reset();
    Code.reset();
    SessionId.reset();
    PlayerId.reset();
    PlayerKey.reset();
}

Enviroment MultiplayerSettings::GetEnviroment() {
    // An unset directory equals none of these texts and ends as Unknown.
    if (firebaseDirectory == "test")
        return Enviroment::Test;
    if (firebaseDirectory == "prod")
        return Enviroment::Production;
    if (firebaseDirectory == "prod_cluster")
        return Enviroment::ProductionCluster;
    return Enviroment::Unknown;
}

bool MultiplayerSettings::IsCluster() {
    return serverUrl &&
           (serverUrl->find("cluster") != std::string::npos || serverUrl->find("cloud") != std::string::npos);
}

void MultiplayerSettings::SetLeagueThresholds(std::optional<std::vector<int>> thresholds) {
    // The manager gets the stored member, since the parameter is moved from here.
    leagueThresholds = std::move(thresholds);
    BettingManager::UpdateLeagueThresholds(leagueThresholds);
}

void MultiplayerSettings::Reset() {
    serverUrl.reset();
    applicationId.reset();
    applicationCode.reset();
    sessionStartSalt.reset();
    rewardCode.reset();
    firebaseDirectory.reset();
    isAba = false;
    multiplayerBlocked = false;
    maximumAdditiveHighscoreChange.reset();
    coinsForFBLogin = 0;
    randomRoundsToFBPrompt = 0;
    fbExclusiveAvatarName.reset();
    coinsForInvitedFriend = 0;
    coinsForChallenge = 0;
    // Must match the initialiser in the header, as must ghostVersion below.
    facebookPictureResolution = 256;
    ghostVersion = 1;
    leagueThresholds.reset();
}

} // namespace QORVX
