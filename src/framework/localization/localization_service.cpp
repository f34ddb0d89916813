/*
 * Resolves the language the game shows and looks up texts in it. Initialization reads the
 * configuration, copies the supported languages, picks one from the stored choice, the forced
 * default or the device locale, and activates it through SetActiveLanguage, which also saves the
 * choice and tells observers and event listeners. Single lookups end in the three-argument
 * TryGetString, which reads the language's sub-tree of `translations` and by default yields the
 * key when there is no text. `active` points into `languages`, so that vector must not change
 * while a language is active. Drawing order for right-to-left text is a separate step, ApplyBiDi.
 */
#include "framework/localization/localization_service.h"

#include "data/service/data_service_interface.h"
#include "engine/core/log.h"
#include "engine/resources/resources.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/core/exceptions.h"
#include "framework/localization/localized_text.h"
#include "framework/logging/log.h"
#include "framework/serialization/json.h"
#include "framework/util/text_utility.h"

#include <fribidi.h>

#include <algorithm>
#include <cstdlib>

namespace Velmoran::Localization {

namespace {

constexpr std::string_view NoLanguageError =
    "Language to set is null, or the used language identifier is incorrect and the language is not defined in Config";

// Lets names from different sources meet: the device reports "English" while the configuration may
// say "english", and both lower to the same text.
bool SameName(std::string_view a, std::string_view b) {
    return TextUtility::ToLower(a) == TextUtility::ToLower(b);
}

/// The device's language, named as the platform's language list names it, from the POSIX locale settings.
std::string SystemLanguage() {
    // Only the two-letter code is compared, so region and encoding play no part: "de_DE.UTF-8" is
    // cut to "de" and gives "German".
    static constexpr std::pair<std::string_view, std::string_view> names[]{
        {"ar", "Arabic"},  {"de", "German"},  {"en", "English"},   {"es", "Spanish"},
        {"fr", "French"},  {"he", "Hebrew"},  {"it", "Italian"},   {"ja", "Japanese"},
        {"ko", "Korean"},  {"nl", "Dutch"},   {"pl", "Polish"},    {"pt", "Portuguese"},
        {"ru", "Russian"}, {"tr", "Turkish"}, {"uk", "Ukrainian"}, {"zh", "ChineseSimplified"},
    };
    std::string_view locale;
    // The first variable that is set and not empty wins, in the order of precedence POSIX gives
    // them.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable); value && *value) {
            locale = value;
            break;
        }
    const std::string_view code = locale.substr(0, 2);
    for (const auto& [iso, name] : names)
        if (iso == code)
            return std::string(name);
    // Reached for codes outside the table, for the "C" locale and when no variable is set. No
    // special handling is needed, because OnInitialize replaces a name that no usable language
    // has.
    return "Unknown";
}

// UTF-8 never has more code points than bytes, so the byte count is a sufficient size before
// conversion. Two Hebrew letters take four bytes: five slots are allocated and the resize keeps
// two.
std::u32string ToCodePoints(std::string_view text) {
    std::u32string points(text.size() + 1, U'\0');
    const FriBidiStrIndex count =
        fribidi_charset_to_unicode(FRIBIDI_CHAR_SET_UTF8, text.data(), static_cast<FriBidiStrIndex>(text.size()),
                                   reinterpret_cast<FriBidiChar*>(points.data()));
    points.resize(static_cast<std::size_t>(count));
    return points;
}

// Four bytes is the longest UTF-8 form of a code point, and one more leaves room for a terminating
// zero. Three code points of three bytes each get a buffer of 13, cut to 9 afterwards.
std::string ToUtf8(const std::u32string& points) {
    std::string text(points.size() * 4 + 1, '\0');
    const FriBidiStrIndex length =
        fribidi_unicode_to_charset(FRIBIDI_CHAR_SET_UTF8, reinterpret_cast<const FriBidiChar*>(points.data()),
                                   static_cast<FriBidiStrIndex>(points.size()), text.data());
    text.resize(static_cast<std::size_t>(length));
    return text;
}

} // namespace

