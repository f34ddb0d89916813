#pragma once

#include "async/client/error_codes.h"
#include "async/client/forms.h"

#include <optional>
#include <string>
#include <vector>

namespace QORVX {

// The parameter forms of the server's calls. Each adds its own fields, in a fixed order, after the stamp,
// signature, application, session and (for signed forms) player fields of its base. A null text, a null list and
// an absent number leave their field out.

using FormText = std::optional<std::string>;
using FormList = std::optional<std::vector<std::string>>;

/// The name of the active language, when the game has a localization service.
FormText FormLanguage();
/// The client's packed secondary data, when it is set.
FormText PackedSecondaryData();

class GetGuestIdParams : public AnonymousForm {
public:
    GetGuestIdParams(FormText deviceId, FormText nickname, FormText additionalData);
};

class MergePlayerParams : public AnonymousForm {
public:
    MergePlayerParams(FormText oldPlayerId, FormText newPlayerId, FormText nickname);
};

class SetPlayerDataParams : public SignedForm {
public:
    SetPlayerDataParams(FormText nickname, FormText facebookId, const FormList& friendsIds, FormText realName,
                        FormText additionalData, FormText deviceId, FormText shoppingData, std::optional<int> userLevel,
                        FormText avatar, FormText smallCustomDataJson);
};

class RegisterDeviceParams : public SignedForm {
public:
    explicit RegisterDeviceParams(FormText deviceId);
};

class UnregisterDeviceParams : public SignedForm {
public:
    explicit UnregisterDeviceParams(FormText deviceId);
};

class GetBattlesInfoParams : public SignedForm {
public:
    GetBattlesInfoParams(FormText deviceId, bool withAdditionalData);
};

class SetStatusParams : public SignedForm {
public:
    /// The category goes only with `Playing`.
    SetStatusParams(UserStatus status, FormText category);
};

class ReportHighscoreParams : public SignedForm {
public:
    ReportHighscoreParams(FormText category, float score, FormText primaryData);
};

class AddScoreParams : public SignedForm {
public:
    AddScoreParams(FormText category, float score);
};

class ReportScoreParams : public SignedForm {
public:
    ReportScoreParams(FormText opponentId, float score, FormText scoreText, int roundStamp, FormText primaryData,
                      bool withAD);
};

class ReportTransitiveResultParams : public SignedForm {
public:
    ReportTransitiveResultParams(FormText category, FormText opponentId, FormText winner, float score, int roundStamp,
                                 FormText primaryData);
};

class ReportEloResultParams : public SignedForm {
public:
    ReportEloResultParams(FormText opponentId, FormText winner);
};

class AddLeaguePointsParams : public SignedForm {
public:
    /// An empty opponent id is left out.
    AddLeaguePointsParams(int score, FormText opponentId, FormText leagueCategory);
};

class ReportBossFightResultParams : public SignedForm {
public:
    ReportBossFightResultParams(float score, bool paid);
};

class ReportBossFightResultV2Params : public ReportBossFightResultParams {
public:
    ReportBossFightResultV2Params(FormText bossId, float score, bool paid);
};

class StartTransitiveBattlesParams : public SignedForm {
public:
    StartTransitiveBattlesParams(FormText opponentId, FormText category);
};

class ReportRandomBattleParams : public SignedForm {
public:
    ReportRandomBattleParams(int totalRounds, std::optional<float> score, FormText scoreText, FormText primaryData);
};

class CancelBattleParams : public SignedForm {
public:
    explicit CancelBattleParams(FormText opponentId);
};

class ReportDirectPromotionParams : public SignedForm {
public:
    ReportDirectPromotionParams(bool winner, FormText category, FormText leagueCategory);
};

class AuthRewardParams : public SignedForm {
public:
    /// The stamp of the reward check whose rewards are confirmed.
    explicit AuthRewardParams(FormText previousHashstamp);
};

class ManageLeagueParams : public SignedForm {
public:
    ManageLeagueParams(std::optional<int> level, FormText leagueCategory);
};

class GetLeagueTotalParams : public SignedForm {
public:
    explicit GetLeagueTotalParams(FormText leagueCategory);
};

class GetLeagueListParams : public SignedForm {
public:
    GetLeagueListParams(std::optional<int> weeksAgo, FormText leagueCategory, bool noUD);
};

class GetLeagueHighscoresWeeklyParams : public SignedForm {
public:
    GetLeagueHighscoresWeeklyParams(int top, std::optional<int> from, bool country, FormText leagueCategory);
};

class GetFriendsLeagueHighscoresWeeklyParams : public SignedForm {
public:
    explicit GetFriendsLeagueHighscoresWeeklyParams(FormText leagueCategory);
};

class GetHighscoreLeagueListParams : public SignedForm {
public:
    explicit GetHighscoreLeagueListParams(FormText category);
};

class ManageHighscoreLeagueParams : public SignedForm {
public:
    ManageHighscoreLeagueParams(FormText category, std::optional<int> level);
};

class GetHighscoresParams : public SignedForm {
public:
    /// `top` and `from` are passed through: an absolute rank as "x1" or an offset around the player as "-10". An
    /// empty `from` is left out.
    GetHighscoresParams(FormText category, FormText top, FormText from, bool country, bool noUserData);
};

class GetFriendsHighscoresParams : public SignedForm {
public:
    explicit GetFriendsHighscoresParams(FormText category);
};

class GetTransitiveHighscoresParams : public SignedForm {
public:
    GetTransitiveHighscoresParams(FormText from, FormText to, FormText category);
};

/// GetChallenges and GetEloChallenges.
class GetChallengesParams : public SignedForm {
public:
    GetChallengesParams(FormText from, FormText to, bool country, FormText category);
};

class GetFriendsChallengesParams : public SignedForm {
public:
    explicit GetFriendsChallengesParams(FormText category);
};

/// The matchmaking slot forms.
class BaseRadomSlotParams : public SignedForm {
public:
    explicit BaseRadomSlotParams(bool forceBot);
};

/// RandomSlot and RandomForceConnection.
class RegisterRandomSlotParams : public BaseRadomSlotParams {
public:
    RegisterRandomSlotParams(FormText category, FormText eloCategory, bool forceBot);
};

/// LeagueRandomSlot and LeagueRandomForce: the league category under "LCN", the rating category under "C".
class LeagueRandomSlotParams : public BaseRadomSlotParams {
public:
    LeagueRandomSlotParams(FormText leagueCategory, FormText eloCategory, bool forceBot);
};

class CancelRandomSlotParams : public SignedForm {
public:
    /// The stamp and the full address of the slot request being withdrawn.
    CancelRandomSlotParams(FormText pastRequestID, FormText pastActionURL);
};

class NotifyFriendParams : public SignedForm {
public:
    NotifyFriendParams(FormText opponentId, FormText roomId, FormText category);
};

/// Fills a room on the server for the real-time lobby, or closes it.
class FillUpRoomParams : public SignedForm {
public:
    FillUpRoomParams(int maxPlayers, FormText category, FormText eloCategory, bool roomClose);
};

/// The placings of an online battle.
class ReportRoomScoreParams : public SignedForm {
public:
    /// One participant's line.
    struct Result {
        /// The participant's player id on the server.
        FormText id;
        /// The final place; without one the line says "-,-".
        std::optional<int> position;
        float score = 0;

        /// "id,position,score", or "id,-,-" without a position.
        std::string ToString() const;
    };

    ReportRoomScoreParams(FormText roomId, const std::vector<Result>& results, FormText eloCategory);
};

} // namespace QORVX
