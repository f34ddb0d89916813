/*
 * Turns the server's error codes into names for the logs and presence statuses into the words the
 * server expects. Both are plain lookups that cannot fail: an input that matches nothing gives a
 * fixed fallback text. The views they return point at string literals, so callers may keep them
 * for the life of the program.
 */
#include "async/client/error_codes.h"

#include <map>

namespace QORVX {

// Compares the code as text, because codes such as "WB01" are not numbers. "404" here means
// RESULTSTAMP_ALREADY_REPORTED and has nothing to do with the HTTP status of that number.
std::string_view ErrorCodes::GetErrorMessage(std::string_view code) {
    // Built once, on the first call, and only read afterwards. Keys and values are views, so
    // whatever is added here must be a literal or something else that lives as long as the map.
    static const std::map<std::string_view, std::string_view, std::less<>> errorCodes{
        {"100", "WRONG_INPUT"},
        {"101", "WRONG_AUTH"},
        {"102", "MISSING_PARAMETERS"},
        {"105", "SESSION_INVALID"},
        {"200", "APP_NOT_SERVICED_OR_REWARD_AUTH_FAILURE"},
        {"300", "PLAYER_NOT_EXISTS"},
        {"301", "PLAYER_NO_FRIENDS"},
        {"302", "WRONG_TEMPCODE"},
        {"303", "WRONG_PUB"},
        {"310", "PLAYER_UNMERGABLE_NOPLAYER"},
        {"311", "PLAYER_UNMERGABLE_NOTGUEST"},
        {"320", "PLAYER_HAS_NO_HIGHSCORE"},
        {"330", "PLAYER_LEAGUES_NOT_CONFIGURED_PROPERLY"},
        {"340", "PLAYER_BANNED"},
        {"400", "BATTLE_NOT_EXISTS"},
        {"401", "BATTLE_MISSING_ALTHOUGH_R_PRESENT"},
        {"402", "ALL_OPPONENTS_BATTLED"},
        {"403", "BATTLE_STARTED_BUT_RESULT_UNSET"},
        {"404", "RESULTSTAMP_ALREADY_REPORTED"},
        {"405", "NOT_YOUR_TURN"},
        {"406", "MISSING_SCORE_FOR_OPPONENTS_LIST"},
        {"407", "ARRAYS_NOT_MATCH"},
        {"408", "CANNOT_PLAY_WITH_SELF"},
        {"409", "TOO_MANY_BATTLES"},
        {"410", "RESULTSTAMP_TOO_LOW"},
        {"411", "NOT_YOUR_TURNY"},
        {"412", "CANNOT_POKE_TOO_SOON"},
        {"420", "NO_CATEGORY"},
        {"430", "OPPONENT_NOT_FOUND"},
        {"500", "CLAN_NOT_EXISTS"},
        {"501", "USER_IS_CLAN_MEMBER"},
        {"502", "USER_IS_NOT_CLAN_MEMBER"},
        {"503", "USER_IS_NOT_CLAN_LEADER"},
        {"504", "CLAN_IS_CLOSED_FOR_JOINING"},
        {"505", "INSUFFICIENT_LEVEL"},
        {"506", "CLAN_FULL"},
        {"507", "PLAYER_LEVEL_TOO_LOW"},
        {"510", "INSUFICIENT_CLAN_POSITION"},
        {"511", "DONATE_COST_EXCEEDED"},
        {"512", "DONATE_COST_EXCEEDED_PER_GUILD"},
        {"520", "CLAN_IS_NOT_FIGHTING"},
        {"521", "CLAN_IS_ALREADY_FIGHTING"},
        {"522", "USER_IS_ALREADY_FIGHTING_IN_CLAN"},
        {"530", "WRONG_CLANFIGHT_SCORE"},
        {"531", "CANNOT_REPORT_RESULT"},
        {"532", "BOSSLIST_EMPTY"},
        {"600", "RoomMaxPlayersWrong"},
        {"601", "UserAlreadyInRoom"},
        {"610", "RESULTS_HAVE_BEEN_ALREADY_SENT"},
        {"800", "WRONG_DATAPOINT_ID_STRUCTURE"},
        {"801", "DATAPOINT_ALIAS_NOT_REGISTERED"},
        {"802", "DATAPOINT_ID_NOT_EXISTS"},
        {"803", "WRONG_MANAGE_REQUEST"},
        {"810", "DATAPOINT_ACCESS_CODE_USED"},
        {"811", "DATAPOINT_APPID_MISMATCH"},
        {"998", "SERVER_BUSY"},
        {"999", "SERVER_DISABLED"},
        {"WB01", "FIGHTS_EXCEEDED"},
        {"WB02", "FIGHT_NOT_STARTED"},
        {"WB03", "BOSS_NOT_EXISTS"},
        {"WB04", "BOSS_NO_LONGER_AVAILABLE"},
        {"BC01", "MAILBOX_REWARDS_ENABLED"},
    };
    // The match is exact: "wb01" or "0100" finds nothing and falls to the unknown text, as does an
    // empty code.
    const auto found = errorCodes.find(code);
    return found == errorCodes.end() ? std::string_view("UNKNOWN ERROR CODE") : found->second;
}

std::string_view UserStatusName(UserStatus status) {
    // There is no default case, so a compiler that checks switches can point out an enumerator
    // added without a word here.
    switch (status) {
    case UserStatus::Busy: return "busy";
    case UserStatus::Active: return "active";
    case UserStatus::Offline: return "offline";
    case UserStatus::Playing: return "playing";
    case UserStatus::Waiting: return "waiting";
    }
    // Reached only by a number cast to the enum that matches no enumerator, such as 7; it then
    // reads like Busy, the zero value.
    return "busy";
}

} // namespace QORVX
