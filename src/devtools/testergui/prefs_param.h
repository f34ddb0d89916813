#pragma once

#include "engine/core/log.h"
#include "engine/io/preferences.h"

#include <charconv>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace Velmoran::TesterGUI {

/// Texts of values as the preferences keep them, the same on every device: "True"/"False", floats with a point
/// and as few digits as give the value back ("34", "0.25").
std::string ToInvariantText(bool value);
std::string ToInvariantText(float value);
inline std::string ToInvariantText(const std::string& value) {
    return value;
}
/// None when the text is no such value.
std::optional<bool> ParseInvariant(std::string_view text, const bool*);
std::optional<float> ParseInvariant(std::string_view text, const float*);
inline std::optional<std::string> ParseInvariant(std::string_view text, const std::string*) {
    return std::string(text);
}

/// Why a stored text is no such value, for the log.
inline std::string_view ParseFailure(const bool*) {
    return "the text is not True or False";
}
inline std::string_view ParseFailure(const float*) {
    return "the text is not a number";
}
inline std::string_view ParseFailure(const std::string*) {
    return "the text cannot be read";
}

/// A setting of the tester overlay that lives in the preferences store under "TesterGuiPrefs_" + key. It reads its
/// stored value once, when it is made; every change is written and flushed at once and then reported.
template <class T>
class PrefsParam {
public:
    static constexpr std::string_view Prefix = "TesterGuiPrefs_";
    static std::string GetKey(std::string_view incomingKey) { return std::string(Prefix) + std::string(incomingKey); }

    explicit PrefsParam(std::string_view prefsKey, T defaultValue = T{}) : key(GetKey(prefsKey)) {
        lastValue = std::move(defaultValue);
        if (HasValue()) {
            const std::string stored = engine::Preferences::Shared().GetString(key);
            if (auto parsed = ParseInvariant(stored, static_cast<const T*>(nullptr)))
                lastValue = *parsed;
            else
                engine::LogError("[TesterGUI:PrefsParam] Failed to parse stored value for key {0}={1} with exception "
                                 "'{2}'. This issue should be transient - will dissapear when new values are "
                                 "serialized",
                                 key, stored, ParseFailure(static_cast<const T*>(nullptr)));
        }
    }
    virtual ~PrefsParam() = default;

    const T& Value() const { return lastValue; }
    void SetValue(T value) {
        if (value == lastValue)
            return;
        SaveValue(std::move(value));
        if (onChanged)
            onChanged();
    }
    bool HasValue() const { return engine::Preferences::Shared().HasString(key); }
    const std::string& Key() const { return key; }

    std::function<void()> onChanged;

protected:
    virtual void SaveValue(T value) {
        lastValue = std::move(value);
        engine::Preferences::Shared().SetString(key, ToInvariantText(lastValue));
        engine::Preferences::Shared().Flush();
    }

private:
    std::string key;
    T lastValue{};
};

using BoolParam = PrefsParam<bool>;
using FloatParam = PrefsParam<float>;
using StringParam = PrefsParam<std::string>;

} // namespace Velmoran::TesterGUI