// The strings are the names the data uses, separate from the C++ members; changing one means
// changing the configuration too.
void Language::Describe(engine::TypeBuilder<Language>& type) {
    type.Field("name", &Language::name);
    type.Field("isSupported", &Language::isSupported);
    type.Field("translatedName", &Language::translatedName);
    type.Field("rightToLeft", &Language::rightToLeft);
    type.Field("cultureInfoName", &Language::cultureInfoName);
}

void FontConfiguration::Describe(engine::TypeBuilder<FontConfiguration>& type) {
    type.Field("fontName", &FontConfiguration::fontName);
    type.Field("lineHeightOffset", &FontConfiguration::lineHeightOffset);
    type.Field("unsupportedLanguages", &FontConfiguration::unsupportedLanguages);
}

void Configuration::LocalizationConfigNode::Describe(engine::TypeBuilder<LocalizationConfigNode>& type) {
    using Node = LocalizationConfigNode;
    type.Base<Config::ConfigNode>();
    type.Field("useSystemLanguageDetectionInEditor", &Node::useSystemLanguageDetectionInEditor);
    type.Field("markLanguagesAsSupportedInIOSBuild", &Node::markLanguagesAsSupportedInIOSBuild);
    type.Field("languagesSheetUrl", &Node::languagesSheetUrl);
    type.Field("languagesDocSheetName", &Node::languagesDocSheetName);
    type.Field("translationsGoogleSheetCache", &Node::translationsGoogleSheetCache);
    type.Field("googleSheetsDownloaderTimeout", &Node::googleSheetsDownloaderTimeout);
    type.Field("forceEditorLanguage", &Node::forceEditorLanguage);
    type.Field("activeEditorLanguage", &Node::activeEditorLanguage);
    type.Field("forceDefaultLanguage", &Node::forceDefaultLanguage);
    type.Field("defaultLanguage", &Node::defaultLanguage);
    type.Field("returnDebugInfoInLocalizedStrings", &Node::returnDebugInfoInLocalizedStrings);
    type.Field("languages", &Node::languages);
    type.Field("fontsConfiguration", &Node::fontsConfiguration);
}

void LocalizationService::Describe(engine::TypeBuilder<LocalizationService>& type) {
    type.Base<ILocalizationService, AsyncCoreService>();
    // Nothing is listed as required, and OnInitialize accordingly has a path for a null
    // Core::Config and a null Core::Data.
    type.Attribute(RequiredServices{});
    // The chosen language is kept in the player's data.
    type.Attribute(InitializeAfterServices{{"Velmoran.ILoggerConfiguratorService", "Velmoran.IDataService"}});
}

// The steps build on each other: the usable languages must be in place before a name can be
// checked, and `storedLanguage` must exist before SetActiveLanguage writes to it.
void LocalizationService::OnInitialize(std::function<void(bool)> done) {
    LoadBidiData();

    // Without a configuration a default node is used, so `config` can be read below without
    // further checks; its language list is empty and no language gets chosen.
    config = Core::Config ? Core::Config->GetConfigNode<Configuration::LocalizationConfigNode>(
                                std::string(Configuration::LocalizationConfigNode::ConfigKey))
                          : std::make_shared<Configuration::LocalizationConfigNode>();
    // When the section is absent `translations` is left as it was, normally null, and TryGetString
    // then treats each key as not found.
    if (Core::Config)
        if (const auto section = Core::Config->GetPropertyTree(Configuration::LocalizationConfigNode::ConfigKey))
            translations = section->GetPropertyTree("languageTranslationsCollection");
    // These are copies, and pointers handed out by GetLanguage refer to them rather than to the
    // node's own list.
    languages.clear();
    for (const Language& language : config->languages)
        if (language.isSupported)
            languages.push_back(language);

    std::string name;
    if (!languages.empty()) {
        name = InitialLanguageName();
        Log::InfoFormat("Resolved initial language identifier: '{0}'.", name);
        // The resolved name is passed along as the value for a player who has none stored yet.
        storedLanguage =
            Core::Data ? Core::Data->GetProperty<std::string>(
                             "localeLang", name, IDataService::ContainerKey(Core::Data->DefaultLocalContainerKey()))
                       : nullptr;
        // With no data service the choice lives in a free-standing property, so the code below and
        // SetActiveLanguage work the same but nothing is kept for the next start.
        if (!storedLanguage)
            storedLanguage = std::make_shared<StringProperty>(name);
        // Read back from the property, because a language stored earlier takes precedence over the
        // one just resolved.
        name = storedLanguage->Value();
        Log::InfoFormat("Language identifier after save: '{0}'.", name);
        // Covers both a stored language that is no longer offered and a device language the game
        // lacks. With "german" and "french" usable and "polish" stored, there is no English
        // either, so "german" is chosen and stored.
        if (!GetLanguage(name)) {
            const ILanguage* fallback = GetLanguage("english");
            name = fallback ? fallback->Name() : languages.front().name;
            storedLanguage->SetValue(name);
            Log::InfoFormat("Language identifier after fallback: '{0}'.", name);
        }
        Log::InfoFormat("Starting localization with language identifier '{0}'.", name);
        // Observers registered before initialization get their first OnLanguageChanged from this
        // call.
        if (const ILanguage* language = GetLanguage(name))
            SetActiveLanguage(language);
        else
            Log::Error(NoLanguageError);
    }
    // Success is reported even with no usable language; lookups then have a null language and give
    // back their keys.
    done(true);
}

