/*
 * Keeps the received remote texts in one map and turns them into flags, numbers and lists at the
 * moment of each read, so a later delivery takes effect at the next call. Initialize starts the
 * fetch and subscribes to later changes; successful fetches and changes both end in
 * ReceivedParameters, which merges them and raises ParametersUpdated. The readers go through
 * GetParameter and fall back to a built-in default when the key is absent. The steering variant is
 * the exception to reading anew: once picked, it stays until Reset.
 */
#include "services/remoteconfig/remote_parameters.h"

#include "data/service/data_service_interface.h"
#include "engine/core/log.h"
#include "engine/math/number_text.h"
#include "engine/math/scalar.h"
#include "engine/reflect/type_of.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "hud/frame/hud_controller.h"
#include "match/game_mode_type.h"
#include "progression/live/features.h"
#include "progression/live/play_pass.h"
#include "progression/live/server_time_handler.h"
#include "progression/loot/custom_random.h"
#include "services/remoteconfig/remote_config_service.h"
#include "tutorial/tutorial_handler.h"

#include <algorithm>
#include <cctype>
#include <random>

namespace holdvane {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

/// The words true and false in any case; nothing for anything else.
std::optional<bool> ParseBool(std::string_view text) {
    // The text is trimmed and lower-cased for the comparison but the word is not, so the words
    // passed to `is` must be in lower case. " True " reads as true, "1" as nothing.
    text = Trimmed(text);
    const auto is = [&](std::string_view word) {
        return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a)) == b;
               });
    };
    if (is("true"))
        return true;
    if (is("false"))
        return false;
    return std::nullopt;
}

// Keeps empty pieces and always returns at least one: "a,,b" gives "a", "" and "b", and an empty
// text gives one empty piece.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(separator, start);
        // For the last piece `end` is npos, and the huge length that results is cut by substr to
        // what is left of the text.
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

} // namespace

void RemoteParametersUtility::Initialize() {
    const auto service = Velmoran::Core::GetService<IRemoteConfigService>();
    if (!service)
        return;
    // Set before the fetch starts, because either callback clears it; set afterwards, it could
    // stay true if the fetch ended at once.
    isInitializing = true;
    service->FetchRemoteConfig([](const IRemoteConfigService::Values& values) { ReceivedParameters(values); },
                               [] { ReceivedParametersFailed(); });
    // Dropping the earlier subscription first keeps a repeated Initialize from handling each
    // change twice.
    service->RemoteConfigUpdated.RemoveAll(&updates);
    service->RemoteConfigUpdated.Add(&updates,
                                     [](const IRemoteConfigService::Values& values) { ReceivedParameters(values); });
}

void RemoteParametersUtility::ReceivedParameters(const std::map<std::string, std::string>& values) {
    // The flag and the values are settled before the event is raised, so listeners see the
    // finished state. Keys missing from this delivery keep their earlier values.
    isInitializing = false;
    for (const auto& [key, value] : values)
        parameters.insert_or_assign(key, value);
    ParametersUpdated.Raise();
}

// Returns a copy, which stays valid when a later delivery replaces the value. An empty text counts
// as received, so the overload with a default returns it as it is.
std::optional<std::string> RemoteParametersUtility::GetParameter(std::string_view key) {
    const auto found = parameters.find(key);
    return found == parameters.end() ? std::nullopt : std::optional(found->second);
}

std::string RemoteParametersUtility::GetParameter(std::string_view key, std::string_view defaultValue) {
    return GetParameter(key).value_or(std::string(defaultValue));
}

// No trimming or case folding here: a received "true" gives false even when the default is true.
// The default matters only while the key is absent.
bool RemoteParametersUtility::ExactFlag(std::string_view key, bool defaultValue) {
    return GetParameter(key, defaultValue ? "TRUE" : "FALSE") == "TRUE";
}

bool RemoteParametersUtility::DefaultOnFlag(std::string_view key) {
    return ParseBool(GetParameter(key, "TRUE")).value_or(true);
}

bool RemoteParametersUtility::ShouldShowHT() {
    return TutorialHandler::TutorialCompleted() && HTEnabled();
}

