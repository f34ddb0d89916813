#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Sprite;
class Texture2D;
} // namespace engine

namespace CountryFlag {

/// The country flags of the competitive screens: one texture per upper-case two-letter country code, under
/// `FlagsFolder`, and a neutral flag for codes that have none. Every screen that shows a flag asks here.
class CountryFlagManager {
public:
    static constexpr std::string_view FlagsFolder = "Textures/CountryFlags/";
    /// The flag shown where a code has no flag of its own, kept apart from the country codes.
    static constexpr std::string_view NeutralFlagName = "Neutral";

    /// The flag texture of a code, none when there is no such texture. "en", which the client sends before it knows
    /// better, stands for "GB"; no code counts as the empty one.
    static std::shared_ptr<engine::Texture2D> GetCountryFlagTexture(const std::optional<std::string>& country);
    /// A new picture over the whole flag texture, centred; none when there is no texture.
    static std::shared_ptr<engine::Sprite> GetCountryFlag(const std::optional<std::string>& country);
    /// The country's flag, or the neutral flag when it has none.
    static std::shared_ptr<engine::Sprite> GetCountryFlagOrNeutral(const std::optional<std::string>& country);
    static std::shared_ptr<engine::Sprite> GetNeutralFlag();
    /// Every country code that has a flag, in alphabetical order: the codes a player may choose and the server may
    /// send.
    static const std::vector<std::string>& CountryCodes();
};

} // namespace CountryFlag