void LocalizationService::OnDeinitialize(std::function<void()> done) {
    // Cleared first, because the pointer refers to an element of `languages`.
    active = nullptr;
    languages.clear();
    translations.reset();
    done();
}

// Arabic joining stays on unless the data holds exactly "false". A missing asset, malformed JSON
// or an absent property leaves `shapeArabic` as it was, so a failure here is logged but does not
// stop initialization.
void LocalizationService::LoadBidiData() {
    const auto asset = engine::Resources::Load<engine::TextAsset>(BidiResource);
    if (!asset) {
        Log::Error("Could not find bidi asset under Localization/bidi!");
        return;
    }
    try {
        const auto data = Json::GetPropertyTreeFromJson(asset->contents, BidiResource);
        if (const auto joining = data->GetProperty("arabicShaping"))
            shapeArabic = joining->Value() != "false";
    } catch (const std::exception& error) {
        Log::Error(std::string("Could not read bidi data.\n") + error.what());
    }
}

std::string LocalizationService::InitialLanguageName() const {
    return config->forceDefaultLanguage ? config->defaultLanguage : SystemLanguage();
}

const ILanguage* LocalizationService::ActiveLanguage() const {
    return active;
}

// The pointer refers to an element of `languages` and is valid until that vector is cleared, at
// the latest in OnDeinitialize.
const ILanguage* LocalizationService::GetLanguage(std::string_view languageName) const {
    for (const Language& language : languages)
        if (SameName(language.name, languageName))
            return &language;
    return nullptr;
}

std::vector<std::string> LocalizationService::GetAllLanguageNames() const {
    std::vector<std::string> names;
    for (const Language& language : languages)
        names.push_back(language.name);
    return names;
}

// `config` is null until initialization, so lookups made before then give the plain text.
std::string LocalizationService::DebugOr(std::string diagnostic, std::string plain) const {
    return config && config->returnDebugInfoInLocalizedStrings ? std::move(diagnostic) : std::move(plain);
}

// Fills `text` on failure too, so callers may ignore the result and still have something to show.
// If "menu_play" has no text in English, `text` becomes "menu_play", or "key not found in lang
// english / menu_play" when debug information is switched on.
bool LocalizationService::TryGetString(std::string_view key, const ILanguage* language, std::string& text) const {
    // Tested before the language, so an empty key gives an empty text without a log entry even
    // when no language is active.
    if (key.empty()) {
        text = DebugOr("key is empty", "");
        return false;
    }
    if (!language) {
        Log::Warning("Language passed to 'TryGetString' is null.");
        text = DebugOr("language is null / " + std::string(key), std::string(key));
        return false;
    }
    // The sub-trees are named in lower case, so a language configured as "English" is looked up
    // under "english".
    if (translations)
        if (const auto texts = translations->GetPropertyTree(TextUtility::ToLower(language->Name())))
            if (const auto leaf = texts->GetProperty(key)) {
                text = leaf->Value();
                return true;
            }
    Log::WarningFormat("Key '{0}' not found in localization data for '{1}'", key, language->Name());
    text = DebugOr("key not found in lang " + language->Name() + " / " + std::string(key), std::string(key));
    return false;
}