bool RemoteParametersUtility::RateMeGamesInterval() {
    const auto& data = Velmoran::Core::Data;
    // Without player data the count is taken as 0, so the result is then true only if the remote
    // minimum is 0 or less.
    const auto played =
        data ? data->GetProperty<std::int32_t>("TotalLevelsPlayed", 0, data->CloudOrDefaultContainer()) : nullptr;
    return (played ? played->Value() : 0) >= RateMeMinGames();
}

bool RemoteParametersUtility::ShouldShowDrenna() {
    return TutorialHandler::TutorialCompleted() && DefaultOffFlag(RemoteParameters::DrennaEnabled);
}

bool RemoteParametersUtility::DefaultOffFlag(std::string_view key) {
    return ParseBool(GetParameter(key, "FALSE")).value_or(false);
}

std::int32_t RemoteParametersUtility::Int(std::string_view key, std::int32_t defaultValue) {
    const auto text = GetParameter(key);
    return text ? engine::ParseInt(Trimmed(*text)).value_or(defaultValue) : defaultValue;
}

float RemoteParametersUtility::Float(std::string_view key, float defaultValue) {
    const auto text = GetParameter(key);
    if (!text)
        return defaultValue;
    return engine::ParseFloat(Trimmed(*text)).value_or(defaultValue);
}

bool RemoteParametersUtility::PlayBackToMainMenuVideo() {
    // While the video is off the method leaves before counting, so those returns do not move the
    // stored count.
    if (!ExactFlag(RemoteParameters::BackToMainMenuVideo, true))
        return false;
    const std::int32_t interval = Int(RemoteParameters::BackToMainMenuVideoInterval, 2);
    const auto& data = Velmoran::Core::Data;
    const auto count =
        data ? data->GetProperty<std::int32_t>("BackToMainMenuVideoCount", 0,
                                               Velmoran::Data::ContainerKey(data->DefaultLocalContainerKey()))
             : nullptr;
    // With the default interval of 2, a stored 0 becomes 1 and gives false; the next return makes
    // 2, stores 0 and gives true. Without player data `next` is 1 each time, so only an interval
    // of 1 or -1 gives true.
    const std::int32_t next = engine::WrappingAdd(count ? count->Value() : 0, 1);
    // An interval of 0 never comes round; a negative one divides like a positive one (and -1 like 1, which also
    // keeps the lowest count from overflowing the division).
    const std::int32_t stored = interval == 0 ? next : interval == -1 ? 0 : next % interval;
    if (count) {
        count->SetValue(stored);
        data->SaveProperty("BackToMainMenuVideoCount");
    }
    return stored == 0;
}

std::vector<std::int32_t> RemoteParametersUtility::LootCrateRewardsValues() {
    constexpr std::string_view fallback = "0,2,3,3,4,4,5,6,7";
    const auto read = [](std::string_view text) -> std::optional<std::vector<std::int32_t>> {
        std::vector<std::int32_t> values;
        for (const std::string& entry : Split(text, ',')) {
            const auto value = engine::ParseInt(entry);
            if (!value)
                return std::nullopt;
            values.push_back(*value);
        }
        return values;
    };
    // One bad entry rejects the whole remote list: "1,x,3" gives the nine fallback values, not 1
    // and 3. The fallback is parsed and dereferenced on every call, so it must itself stay a list
    // of whole numbers.
    return read(GetParameter(RemoteParameters::LootCrateAdRewardsValues, fallback)).value_or(*read(fallback));
}

std::vector<std::string> RemoteParametersUtility::MatchmakingAvailableRegions() {
    return Split(GetParameter(RemoteParameters::MatchmakingAvailableRegions, "eu,asia,eu,hk,jp,kr,sa,us,usw"), ',');
}

std::string RemoteParametersUtility::RealtimeAppId() {
    // Only presence is tested here, so a received empty text is returned and ends the search,
    // while an empty DefaultRealtimeAppId is passed over.
    if (const auto remote = GetParameter(RemoteParameters::RealtimeAppId))
        return *remote;
    if (!DefaultRealtimeAppId.empty())
        return DefaultRealtimeAppId;
    if (Velmoran::Core::Config)
        if (const auto leaf = Velmoran::Core::Config->GetProperty(RealtimeAppIdSetting))
            return leaf->Value();
    return {};
}

