#include "async/screens/profile/country_flag_manager.h"

#include "engine/canvas/sprite.h"
#include "engine/render/texture.h"
#include "engine/resources/resources.h"

#include <algorithm>

namespace CountryFlag {

namespace {

/// Flags are drawn at 100 px per canvas unit, as the competitive screens' other pictures.
constexpr float FlagPixelsPerUnit = 100;

/// What a code may hold: a server's text goes into a resource path, so nothing but letters and digits.
bool IsPlainCode(const std::string& code) {
    return !code.empty() && code.size() <= 16 &&
           std::all_of(code.begin(), code.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

} // namespace

std::string CountryFlagManager::FlagCode(const std::optional<std::string>& country) {
    std::string code = country.value_or("");
    if (code == "en")
        code = "GB";
    // The server keeps codes as the game sent them, and others send them in lower case ("de"); flags go by upper.
    std::transform(code.begin(), code.end(), code.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return code;
}

std::shared_ptr<engine::Texture2D>
CountryFlagManager::GetCountryFlagTexture(const std::optional<std::string>& country) {
    const std::string code = FlagCode(country);
    if (!IsPlainCode(code) || code == "NEUTRAL")
        return nullptr;
    return engine::Resources::Load<engine::Texture2D>(std::string(FlagsFolder) + code);
}

std::shared_ptr<engine::Sprite> CountryFlagManager::GetCountryFlag(const std::optional<std::string>& country) {
    return engine::Sprite::WholeTexture(GetCountryFlagTexture(country), FlagPixelsPerUnit);
}

std::shared_ptr<engine::Sprite> CountryFlagManager::GetCountryFlagOrNeutral(const std::optional<std::string>& country) {
    auto sprite = GetCountryFlag(country);
    return sprite ? sprite : GetNeutralFlag();
}

std::shared_ptr<engine::Sprite> CountryFlagManager::GetNeutralFlag() {
    return engine::Sprite::WholeTexture(
        engine::Resources::Load<engine::Texture2D>(std::string(FlagsFolder) + std::string(NeutralFlagName)),
        FlagPixelsPerUnit);
}

const std::vector<std::string>& CountryFlagManager::CountryCodes() {
    // Read once: the flags are content and do not change while the game runs.
    static const std::vector<std::string> codes = [] {
        std::vector<std::string> found;
        const std::string folder(FlagsFolder);
        for (const std::string& path : engine::Resources::List(folder.substr(0, folder.size() - 1))) {
            std::string name = path.substr(path.find_last_of('/') + 1);
            name = name.substr(0, name.find('.'));
            if (name != NeutralFlagName && IsPlainCode(name))
                found.push_back(name);
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }();
    return codes;
}

} // namespace CountryFlag
