#pragma once

#include "async/client/data_records.h"
#include "engine/math/color.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace QORVX {

/// Utilities of the framework: the packing of ghost data, Base64 texts, guest names, picture addresses, time
/// texts, colour texts and the remote parameters that tune gifts and coins.
class QORVXUtil {
public:
    static inline int numberOfDigitsInDefaultGuestName = 5;
    /// The social network's picture service; an id, "/picture" and the query follow it.
    static inline std::string socialPictureBaseUrl;

    /// Base64 of the LZF-compressed bytes; none for none, empty for empty.
    static std::optional<std::string> CompressBytes(const std::optional<std::vector<std::uint8_t>>& bytes);
    static std::string CompressString(std::string_view text);
    /// None for none and for a text that is no Base64; empty for empty.
    static std::optional<std::vector<std::uint8_t>> DecompressString(const std::optional<std::string>& text);
    /// Decodes at once and decompresses on a worker; the callback runs on the main thread.
    static void DecompressStringAsync(const std::string& text,
                                      std::function<void(const std::vector<std::uint8_t>&)> callback);
    static std::string EncodeTo64(std::string_view text);
    /// Empty for a text that is no Base64.
    static std::string DecodeFrom64(std::string_view text);

    /// "Guest_" and random decimal digits, such as "Guest_40718".
    static std::string CreateGuestName();
    /// None for an empty id.
    static std::optional<std::string> GetPictureURL(const std::optional<std::string>& id);
    static std::optional<std::string> GetPictureURL(const std::optional<std::string>& id, int width, int height,
                                                    const std::optional<std::string>& type);
    /// "hh:mm:ss" below a day; the whole days and the localized "daysText" from a day on.
    static std::string SecondsToTimeString(std::int32_t seconds);
    /// The battles where it is the player's turn come first; the order within each group is kept.
    static std::vector<Battle>& SortBattles(std::vector<Battle>& battles);
    /// Red, green and blue as six upper-case hexadecimal digits.
    static std::string ColorToHex(engine::Color32 colour);
    /// The first six digits; alpha 1.
    static engine::Color HexToColor(std::string_view text);

    /// The sex of the first bot of that name in the server's bot list; none for a name not in it.
    static std::optional<BotAvatar::Sex> GetBotSex(std::string_view name);

    /// Reads the remote parameters of coins, gifts and the framework's switch.
    static void GetRemoteParameters(const std::function<std::optional<std::string>(std::string_view)>& remote);
    /// The same through the plug-in service's remote configuration.
    static void GetRemoteParameters();
    /// Called with the server's stake list text; the stake mode sets it.
    static inline std::function<void(const std::string&)> updateStakes;
};

/// The region of an invitation, from the player's two-letter country code.
class RegionCode {
public:
    /// "none" for a code outside the table; the codes are upper case.
    static std::string GetRegion(std::string_view country);
    static const std::map<std::string, std::string, std::less<>>& Table();
};

/// Text utilities.
class ExtensionMethods {
public:
    static bool IsNullOrWhiteSpace(const std::optional<std::string>& text);
    /// Every 16-bit code unit of the text xor the key; applying it twice gives the text back.
    static std::optional<std::u16string> Xor(const std::optional<std::u16string>& text, std::uint16_t key);
};

/// A finished single-player game, which other game modes of the framework report.
class Result {
public:
    enum class Winner : std::int32_t { Player = 0, Opponent = 1, None = 2, Draw = 3, Error = 4 };

    Result() = default;
    Result(std::string playerName, std::string opponentName, std::string playerResult, std::string opponentResult,
           std::int32_t playerScore, std::int32_t opponentScore, bool isPlayersTurn, Winner roundWinner)
        : isPlayersTurn(isPlayersTurn), roundWinner(roundWinner), playerName(std::move(playerName)),
          opponentName(std::move(opponentName)), playerResult(std::move(playerResult)),
          opponentResult(std::move(opponentResult)), playerScore(playerScore), opponentScore(opponentScore) {}
    virtual ~Result() = default;

    bool isPlayersTurn = false;
    Winner roundWinner = Winner::Player;
    std::string playerName, opponentName, playerResult, opponentResult;
    std::int32_t playerScore = 0, opponentScore = 0;
};

class MissionResult : public Result {
public:
    enum class ResultType : std::int32_t { Multiplayer = 0, LeaderboardChasing = 1, SinglePlayer = 2 };
    enum class SinglePlayerOpponent : std::int32_t { Bronze = 0, Silver = 1, Gold = 2 };

    MissionResult(ResultType type, SinglePlayerOpponent opponent, std::string playerResult, std::string missionName,
                  std::string bonus, std::string awesomeness)
        : type(type), opponent(opponent), missionName(std::move(missionName)), bonus(std::move(bonus)),
          awesomeness(std::move(awesomeness)) {
        this->playerResult = std::move(playerResult);
    }
    MissionResult(ResultType type, const Result& base, std::string missionName, std::string bonus,
                  std::string awesomeness, std::string reward)
        : Result(base), type(type), missionName(std::move(missionName)), bonus(std::move(bonus)),
          awesomeness(std::move(awesomeness)), reward(std::move(reward)) {}

    ResultType type = ResultType::Multiplayer;
    SinglePlayerOpponent opponent = SinglePlayerOpponent::Bronze;
    std::string missionName, category, bonus, awesomeness, reward;
};

class BattleResult {};

/// The progress of the three single-player opponents per category, in the preferences.
class SinglePlayerLocationsManager {
public:
    static void UpdateLocation(const Result& result);
    static void LocationCompleted(MissionResult::SinglePlayerOpponent opponent, const std::string& category);
    static std::array<bool, 3> GetLocationProgress(const std::string& category);
    static bool IsMissionResult(const Result& result);
    static bool IsSinglePlayerMissionResult(const Result& result);
    static bool IsLeaderboardChasingMissionResult(const Result& result);
};

} // namespace QORVX
