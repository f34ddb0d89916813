/*
 * Maps remote parameter names to their string keys and reads parameters as text, bool, int, float
 * or a list of ints. The typed getters all fetch the raw text through the optional-returning
 * `GetRemoteParameter` and then convert it on each call, as nothing is cached here. Where the text
 * is missing they fall back to the caller's default, but they differ in how they treat empty or
 * malformed text.
 */
#include "services/remoteconfig/plugin_manager_util.h"

#include "engine/math/number_text.h"
#include "services/remoteconfig/remote_parameters.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace holdvane {

namespace {

// The position in this table is the numeric value of `RemoteParamName`, so value 8 gives
// "VIDEO_AD_ITEM_COUNT_". An entry inserted or removed here without the same change in the enum
// shifts every later key. Too many entries fail to compile, while too few leave empty keys at the
// end.
constexpr std::array<std::string_view, 72> keys{
    "MODE_POPUP_INTERVAL",
    "GAME_PROTECTION_POPUP_INTERVAL",
    "CRASH_AD_POPUP_INTERVAL",
    "END_GAME_AD_INTERVAL",
    "DISABLE_CONFIG_GESTURE",
    "ENABLE_FPS",
    "PERFORMANCE_CLASS_REDEFINE",
    "DISABLE_CURRENCY_CRASH_POPUP",
    "VIDEO_AD_ITEM_COUNT_",
    "AD_ICON_BANNER_REPLACE_INTERVAL",
    "STARTING_CURRENCY_COUNT",
    "MORE_TIME_IAP_INCREASE",
    "CONTINUE_TIME_INCREASE",
    "PM_INTERACTIVE_ICON_KILL",
    "GAME_CONFIG_TIME_LIMIT_MULTIPLAYER",
    "CRASH_CONTINUE_TIME_BONUS",
    "FIRST_START_MENUS_SKIP",
    "GAME_MODE_BUTTONS_ORDER",
    "ENABLE_TIME_REWIND",
    "RATE_THIS_APP_FROM_BACKGROUND_INTERVAL",
    "DISPLAY_BUILD_INFO",
    "ENABLE_DEFAULT_BACKGROUND_BEHAVIOUR",
    "POPUP_TIME_LIMIT",
    "CASHPLAY_MIN_CRASH_PENALTY",
    "FREE_DRIVE_AUTO_ADVERT_INTERVAL",
    "VIDEO_AD_CURRENCY_REWARD",
    "REWARD_FACEBOOK",
    "REWARD_TWITTER",
    "REWARD_RATE_ME",
    "END_GAME_BUY_NEXT_VEHICLE_POPUP_INTERVAL",
    "COMFORT_POINTS_START_VALUE",
    "COMFORT_POINTS_RED_LIGHTS",
    "COMFORT_POINTS_STOP_SIGN",
    "COMFORT_POINTS_CRASH",
    "COMFORT_POINTS_DOUBLE_LINE",
    "COMFORT_POINTS_SPEED_REWARD",
    "COMFORT_POINTS_GPS",
    "COMFORT_POINTS_TROPHY",
    "COMFORT_POINTS_SUPER_TROPHY",
    "COMFORT_POINTS_MINIMAL_POINTS",
    "SUCCESS_LEVELS_RATE_POPUP",
    "ENABLE_EASY_MODE",
    "UNIT_TO_KM",
    "SCENERY_UNLOCKED_NEWYORK",
    "SCENERY_UNLOCKED_LASVEGAS",
    "DISABLE_MULTIPLAYER",
    "MULTI_SCENERY_QUEUE",
    "MULTI_WEEK_OFFSET",
    "MULTI_REWARD_LOCAL_XP",
    "MULTI_REWARD_GLOBAL_XP",
    "MULTI_COMFORT_MULTIPLIER_INC",
    "MULTI_COMFORT_MULTIPLIER_DEC",
    "MULTI_EVENT_DURATION",
    "MULTI_EVENT_WAIT_FOR_NEXT",
    "REALTIME_UNIQUE_APP_NAME",
    "DEBUG_GAME_MODE",
    "PUSH4_DAYS",
    "PUSH5_DAYS",
    "PUSH6_DAYS",
    "PUSH7_DAYS",
    "PUSH8_DAYS",
    "PUSH9_DAYS",
    "SHOW_DOWNLOAD_ALL_POPUP",
    "MULTI_TROPHY_MAX_COUNT",
    "WELCOME_OFFER_TIME",
    "VEHICLE_RENT_PRICE",
    "MULTI_CAR_CRASH_MULTIPLIER",
    "SPECIAL_OFFER_TIME",
    "SPECIAL_OFFER_START_TIME",
    "SPECIAL_OFFER_TIME_BETWEEN",
    "SPECIAL_OFFER_ORDER",
    "REDEEM_CODE",
};

// The result is a view into the caller's characters, so it must not outlive them; text of
// whitespace alone comes back empty. The casts matter because `std::isspace` is undefined for
// negative `char` values.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::string_view PluginManagerUtil::KeyOf(RemoteParamName name) {
    const auto index = static_cast<std::size_t>(name);
    // A value outside the table yields an empty key instead of reading past its end; a negative
    // one becomes a huge index and takes the same path.
    return index < keys.size() ? keys[index] : std::string_view();
}

