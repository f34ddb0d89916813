/*
 * Builds the form fields of the server's calls, one parameter class for each kind of call. Each
 * constructor hands its arguments to the field helpers under short keys, and where a constructor
 * takes over a base class, the base's fields go in first. Three functions supply values that the
 * caller does not pass: the active language, the packed secondary data and the player's country.
 * These are read while the constructor runs, so a form reflects the state at its construction, not
 * at its sending. The same key can carry different arguments in different forms, so a key has to
 * be read together with its constructor.
 */
#include "async/client/request_params.h"

#include "async/client/client.h"
#include "async/client/player_profile.h"
#include "framework/core/core.h"
#include "framework/localization/localization_config_node.h"

namespace QORVX {

// Gives no value in two cases, when the localization does not exist yet or any more and when it
// has no active language, so forms can be built at such times too. Otherwise the result is the
// name of the active language.
FormText FormLanguage() {
    const auto& localization = Velmoran::Core::Localization;
    if (!localization)
        return std::nullopt;
    const auto* language = localization->ActiveLanguage();
    return language ? FormText(language->Name()) : std::nullopt;
}

// Returns a copy of the text the client holds at this moment. Whoever reports a score must have
// set it before building the form, since a later change does not reach a form already built. A
// form built inside a RequestFunc factory reads it only when the request's turn comes.
FormText PackedSecondaryData() {
    return Client::packedSecondaryData;
}

namespace {

/// The player's own country, which he may have changed from the first one.
FormText Country() {
    // Asked anew for each form and never cached here, so a change of country shows in the next
    // form built.
    return PlayerProfile::country();
}

} // namespace

GetGuestIdParams::GetGuestIdParams(FormText deviceId, FormText nickname, FormText additionalData) {
    AddField("D", std::move(deviceId));
    AddField("Nnam", std::move(nickname));
    AddField("L", FormLanguage());
    AddField("Abar", "1");
    AddField("Pm", GetPlatform());
    AddField("AD", std::move(additionalData));
    AddField("Co", Country());
}

// Both ids have the same type, so swapping them compiles without a word and reverses the merge:
// the old player goes under "OP", the new one under "P".
MergePlayerParams::MergePlayerParams(FormText oldPlayerId, FormText newPlayerId, FormText nickname) {
    AddField("OP", std::move(oldPlayerId));
    AddField("P", std::move(newPlayerId));
    AddField("Nnam", std::move(nickname));
    AddField("Co", Country());
}

// Most arguments share the type FormText and the fields are added in another order than the
// parameters, so a mix-up of two arguments is not caught by the compiler. Check a call against the
// parameter list, not against the order of the fields below.
SetPlayerDataParams::SetPlayerDataParams(FormText nickname, FormText facebookId, const FormList& friendsIds,
                                         FormText realName, FormText additionalData, FormText deviceId,
                                         FormText shoppingData, std::optional<int> userLevel, FormText avatar,
                                         FormText smallCustomDataJson) {
    AddField("D", std::move(deviceId));
    AddField("Nnam", std::move(nickname));
    AddField("AD", std::move(additionalData));
    AddField("L", FormLanguage());
    AddField("Abar", "1");
    AddField("X", "1");
    AddField("Pm", GetPlatform());
    AddList("Fs", friendsIds);
    AddField("RN", std::move(realName));
    AddField("SHP", std::move(shoppingData));
    AddField("FId", std::move(facebookId));
    AddField("Co", Country());
    // The level stays an optional up to the helper, so level 0 remains distinct from no level
    // given.
    AddOptional("Ulvl", userLevel);
    AddField("A", std::move(avatar));
    AddField("SCD", std::move(smallCustomDataJson));
}

RegisterDeviceParams::RegisterDeviceParams(FormText deviceId) {
    AddField("D", std::move(deviceId));
}

UnregisterDeviceParams::UnregisterDeviceParams(FormText deviceId) {
    AddField("D", std::move(deviceId));
}

GetBattlesInfoParams::GetBattlesInfoParams(FormText deviceId, bool withAdditionalData) {
    AddField("D", std::move(deviceId));
    AddFlag10("WD", withAdditionalData);
}

SetStatusParams::SetStatusParams(UserStatus status, FormText category) {
    AddField("Us", std::string(UserStatusName(status)));
    // A category accompanies only the Playing status; with any other status the argument is
    // dropped, even when the caller filled it.
    if (status == UserStatus::Playing)
        AddField("C", std::move(category));
}

// The one score goes out in two renderings, ScoreText under "S" and DeviceScoreText under "ST";
// both come from the same float, so they cannot disagree about the result.
ReportHighscoreParams::ReportHighscoreParams(FormText category, float score, FormText primaryData) {
    AddField("S", ScoreText(score));
    AddField("ST", DeviceScoreText(score));
    AddField("C", std::move(category));
    AddField("PD", std::move(primaryData));
    AddField("SD", PackedSecondaryData());
}

AddScoreParams::AddScoreParams(FormText category, float score) {
    AddField("S", ScoreText(score));
    AddField("C", std::move(category));
}

ReportScoreParams::ReportScoreParams(FormText opponentId, float score, FormText scoreText, int roundStamp,
                                     FormText primaryData, bool withAD) {
    AddField("RS", roundStamp);
    AddField("O", std::move(opponentId));
    AddField("S", ScoreText(score));
    // Here the text comes from the caller and is not derived from `score`, unlike in
    // ReportHighscoreParams; the caller has to keep the two in step.
    AddField("ST", std::move(scoreText));
    AddFlag("AD", withAD);
    AddField("PD", std::move(primaryData));
    AddField("SD", PackedSecondaryData());
}

ReportTransitiveResultParams::ReportTransitiveResultParams(FormText category, FormText opponentId, FormText winner,
                                                           float score, int roundStamp, FormText primaryData) {
    AddField("C", std::move(category));
    AddField("Winner", std::move(winner));
    AddField("RS", roundStamp);
    AddField("O", std::move(opponentId));
    AddField("S", ScoreText(score));
    AddField("ST", DeviceScoreText(score));
    AddField("PD", std::move(primaryData));
    AddField("SD", PackedSecondaryData());
}

ReportEloResultParams::ReportEloResultParams(FormText opponentId, FormText winner) {
    AddField("O", std::move(opponentId));
    AddField("W", std::move(winner));
}

AddLeaguePointsParams::AddLeaguePointsParams(int score, FormText opponentId, FormText leagueCategory) {
    // The points are a whole number and go in directly, without the ScoreText that the float
    // scores pass through.
    AddField("S", score);
    AddNonEmpty("O", std::move(opponentId));
    AddField("C", std::move(leagueCategory));
}

ReportBossFightResultParams::ReportBossFightResultParams(float score, bool paid) {
    AddField("S", ScoreText(score));
    AddFlag("PRS", paid);
}

// The base constructor runs first, so the fields of the older form lead and the boss id follows
// them. A field added to the base appears in both forms.
ReportBossFightResultV2Params::ReportBossFightResultV2Params(FormText bossId, float score, bool paid)
    : ReportBossFightResultParams(score, paid) {
    AddField("BId", std::move(bossId));
}

StartTransitiveBattlesParams::StartTransitiveBattlesParams(FormText opponentId, FormText category) {
    AddField("O", std::move(opponentId));
    AddField("C", std::move(category));
}

ReportRandomBattleParams::ReportRandomBattleParams(int totalRounds, std::optional<float> score, FormText scoreText,
                                                   FormText primaryData) {
    AddField("TR", totalRounds);
    // The guard is needed because an empty optional must not be dereferenced. Without a score "S"
    // is left out, while the caller's text and both data fields are still handed on. When present,
    // the score is rendered here by DeviceScoreText, where the other forms use ScoreText for "S".
    if (score)
        AddField("S", DeviceScoreText(*score));
    AddField("ST", std::move(scoreText));
    AddField("PD", std::move(primaryData));
    AddField("SD", PackedSecondaryData());
}

CancelBattleParams::CancelBattleParams(FormText opponentId) {
    AddField("O", std::move(opponentId));
}

ReportDirectPromotionParams::ReportDirectPromotionParams(bool winner, FormText category, FormText leagueCategory) {
    // The outcome is told from the sender's side: true gives "me", false gives "opponent".
    // ReportTransitiveResultParams uses the same key but takes its text from the caller.
    AddField("Winner", winner ? "me" : "opponent");
    AddField("C", std::move(category));
    AddField("LCN", std::move(leagueCategory));
}

AuthRewardParams::AuthRewardParams(FormText previousHashstamp) {
    AddField("RI", std::move(previousHashstamp));
}

ManageLeagueParams::ManageLeagueParams(std::optional<int> level, FormText leagueCategory) {
    AddOptional("Lvl", level);
    AddField("C", std::move(leagueCategory));
}

GetLeagueTotalParams::GetLeagueTotalParams(FormText leagueCategory) {
    AddField("C", std::move(leagueCategory));
}

GetLeagueListParams::GetLeagueListParams(std::optional<int> weeksAgo, FormText leagueCategory, bool noUD) {
    AddOptional("WA", weeksAgo);
    AddFlag("NoUD", noUD);
    AddField("C", std::move(leagueCategory));
}

GetLeagueHighscoresWeeklyParams::GetLeagueHighscoresWeeklyParams(int top, std::optional<int> from, bool country,
                                                                 FormText leagueCategory) {
    AddField("T", top);
    AddOptional("F", from);
    // `country` is only a switch: when true, the value sent is the player's own country, so a
    // ranking of some other country cannot be asked for through this form.
    if (country)
        AddField("Co", Country());
    AddField("C", std::move(leagueCategory));
}

GetFriendsLeagueHighscoresWeeklyParams::GetFriendsLeagueHighscoresWeeklyParams(FormText leagueCategory) {
    AddField("C", std::move(leagueCategory));
}

GetHighscoreLeagueListParams::GetHighscoreLeagueListParams(FormText category) {
    AddField("C", std::move(category));
}

ManageHighscoreLeagueParams::ManageHighscoreLeagueParams(FormText category, std::optional<int> level) {
    AddOptional("Lvl", level);
    AddField("C", std::move(category));
}

GetHighscoresParams::GetHighscoresParams(FormText category, FormText top, FormText from, bool country,
                                         bool noUserData) {
    AddField("C", std::move(category));
    if (country)
        AddField("Co", Country());
    // The limits are texts here, while the weekly league form takes them as numbers.
    AddField("T", std::move(top));
    AddNonEmpty("F", std::move(from));
    AddFlag("NoUD", noUserData);
}

GetFriendsHighscoresParams::GetFriendsHighscoresParams(FormText category) {
    AddField("C", std::move(category));
}

GetTransitiveHighscoresParams::GetTransitiveHighscoresParams(FormText from, FormText to, FormText category) {
    AddField("C", std::move(category));
    // "T" carries the end of the range in this form, whereas GetHighscoresParams puts its `top`
    // under the same key. With from "11" and to "20", "T" gets "20" and "F" gets "11".
    AddField("T", std::move(to));
    AddField("F", std::move(from));
}

GetChallengesParams::GetChallengesParams(FormText from, FormText to, bool country, FormText category) {
    AddField("F", std::move(from));
    AddField("T", std::move(to));
    AddField("C", std::move(category));
    if (country)
        AddField("Co", Country());
    AddField("CCFX", "1");
}

GetFriendsChallengesParams::GetFriendsChallengesParams(FormText category) {
    AddField("C", std::move(category));
}

// Shared start of both random slot forms: the bot flag and the regions are added before any
// category, because a base is constructed ahead of the derived body.
BaseRadomSlotParams::BaseRadomSlotParams(bool forceBot) {
    AddFlag("FBot", forceBot);
    AddRegions();
}

RegisterRandomSlotParams::RegisterRandomSlotParams(FormText category, FormText eloCategory, bool forceBot)
    : BaseRadomSlotParams(forceBot) {
    AddField("C", std::move(category));
    AddField("EC", std::move(eloCategory));
}

LeagueRandomSlotParams::LeagueRandomSlotParams(FormText leagueCategory, FormText eloCategory, bool forceBot)
    : BaseRadomSlotParams(forceBot) {
    AddField("LCN", std::move(leagueCategory));
    // The Elo category goes under "C" here, and the league takes "LCN". In
    // RegisterRandomSlotParams "C" is the plain category and the Elo one goes under "EC", so the
    // two bodies are not interchangeable.
    AddField("C", std::move(eloCategory));
}

CancelRandomSlotParams::CancelRandomSlotParams(FormText pastRequestID, FormText pastActionURL) {
    AddField("past_request_id", std::move(pastRequestID));
    AddField("past_action_url", std::move(pastActionURL));
}

NotifyFriendParams::NotifyFriendParams(FormText opponentId, FormText roomId, FormText category) {
    AddField("O", std::move(opponentId));
    AddField("Rid", std::move(roomId));
    AddField("C", std::move(category));
}

FillUpRoomParams::FillUpRoomParams(int maxPlayers, FormText category, FormText eloCategory, bool roomClose) {
    AddField("R_max", maxPlayers);
    AddField("C", std::move(category));
    AddField("EC", std::move(eloCategory));
    AddFlag("RC", roomClose);
    // This form does not derive from BaseRadomSlotParams, so it has to add the regions itself.
    AddRegions();
}

// One player's result as three parts joined by commas: id, position, score. A missing id leaves
// the first part empty but keeps its comma, so the number of parts stays the same.
std::string ReportRoomScoreParams::Result::ToString() const {
    std::string line = id.value_or("") + ",";
    // Without a position the score is withheld as well, even if it is set: id "p1" gives "p1,-,-",
    // and with position 2 it gives "p1,2," followed by the score's text.
    if (!position)
        return line + "-,-";
    return line + std::to_string(*position) + "," + DeviceScoreText(score);
}

ReportRoomScoreParams::ReportRoomScoreParams(FormText roomId, const std::vector<Result>& results,
                                             FormText eloCategory) {
    AddField("Rid", std::move(roomId));
    std::string lines;
    // The separator goes before every result but the first, so none trails at the end: two players
    // without positions give "p1,-,-;p2,-,-". An empty list gives an empty text, which is still
    // passed on under "rr".
    for (std::size_t i = 0; i < results.size(); ++i)
        lines += (i ? ";" : "") + results[i].ToString();
    AddField("rr", std::move(lines));
    AddField("EC", std::move(eloCategory));
}

} // namespace QORVX