bool RemoteParametersUtility::TryGameModeCarCount(GameModeType gameMode, std::int32_t& count) {
    // Cleared first so that the caller gets 0 when no text arrived. A negative number is still
    // handed out: "-2" leaves `count` at -2 and returns false.
    count = 0;
    std::string key = engine::EnumName(gameMode);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
    if (const auto text = GetParameter(std::string(RemoteParameters::GameModeCarRequirement) + key))
        count = engine::ParseInt(Trimmed(*text)).value_or(0);
    return count > 0;
}

float RemoteParametersUtility::GameMatchDuration(float defaultValue) {
    if (Features::State(Features::DebugID))
        return 300;
    if (Features::State(Features::PremiumID))
        return 150;
    // The two keys do not back each other up: with the pass active and no pass value received, the
    // result is `defaultValue`, even if the ordinary duration arrived.
    return Float(PlayPassModule::PlayPassActive() ? RemoteParameters::MatchDurationPlayPass
                                                  : RemoteParameters::MatchDuration,
                 defaultValue);
}

std::string RemoteParametersUtility::GetSpecialEventID() {
    if (Features::State(Features::AutoXmasID) && ServerTimeHandler::LastResult().Month() == 12)
        return "Xmas";
    return GetParameter(RemoteParameters::SpecialEventID, "");
}

void RemoteParametersUtility::TryShowChinaPopup() {
    [[maybe_unused]] const std::string address = ChinaPopupAdress();
    [[maybe_unused]] const bool show = ShouldShowChinaPopup();
}

bool RemoteParametersUtility::RedeemEnabled() {
    return Features::State(Features::RedeemID) && DefaultOnFlag(RemoteParameters::RedeemEnabled);
}

std::string RemoteParametersUtility::GetTutorialVariant() {
    const std::string text = GetParameter(RemoteParameters::TutorialVariants, "Tutorial_C");
    engine::LogError("remote variants: {}", text);
    const std::vector<std::string> variants = Split(text, ';');
    static std::mt19937 random{std::random_device{}()};
    // The distribution includes both ends, hence the size less one: three variants draw 0 to 2.
    // Split never returns an empty list, so the subtraction cannot wrap below zero.
    return variants[std::uniform_int_distribution<std::size_t>(0, variants.size() - 1)(random)];
}

std::string RemoteParametersUtility::GetSteeringVariant() {
    // An empty string means that nothing has been picked yet. Once a layout is chosen, later
    // deliveries do not change it.
    if (!selectedSteeringVariant.empty())
        return selectedSteeringVariant;
    const std::string text = GetParameter(RemoteParameters::SteeringVariants, "Buttons");
    engine::LogError("remote steering variants: {}", text);
    std::vector<std::string> variants = Split(text, ';');
    // An empty entry names no layout and would hide every control.
    std::erase_if(variants, [](const std::string& variant) { return variant.empty(); });
    // Reached when the remote text holds nothing but separators, or is empty. A missing
    // configuration or node falls back to the layout of a default-built HUDConfigNode.
    if (variants.empty()) {
        const auto node = Velmoran::Core::Config
                              ? Velmoran::Core::Config->GetConfigNode<HUDConfigNode>(HUDConfigNode::ConfigKey)
                              : nullptr;
        selectedSteeringVariant = node ? node->DefaultLayout : HUDConfigNode{}.DefaultLayout;
    } else {
        selectedSteeringVariant =
            variants[static_cast<std::size_t>(CustomRandom::Int(static_cast<int>(variants.size())))];
    }
    return selectedSteeringVariant;
}

// Clearing the steering pick makes the next GetSteeringVariant choose again. The subscription to
// the service and DefaultRealtimeAppId are left as they are, and ParametersUpdated is not raised.
void RemoteParametersUtility::Reset() {
    selectedSteeringVariant.clear();
    parameters.clear();
    isInitializing = false;
}

} // namespace holdvane
