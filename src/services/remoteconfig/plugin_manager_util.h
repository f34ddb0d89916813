#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

/// The game's older remote parameters; each one's remote key is its name.
enum class RemoteParamName : std::int32_t {
    MODE_POPUP_INTERVAL,
    GAME_PROTECTION_POPUP_INTERVAL,
    CRASH_AD_POPUP_INTERVAL,
    END_GAME_AD_INTERVAL,
    DISABLE_CONFIG_GESTURE,
    ENABLE_FPS,
    PERFORMANCE_CLASS_REDEFINE,
    DISABLE_CURRENCY_CRASH_POPUP,
    VIDEO_AD_ITEM_COUNT_,
    AD_ICON_BANNER_REPLACE_INTERVAL,
    STARTING_CURRENCY_COUNT,
    MORE_TIME_IAP_INCREASE,
    CONTINUE_TIME_INCREASE,
    PM_INTERACTIVE_ICON_KILL,
    GAME_CONFIG_TIME_LIMIT_MULTIPLAYER,
    CRASH_CONTINUE_TIME_BONUS,
    FIRST_START_MENUS_SKIP,
    GAME_MODE_BUTTONS_ORDER,
    ENABLE_TIME_REWIND,
    RATE_THIS_APP_FROM_BACKGROUND_INTERVAL,
    DISPLAY_BUILD_INFO,
    ENABLE_DEFAULT_BACKGROUND_BEHAVIOUR,
    POPUP_TIME_LIMIT,
    CASHPLAY_MIN_CRASH_PENALTY,
    FREE_DRIVE_AUTO_ADVERT_INTERVAL,
    VIDEO_AD_CURRENCY_REWARD,
    REWARD_FACEBOOK,
    REWARD_TWITTER,
    REWARD_RATE_ME,
    END_GAME_BUY_NEXT_VEHICLE_POPUP_INTERVAL,
    COMFORT_POINTS_START_VALUE,
    COMFORT_POINTS_RED_LIGHTS,
    COMFORT_POINTS_STOP_SIGN,
    COMFORT_POINTS_CRASH,
    COMFORT_POINTS_DOUBLE_LINE,
    COMFORT_POINTS_SPEED_REWARD,
    COMFORT_POINTS_GPS,
    COMFORT_POINTS_TROPHY,
    COMFORT_POINTS_SUPER_TROPHY,
    COMFORT_POINTS_MINIMAL_POINTS,
    SUCCESS_LEVELS_RATE_POPUP,
    ENABLE_EASY_MODE,
    UNIT_TO_KM,
    SCENERY_UNLOCKED_NEWYORK,
    SCENERY_UNLOCKED_LASVEGAS,
    DISABLE_MULTIPLAYER,
    MULTI_SCENERY_QUEUE,
    MULTI_WEEK_OFFSET,
    MULTI_REWARD_LOCAL_XP,
    MULTI_REWARD_GLOBAL_XP,
    MULTI_COMFORT_MULTIPLIER_INC,
    MULTI_COMFORT_MULTIPLIER_DEC,
    MULTI_EVENT_DURATION,
    MULTI_EVENT_WAIT_FOR_NEXT,
    REALTIME_UNIQUE_APP_NAME,
    DEBUG_GAME_MODE,
    PUSH4_DAYS,
    PUSH5_DAYS,
    PUSH6_DAYS,
    PUSH7_DAYS,
    PUSH8_DAYS,
    PUSH9_DAYS,
    SHOW_DOWNLOAD_ALL_POPUP,
    MULTI_TROPHY_MAX_COUNT,
    WELCOME_OFFER_TIME,
    VEHICLE_RENT_PRICE,
    MULTI_CAR_CRASH_MULTIPLIER,
    SPECIAL_OFFER_TIME,
    SPECIAL_OFFER_START_TIME,
    SPECIAL_OFFER_TIME_BETWEEN,
    SPECIAL_OFFER_ORDER,
    REDEEM_CODE,
};

/// The older way to read remote values, on the same received values as `RemoteParametersUtility` but with rules of
/// its own: a flag is "true" in any case, an array is split at ";". The defaults are always the caller's.
class PluginManagerUtil {
public:
    static constexpr std::string_view boolTrueValue = "true";

    /// The member's name.
    static std::string_view KeyOf(RemoteParamName name);

    static std::optional<std::string> GetRemoteParameter(RemoteParamName name) {
        return GetRemoteParameter(KeyOf(name));
    }
    static std::optional<std::string> GetRemoteParameter(std::string_view name);
    static std::string GetRemoteParameter(std::string_view name, std::string_view defaultValue);

    static bool GetRemoteParamBool(RemoteParamName name, bool defaultValue = false) {
        return GetRemoteParamBool(KeyOf(name), defaultValue);
    }
    /// The default for an absent or empty text; otherwise whether it is "true" in any case, untrimmed.
    static bool GetRemoteParamBool(std::string_view name, bool defaultValue);
    static std::int32_t GetRemoteParameterInt(RemoteParamName name, std::int32_t defaultValue) {
        return GetRemoteParameterInt(KeyOf(name), defaultValue);
    }
    static std::int32_t GetRemoteParameterInt(std::string_view name, std::int32_t defaultValue);
    static float GetRemoteParameterFloat(RemoteParamName name, float defaultValue) {
        return GetRemoteParameterFloat(KeyOf(name), defaultValue);
    }
    /// Read with "." whatever the device's language.
    static float GetRemoteParameterFloat(std::string_view name, float defaultValue);
    /// The whole numbers of the ";"-separated pieces, skipping the others; nothing when the text is absent or empty.
    static std::optional<std::vector<std::int32_t>>
    GetRemoteParamIntArray(RemoteParamName name, std::optional<std::string_view> defaultValue = {}) {
        return GetRemoteParamIntArray(KeyOf(name), defaultValue);
    }
    static std::optional<std::vector<std::int32_t>>
    GetRemoteParamIntArray(std::string_view name, std::optional<std::string_view> defaultValue = {});
};

} // namespace holdvane