std::optional<std::string> PluginManagerUtil::GetRemoteParameter(std::string_view name) {
    return RemoteParametersUtility::GetParameter(name);
}

std::string PluginManagerUtil::GetRemoteParameter(std::string_view name, std::string_view defaultValue) {
    return RemoteParametersUtility::GetParameter(name, defaultValue);
}

// The default covers only missing or empty text. Any other text that doesn't match `boolTrueValue`
// is false, even when the default is true, and spaces count because nothing is trimmed.
bool PluginManagerUtil::GetRemoteParamBool(std::string_view name, bool defaultValue) {
    const auto text = GetRemoteParameter(name);
    if (!text || text->empty())
        return defaultValue;
    // The sizes are compared first because `std::equal` would otherwise read past the end of
    // `boolTrueValue`. Only the received text is lowered, so `boolTrueValue` has to be lower case.
    return text->size() == boolTrueValue.size() &&
           std::equal(text->begin(), text->end(), boolTrueValue.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::int32_t PluginManagerUtil::GetRemoteParameterInt(std::string_view name, std::int32_t defaultValue) {
    const auto text = GetRemoteParameter(name);
    // Text that doesn't parse gives the default too, just as a missing parameter does.
    return text ? engine::ParseInt(Trimmed(*text)).value_or(defaultValue) : defaultValue;
}

float PluginManagerUtil::GetRemoteParameterFloat(std::string_view name, float defaultValue) {
    const auto text = GetRemoteParameter(name);
    return text ? engine::ParseFloat(Trimmed(*text)).value_or(defaultValue) : defaultValue;
}

std::optional<std::vector<std::int32_t>>
PluginManagerUtil::GetRemoteParamIntArray(std::string_view name, std::optional<std::string_view> defaultValue) {
    const auto received = GetRemoteParameter(name);
    const std::optional<std::string> text = received       ? received
                                            : defaultValue ? std::optional<std::string>(*defaultValue)
                                                           : std::nullopt;
    // A received but empty value ends here as well, without falling back to the default. Text of
    // spaces alone passes and gives a list, not `nullopt`.
    if (!text || text->empty())
        return std::nullopt;
    std::vector<std::int32_t> values;
    const std::string_view whole = Trimmed(*text);
    // With "1; 2;x" the pieces are "1", " 2" and "x", giving {1, 2}: unparsable pieces are
    // dropped, so later numbers move up. After the last piece `end` is the size, and `end + 1`
    // stops the loop.
    for (std::size_t start = 0; start <= whole.size();) {
        const std::size_t end = std::min(whole.find(';', start), whole.size());
        if (const auto value = engine::ParseInt(Trimmed(whole.substr(start, end - start))))
            values.push_back(*value);
        start = end + 1;
    }
    return values;
}

} // namespace holdvane