bool LocalizationService::TryGetString(std::string_view key, std::string& text) const {
    return TryGetString(key, active, text);
}

std::string LocalizationService::GetString(std::string_view key, const ILanguage* language) const {
    std::string text;
    TryGetString(key, language, text);
    return text;
}

std::string LocalizationService::GetString(std::string_view key) const {
    return GetString(key, active);
}

// An unknown name becomes a null language, which TryGetString answers with a warning and the key.
std::string LocalizationService::GetString(std::string_view key, std::string_view languageName) const {
    return GetString(key, GetLanguage(languageName));
}

bool LocalizationService::TryGetStringFormat(std::string_view key, std::string& text,
                                             std::span<const std::string> values) const {
    const bool found = TryGetString(key, text);
    text = FormatPlaceholders(text, values);
    return found;
}

std::string LocalizationService::GetStringFormat(std::string_view key, std::span<const std::string> values) const {
    std::string text;
    TryGetStringFormat(key, text, values);
    return text;
}

// A null language, missing translations or a language without a sub-tree all give an empty list,
// with nothing logged.
std::vector<std::pair<std::string, std::string>> LocalizationService::GetAllStrings(const ILanguage* language) const {
    std::vector<std::pair<std::string, std::string>> all;
    if (!language || !translations)
        return all;
    if (const auto texts = translations->GetPropertyTree(TextUtility::ToLower(language->Name())))
        for (const auto& [key, leaf] : texts->GetProperties())
            all.emplace_back(key, leaf->Value());
    return all;
}

std::vector<std::pair<std::string, std::string>> LocalizationService::GetAllStrings() const {
    return GetAllStrings(active);
}

void LocalizationService::SetActiveLanguage(std::string_view languageName) {
    const ILanguage* language = GetLanguage(languageName);
    if (!language) {
        Exceptions::Throw(ArgumentError(std::string(NoLanguageError) + " (Parameter 'language')"));
        // Needed because Exceptions::Throw is a switch and may return; a null language must not go
        // further.
        return;
    }
    SetActiveLanguage(language);
}

// Changes state first and notifies afterwards, so a callback that asks for ActiveLanguage or a
// text already gets the new language. Setting the language that is already active still notifies
// everyone.
void LocalizationService::SetActiveLanguage(const ILanguage* language) {
    if (!language) {
        Exceptions::Throw(ArgumentError(std::string(NoLanguageError) + " (Parameter 'language')"));
        return;
    }
    // Compared by address, not by name: the pointer must come from this service, for example from
    // GetLanguage, and a copy of a Language with the same name is refused. This guarantees that
    // `active` refers to an element of `languages`.
    const auto found =
        std::find_if(languages.begin(), languages.end(), [&](const Language& usable) { return &usable == language; });
    if (found == languages.end()) {
        Log::ErrorFormat("Attempting to set language '{0}' but it is not defined in Config", language->Name());
        return;
    }
    active = &*found;
    if (storedLanguage)
        storedLanguage->SetValue(active->name);
    {
        // The lock is held during the callbacks and std::mutex is not recursive, so an observer
        // must not register or unregister from within OnLanguageChanged.
        std::scoped_lock lock(observersLock);
        for (ILanguageChangeObserver* observer : observers)
            observer->OnLanguageChanged(*active);
    }
    // Raised after the lock is released, so listeners of this event may register or unregister
    // observers.
    LanguageChanged.Raise(*active);
}

std::string LocalizationService::ApplyBiDi(std::string_view text) const {
    return ApplyBiDi(text, active);
}

