#pragma once

#include "framework/config/config_node.h"

namespace Velmoran::Localization {

/// A language that the game can show.
class ILanguage {
public:
    virtual ~ILanguage() = default;
    virtual const std::string& Name() const = 0; ///< The identifier, such as "english".
    virtual bool IsSupported() const = 0;
    virtual const std::string& TranslatedName() const = 0; ///< Its own name for itself.
    virtual bool RightToLeft() const = 0;
    virtual const std::string& CultureInfoName() const = 0; ///< How numbers and dates are written in it.
};

struct Language : ILanguage {
    std::string name;
    bool isSupported = false;
    std::string translatedName;
    bool rightToLeft = false;
    std::string cultureInfoName;

    const std::string& Name() const override { return name; }
    bool IsSupported() const override { return isSupported; }
    const std::string& TranslatedName() const override { return translatedName; }
    bool RightToLeft() const override { return rightToLeft; }
    const std::string& CultureInfoName() const override { return cultureInfoName; }

    static void Describe(engine::TypeBuilder<Language>& type);
};

/// The fonts that cannot show some languages.
struct FontConfiguration {
    std::string fontName;
    float lineHeightOffset = 0;
    std::vector<std::string> unsupportedLanguages;

    static void Describe(engine::TypeBuilder<FontConfiguration>& type);
};

} // namespace Velmoran::Localization

namespace Velmoran::Localization::Configuration {

/// The settings under "localization". The translations themselves are not read through the node: in the shipped
/// tree "languageTranslationsCollection" holds one sub-tree of key and text per language, which the service reads
/// as it is.
class LocalizationConfigNode : public Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "localization";
    std::string Key() const override { return std::string(ConfigKey); }

    bool useSystemLanguageDetectionInEditor = false;
    bool markLanguagesAsSupportedInIOSBuild = false;
    std::string languagesSheetUrl;
    std::string languagesDocSheetName;
    std::vector<std::string> translationsGoogleSheetCache;
    int googleSheetsDownloaderTimeout = 0;
    bool forceEditorLanguage = false;
    std::string activeEditorLanguage;
    bool forceDefaultLanguage = false;
    std::string defaultLanguage = "english";
    /// Missing keys show what went wrong in place of the key.
    bool returnDebugInfoInLocalizedStrings = false;
    std::vector<Language> languages;
    std::vector<FontConfiguration> fontsConfiguration;

    static void Describe(engine::TypeBuilder<LocalizationConfigNode>& type);
};

} // namespace Velmoran::Localization::Configuration
