/*
 * Converts data for the multiplayer client: compressed Base64 texts, guest names, picture
 * addresses, time and colour texts, country regions and stored mission progress. Much of it turns
 * input into a result without keeping state, with an empty optional or a fallback value where the
 * input is unusable. The exceptions are the remote parameters, which overwrite static settings
 * shared with other classes, and the location progress, which lives in the preferences as one
 * short text per category. UpdateLocation writes that text through LocationCompleted after a win,
 * and GetLocationProgress reads it back under the same key.
 */
#include "async/client/qorvx_util.h"

#include "async/client/compression_helper.h"
#include "async/client/configuration.h"
#include "async/client/multiplayer_state.h"
#include "async/client/reward_manager.h"
#include "async/modes/betting_manager.h"
#include "engine/io/base64.h"
#include "engine/io/preferences.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <random>

namespace QORVX {

namespace {

std::optional<int> ParseInt(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    int value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, error] = std::from_chars(text->data(), end, value);
    // The whole text has to be a number: "12x" stops at the "x" before the end and gives none, as
    // do a leading space, an overflow of int and an empty text. The callers' value_or then
    // supplies the default.
    if (error != std::errc() || ptr != end || text->empty())
        return std::nullopt;
    return value;
}

std::optional<bool> ParseBool(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    std::string lower = *text;
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which a plain char can hold. "TRUE" and "True" pass; "1" or "yes" give none.
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "true")
        return true;
    if (lower == "false")
        return false;
    return std::nullopt;
}

} // namespace

std::optional<std::string> QORVXUtil::CompressBytes(const std::optional<std::vector<std::uint8_t>>& bytes) {
    if (!bytes)
        return std::nullopt;
    if (bytes->empty())
        return std::string();
    return engine::EncodeBase64(CompressionHelper::CompressBytes(*bytes));
}

// Unlike CompressBytes, this has no shortcut for empty input: an empty text goes through the
// compressor as well.
std::string QORVXUtil::CompressString(std::string_view text) {
    return engine::EncodeBase64(CompressionHelper::CompressBytes(engine::AsBytes(text)));
}

std::optional<std::vector<std::uint8_t>> QORVXUtil::DecompressString(const std::optional<std::string>& text) {
    if (!text)
        return std::nullopt;
    if (text->empty())
        return std::vector<std::uint8_t>();
    const auto decoded = engine::DecodeBase64(*text);
    if (!decoded)
        return std::nullopt;
    return CompressionHelper::DecompressBytes(*decoded);
}

// The callback is given an empty vector for bad Base64 and for failed decompression alike, so a
// caller cannot tell a failure from an empty payload here. DecompressString is the variant that
// reports bad Base64 as none.
void QORVXUtil::DecompressStringAsync(const std::string& text,
                                      std::function<void(const std::vector<std::uint8_t>&)> callback) {
    auto decoded = engine::DecodeBase64(text).value_or(engine::Bytes());
    CompressionHelper::DecompressBytesAsync(std::move(decoded),
                                            [callback](std::optional<std::vector<std::uint8_t>> bytes) {
                                                if (callback)
                                                    callback(bytes.value_or(std::vector<std::uint8_t>()));
                                            });
}

std::string QORVXUtil::EncodeTo64(std::string_view text) {
    return engine::EncodeBase64(text);
}

std::string QORVXUtil::DecodeFrom64(std::string_view text) {
    const auto decoded = engine::DecodeBase64(text);
    return decoded ? engine::ToText(*decoded) : std::string();
}

std::string QORVXUtil::CreateGuestName() {
    // Seeded once, on the first call, and then shared by later calls without a lock, so calls must
    // not overlap on different threads. Five digits give 100000 names, so two guests can end up
    // with the same one.
    static std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> digit(0, 9);
    std::string name = "Guest_";
    for (int i = 0; i < numberOfDigitsInDefaultGuestName; ++i)
        name += static_cast<char>('0' + digit(random));
    return name;
}

std::optional<std::string> QORVXUtil::GetPictureURL(const std::optional<std::string>& id) {
    const int resolution = MultiplayerSettings::facebookPictureResolution;
    // Asks for a square picture and leaves the type parameter out of the query.
    return GetPictureURL(id, resolution, resolution, std::nullopt);
}

std::optional<std::string> QORVXUtil::GetPictureURL(const std::optional<std::string>& id, int width, int height,
                                                    const std::optional<std::string>& type) {
    if (!id || id->empty())
        return std::nullopt;
    // The base and the id are joined with nothing between them, so the base has to bring its own
    // closing slash.
    std::string url = fmt::format("{}{}/picture?g&width={}&height={}", socialPictureBaseUrl, *id, width, height);
    if (type)
        url += "&type=" + *type;
    return url;
}