// Works on code points, since bidi classes belong to characters and not to UTF-8 bytes. The
// language argument has no effect: the text alone decides. Where the library reports failure the
// text comes back unchanged.
std::string LocalizationService::ApplyBiDi(std::string_view text, const ILanguage*) const {
    std::u32string logical = ToCodePoints(text);
    // Digits, spaces and punctuation are passed over, so "12: " followed by a Hebrew word counts
    // as right-to-left, while an English sentence that quotes a Hebrew word is returned as it is.
    // A text without letters is also left alone.
    const auto firstLetter = std::find_if(
        logical.begin(), logical.end(), [](char32_t point) { return FRIBIDI_IS_LETTER(fribidi_get_bidi_type(point)); });
    if (firstLetter == logical.end() || !FRIBIDI_IS_RTL(fribidi_get_bidi_type(*firstLetter)))
        return std::string(text);
    const auto length = static_cast<FriBidiStrIndex>(logical.size());
    const auto* points = reinterpret_cast<const FriBidiChar*>(logical.data());
    // FriBidi fills these arrays with one entry per code point, so each must be as long as
    // `logical`.
    std::vector<FriBidiCharType> types(logical.size());
    std::vector<FriBidiBracketType> brackets(logical.size());
    std::vector<FriBidiLevel> levels(logical.size());
    std::vector<FriBidiArabicProp> joining(logical.size());
    fribidi_get_bidi_types(points, length, types.data());
    fribidi_get_bracket_types(points, length, types.data(), brackets.data());
    // The first letter has already settled the direction, so it is fixed here instead of being
    // detected again.
    FriBidiParType direction = FRIBIDI_PAR_RTL;
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data()))
        return std::string(text);
    // Shaping and reordering write in place; the copy leaves `points` in logical order for the
    // joining step.
    std::u32string visual = logical;
    auto* shaped = reinterpret_cast<FriBidiChar*>(visual.data());
    const FriBidiFlags flags = FRIBIDI_FLAGS_DEFAULT | (shapeArabic ? FRIBIDI_FLAGS_ARABIC : 0);
    // An Arabic letter's form depends on its neighbours in logical order, so joining and shaping
    // must come before the reordering.
    fribidi_get_joining_types(points, length, joining.data());
    fribidi_join_arabic(types.data(), length, levels.data(), joining.data());
    fribidi_shape(flags, levels.data(), length, joining.data(), shaped);
    // The whole text is handled as a single line from offset 0, and the null argument says that no
    // map of moved positions is wanted.
    if (!fribidi_reorder_line(flags, types.data(), length, 0, direction, levels.data(), shaped, nullptr))
        return std::string(text);
    return ToUtf8(visual);
}

// The first entry with this font name decides. Font names must match exactly, while language names
// ignore case. A font without an entry, or a missing configuration, counts as supporting
// everything.
bool LocalizationService::FontSupportsLanguage(std::string_view fontName, const ILanguage& language) const {
    if (!config)
        return true;
    for (const FontConfiguration& font : config->fontsConfiguration)
        if (font.fontName == fontName)
            return std::none_of(font.unsupportedLanguages.begin(), font.unsupportedLanguages.end(),
                                [&](const std::string& name) { return SameName(name, language.Name()); });
    return true;
}

std::string LocalizationService::ValidateFont(std::string_view fontName, const ILanguage& language) const {
    return FontSupportsLanguage(fontName, language) ? std::string(fontName) : std::string();
}

// Without an active language there is nothing to check against, so the font name is returned as
// given.
std::string LocalizationService::ValidateFontForCurrentLanguage(std::string_view fontName) const {
    return active ? ValidateFont(fontName, *active) : std::string(fontName);
}

// Registering twice keeps one entry but repeats the callback. The callback gets a null language
// when none is active yet, and runs under the lock, so it must not register or unregister
// observers itself.
void LocalizationService::RegisterILanguageChangeObserver(ILanguageChangeObserver& observer) {
    std::scoped_lock lock(observersLock);
    if (std::find(observers.begin(), observers.end(), &observer) == observers.end())
        observers.push_back(&observer);
    observer.OnRegisteredToLanguageChanges(active);
}

// The callback comes even if the observer was never registered. Taking the lock makes this wait
// for a running round of OnLanguageChanged calls, so none reaches the observer after this returns.
void LocalizationService::UnregisterILanguageChangeObserver(ILanguageChangeObserver& observer) {
    std::scoped_lock lock(observersLock);
    std::erase(observers, &observer);
    observer.OnUnregisteredFromLanguageChanges();
}

} // namespace Velmoran::Localization
