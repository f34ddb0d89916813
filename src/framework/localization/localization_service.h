#pragma once

#include "framework/config/property_tree.h"
#include "framework/core/service_interfaces.h"
#include "framework/localization/localization_config_node.h"

#include <mutex>
#include <span>
#include <vector>

namespace Velmoran {
class PropertyTree;
}

namespace Velmoran::Localization {

/// Told when it is registered, unregistered, and when the language changes.
class ILanguageChangeObserver {
public:
    virtual ~ILanguageChangeObserver() = default;
    virtual void OnRegisteredToLanguageChanges(const ILanguage* active) = 0;
    virtual void OnUnregisteredFromLanguageChanges() = 0;
    virtual void OnLanguageChanged(const ILanguage& language) = 0;
};

/// Every text of the game in the player's language. The translations are the configuration's
/// "localization/languageTranslationsCollection": one sub-tree per language, named by the language in lower case,
/// of key and text. The chosen language is kept as "localeLang" and taken again at the next start; a stored
/// language that the configuration no longer offers falls back to English, or else the first usable language.
class LocalizationService : public ILocalizationService, public AsyncCoreService {
public:
    static constexpr std::string_view StoredLanguageKey = "localeLang";
    static constexpr std::string_view BidiResource = "Localization/bidi";

    const ILanguage* ActiveLanguage() const override;
    const Configuration::LocalizationConfigNode* ConfigNode() const { return config.get(); }

    /// Among the usable languages, ignoring letter case; null when there is none.
    const ILanguage* GetLanguage(std::string_view languageName) const;
    std::span<const Language> GetAllLanguages() const { return languages; }
    std::vector<std::string> GetAllLanguageNames() const;

    std::string GetString(std::string_view key) const override;
    std::string GetString(std::string_view key, std::string_view languageName) const;
    std::string GetString(std::string_view key, const ILanguage* language) const;
    bool TryGetString(std::string_view key, std::string& text) const override;
    bool TryGetString(std::string_view key, const ILanguage* language, std::string& text) const;
    /// The text with `values` in its placeholders "{0}", "{1}", ...; throws `FormatError` where they do not fit.
    std::string GetStringFormat(std::string_view key, std::span<const std::string> values) const;
    bool TryGetStringFormat(std::string_view key, std::string& text, std::span<const std::string> values) const;
    /// Key and text, in the order of the configuration.
    std::vector<std::pair<std::string, std::string>> GetAllStrings() const;
    std::vector<std::pair<std::string, std::string>> GetAllStrings(const ILanguage* language) const;
    /// The same lists under the name that tools use for them.
    std::vector<std::pair<std::string, std::string>> GetAllLocales() const { return GetAllStrings(); }
    std::vector<std::pair<std::string, std::string>> GetAllLocales(const ILanguage* language) const {
        return GetAllStrings(language);
    }

    /// A name that no usable language has goes to the exceptions switch as an `ArgumentError`.
    void SetActiveLanguage(std::string_view languageName) override;
    void SetActiveLanguage(const ILanguage* language);

    /// A text whose first letter is of a right-to-left script, in the order to draw it, with Arabic letters joined;
    /// any other text as it is.
    std::string ApplyBiDi(std::string_view text) const;
    std::string ApplyBiDi(std::string_view text, const ILanguage* language) const;

    /// Unless the configuration lists the language among the font's unsupported ones.
    bool FontSupportsLanguage(std::string_view fontName, const ILanguage& language) const;
    /// `fontName` where it supports the language, else empty.
    std::string ValidateFont(std::string_view fontName, const ILanguage& language) const;
    std::string ValidateFontForCurrentLanguage(std::string_view fontName) const;

    /// Callable from any thread. The observer must unregister before it dies.
    void RegisterILanguageChangeObserver(ILanguageChangeObserver& observer);
    void UnregisterILanguageChangeObserver(ILanguageChangeObserver& observer);

    static void Describe(engine::TypeBuilder<LocalizationService>& type);

protected:
    void OnInitialize(std::function<void(bool)> done) override;
    void OnDeinitialize(std::function<void()> done) override;

private:
    void LoadBidiData();
    std::string InitialLanguageName() const;
    std::string DebugOr(std::string diagnostic, std::string plain) const;

    std::shared_ptr<Configuration::LocalizationConfigNode> config;
    std::vector<Language> languages;
    std::shared_ptr<PropertyTree> translations;
    const Language* active = nullptr;
    std::shared_ptr<StringProperty> storedLanguage;
    bool shapeArabic = true;

    std::mutex observersLock;
    std::vector<ILanguageChangeObserver*> observers;
};

} // namespace Velmoran::Localization