// Zero and negative times read "00:00:00". 3725 gives "01:02:05", and 86399 gives "23:59:59", the
// last value in clock form. From 86400 on only whole days count: 90000 is one day, and its
// remaining hour is dropped.
std::string QORVXUtil::SecondsToTimeString(std::int32_t seconds) {
    if (seconds < 1)
        return "00:00:00";
    if (seconds > 86399) {
        // One day reads "1 day", not "1 days"; a language without the singular says its plural.
        const int count = seconds / 86400;
        // The unit starts as the localization key itself, which is what stays in the text when
        // there is no localization service or neither lookup succeeds: 172800 then reads "2
        // daysText".
        std::string unit = count == 1 ? "dayText" : "daysText";
        if (Velmoran::Core::Localization) {
            std::string shown;
            if (Velmoran::Core::Localization->TryGetString(unit, shown) ||
                Velmoran::Core::Localization->TryGetString("daysText", shown))
                unit = shown;
        }
        return fmt::format("{} {}", count, unit);
    }
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

std::vector<Battle>& QORVXUtil::SortBattles(std::vector<Battle>& battles) {
    // Works in place on the caller's vector; the returned reference is that same vector, for
    // chaining. A plain partition would not keep the order inside the two groups.
    std::ranges::stable_partition(battles, [](const Battle& battle) { return battle.isMyTurn(); });
    return battles;
}

std::string QORVXUtil::ColorToHex(engine::Color32 colour) {
    // Alpha is dropped, so a colour with transparency does not survive the trip through
    // HexToColor. 255, 128, 0 becomes "FF8000".
    return fmt::format("{:02X}{:02X}{:02X}", colour.r, colour.g, colour.b);
}

// Reads two digits each at offsets 0, 2 and 4, with no allowance for a leading "#". A pair beyond
// the end of the text counts as 0: "FF80" gives red 1, green 128/255 and blue 0.
engine::Color QORVXUtil::HexToColor(std::string_view text) {
    const auto byte = [&](std::size_t at) {
        unsigned value = 0;
        if (text.size() >= at + 2)
            std::from_chars(text.data() + at, text.data() + at + 2, value, 16);
        return static_cast<float>(value) / 255.0f;
    };
    return {byte(0), byte(2), byte(4), 1};
}

std::optional<BotAvatar::Sex> QORVXUtil::GetBotSex(std::string_view name) {
    // A linear search with an exact, case-sensitive comparison.
    for (const BotAvatar& bot : MultiplayerState::avatarsForBots)
        if (bot.name == name)
            return bot.sex;
    return std::nullopt;
}

void QORVXUtil::GetRemoteParameters(const std::function<std::optional<std::string>(std::string_view)>& remote) {
    // An empty function acts like a server without parameters: each lookup gives none and the
    // defaults below apply.
    const auto get = [&](std::string_view key) { return remote ? remote(key) : std::nullopt; };
    // A missing or unreadable number is written as its default, so a later call without the
    // parameter puts the setting back to 0 rather than keeping an earlier value.
    MultiplayerSettings::coinsForChallenge =
        ParseInt(get("QORVX_COINS_FOR_MOVING_UP_IN_CHALLENGE_RANKINGS")).value_or(0);
    // The stakes differ from the numbers: with no text or an empty one, the current stakes stay as
    // they are.
    if (const auto stakes = get("BETTING_UPDATED_STAKES"); stakes && !stakes->empty())
        BettingManager::UpdateStakes(*stakes);
    MultiplayerSettings::coinsForInvitedFriend = ParseInt(get("BETTING_COINS_FOR_INVITED_FRIEND")).value_or(500);
    RewardManager::dailyFriendsLimit = ParseInt(get("BETTING_DAILY_LIMIT_FOR_INVITED_FRIEND")).value_or(10);
    // The parameter says enabled while the setting says blocked, hence the negation. Only "false",
    // in whatever case, blocks multiplayer; a missing or unreadable value leaves it open.
    MultiplayerSettings::multiplayerBlocked = !ParseBool(get("QORVX_ENABLED")).value_or(true);
}

void QORVXUtil::GetRemoteParameters() {
    const auto plugins = Velmoran::Core::Plugins;
    GetRemoteParameters([plugins](std::string_view key) -> std::optional<std::string> {
        if (!plugins)
            return std::nullopt;
        // The configuration answers a default for a missing key; a marker that no value can be tells them apart.
        constexpr std::string_view none = "\x01";
        std::string value = plugins->Config().GetParameter(key, none);
        // Turns the marker back into none, so that the other overload applies its own defaults
        // instead of parsing the configuration's.
        return value == none ? std::nullopt : std::optional(std::move(value));
    });
}

const std::map<std::string, std::string, std::less<>>& RegionCode::Table() {
    // Built once, on first use. The transparent comparison std::less<> lets GetRegion look up a
    // string_view without making a string of it.
    static const std::map<std::string, std::string, std::less<>> table = [] {
        const std::pair<const char*, const char*> regions[] = {
            {"asia", "AO BF BI BJ BW CD CF CG CI CM CV DJ DZ EG ER ET GA GH GM GN GQ GW KE KM LR LS LY MA MG ML MR "
                     "MU MW MZ NA NE NG RE RW SC SD SL SN SO ST SZ TD TG TN TZ UG YT ZA ZM ZW AE AF AM AZ BD BH BN "
                     "BT CN CY GE HK ID IL IN IO IQ IR JO KG KH KW KZ LA LB LK MM MN MO MV MY NP OM PH PK PS QA RU "
                     "SA SG SY TH TJ TL TM TR TW UZ VN YE"},
            {"jp", "JP KR"},
            {"eu", "AD AL AT AX BA BE BG BY CH CS CZ DE DK EE ES FI FO FR GB GG GI GR HR HU IE IM IS IT JE LI LT LU "
                   "LV MC MD ME MK MT NL NO PL PT RO RS SE SI SK SM UA VA"},
            {"us", "AG AI AN AW BB BM BS BZ CA CR CU DM DO GD GL GP GT HN HT JM KN KY LC MQ MS MX NI PA PR SV TC TT "
                   "US VC VG VI AR BO BR CL CO EC FK GF GY PE PY SR UY VE"},
            {"au", "AS AU CK FJ FM GU KI MH MP NC NF NR NU NZ PF PG PW SB TK TO TV VU WF WS AQ BV GS TF"},
            {"none", "-- ZZ"},
        };
        std::map<std::string, std::string, std::less<>> codes;
        for (const auto& [region, list] : regions) {
            const std::string_view all = list;
            // Each entry takes three characters, two letters and a space, so offsets 0, 3, 6 hit
            // the codes. Every literal piece that is continued must therefore end in a space;
            // without it, all codes after the joint would be cut wrongly. If a code is listed
            // twice, emplace keeps the first region.
            for (std::size_t at = 0; at < all.size(); at += 3)
                codes.emplace(std::string(all.substr(at, 2)), region);
        }
        return codes;
    }();
    return table;
}

std::string RegionCode::GetRegion(std::string_view country) {
    const auto& table = Table();
    // The lookup is case-sensitive: "DE" gives "eu", while "de" falls to "none".
    const auto found = table.find(country);
    return found == table.end() ? std::string("none") : found->second;
}

bool ExtensionMethods::IsNullOrWhiteSpace(const std::optional<std::string>& text) {
    // all_of holds for an empty range, so an empty text counts as white space too.
    return !text || std::ranges::all_of(*text, [](unsigned char c) { return std::isspace(c) != 0; });
}

std::optional<std::u16string> ExtensionMethods::Xor(const std::optional<std::u16string>& text, std::uint16_t key) {
    if (!text)
        return std::nullopt;
    std::u16string result = *text;
    for (char16_t& unit : result)
        unit = static_cast<char16_t>(unit ^ key);
    return result;
}

namespace {

// The key under which progress is stored. Changing the prefix or a category's name cuts players
// off from progress already saved.
std::string ProgressKey(const std::string& category) {
    return "progress" + category;
}

} // namespace

bool SinglePlayerLocationsManager::IsMissionResult(const Result& result) {
    // Compares the exact dynamic type, so a class derived from MissionResult does not count. A
    // match makes the static_cast in the callers valid.
    return typeid(result) == typeid(MissionResult);
}

bool SinglePlayerLocationsManager::IsSinglePlayerMissionResult(const Result& result) {
    return IsMissionResult(result) &&
           static_cast<const MissionResult&>(result).type == MissionResult::ResultType::SinglePlayer;
}

bool SinglePlayerLocationsManager::IsLeaderboardChasingMissionResult(const Result& result) {
    return IsMissionResult(result) &&
           static_cast<const MissionResult&>(result).type == MissionResult::ResultType::LeaderboardChasing;
}

void SinglePlayerLocationsManager::UpdateLocation(const Result& result) {
    // Only a win in single-player mode is recorded. A loss or draw leaves earlier progress
    // untouched, and no path here sets a mark back to '0'.
    if (IsSinglePlayerMissionResult(result) && result.roundWinner == Result::Winner::Player) {
        const auto& mission = static_cast<const MissionResult&>(result);
        LocationCompleted(mission.opponent, mission.category);
    }
}

void SinglePlayerLocationsManager::LocationCompleted(MissionResult::SinglePlayerOpponent opponent,
                                                     const std::string& category) {
    auto& prefs = engine::Preferences::Shared();
    // One character per opponent, in the order of the enum: after a win over Silver, index 1,
    // "000" becomes "010". Renumbering the enum would give saved marks to other opponents.
    std::string progress = prefs.GetString(ProgressKey(category), "000");
    const auto index = static_cast<std::size_t>(opponent);
    // A stored text that is too short for the index is written back unchanged rather than
    // extended.
    if (index < progress.size())
        progress[index] = '1';
    prefs.SetString(ProgressKey(category), progress);
}

std::array<bool, 3> SinglePlayerLocationsManager::GetLocationProgress(const std::string& category) {
    std::array<bool, 3> progress{};
    const std::string stored = engine::Preferences::Shared().GetString(ProgressKey(category), "000");
    // Bounded by both lengths: opponents missing from a short text stay false, and extra
    // characters are ignored.
    for (std::size_t i = 0; i < progress.size() && i < stored.size(); ++i)
        progress[i] = stored[i] == '1';
    return progress;
}

} // namespace QORVX
