/*
 * Gathers the names that the content defines, then looks for references to names that are not
 * among them. CheckNames makes one Checker, whose Run first fills `known` from the configuration,
 * the atlases and the window components, and only then walks the sources and the code. The two
 * passes are needed because a file may refer to a window that a later file defines. Faults are
 * collected as lines of text instead of thrown, so one run can report many. Sources that do not
 * parse are skipped, except the main configuration, whose parse error goes to the caller.
 */
#include "bake/names_check.h"

#include "app/persistence/sprite_handler.h"
#include "engine/reflect/type_info.h"
#include "engine/reflect/type_registry.h"
#include "engine/resources/json_value.h"
#include "ui/core/window.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace bake {

namespace {

namespace fs = std::filesystem;
using engine::JsonValue;

// A file that cannot be opened gives an empty text, not an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The characters go through unsigned char because std::tolower is undefined for negative values,
// which bytes above 127 may be as plain char.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return lower;
}

// Only the name is lowered, so the endings must be given in lower case: "titleLocaleID" becomes
// "titlelocaleid" and matches "localeid".
bool EndsWithAny(std::string_view name, std::initializer_list<std::string_view> endings) {
    const std::string lower = Lower(name);
    return std::any_of(endings.begin(), endings.end(), [&](std::string_view end) { return lower.ends_with(end); });
}

/// A field that holds a text key, or a list of them: named so by the content's conventions, or one of the few whose
/// name does not say it.
bool IsTextKeyField(std::string_view name) {
    // These are compared whole and with their case, unlike the endings below.
    static const std::set<std::string_view> plain = {"perfectScore",       "highScoreTexts",        "lowScoreTexts",
                                                     "killMultiplierText", "runningOutOfSlotsText", "outOfSlotsText"};
    return plain.contains(name) ||
           EndsWithAny(name, {"localizedstringkey", "localekey", "localeid", "locale", "locales", "translation"});
}

// "jumpSoundKey" and a bare "soundKey" count, while the plural "soundKeys" does not.
bool IsSoundKeyField(std::string_view name) {
    return EndsWithAny(name, {"audiokey", "soundkey"});
}

// Compared like the sound keys, by the ending in any case, so "nextWindowKey" counts as well as
// "windowKey".
bool IsWindowKeyField(std::string_view name) {
    return EndsWithAny(name, {"windowkey"});
}

/// Every value of a text field or a list of texts; nothing for other kinds.
std::vector<std::string> Texts(const JsonValue& value) {
    // Items of a list that are not texts are passed over without a fault.
    std::vector<std::string> texts;
    if (value.IsText())
        texts.push_back(value.AsText());
    else if (value.IsArray())
        for (const JsonValue& item : value.AsArray())
            if (item.IsText())
                texts.push_back(item.AsText());
    return texts;
}

// True only for a member that is there and is the boolean false. A missing member is neither false
// here nor true in IsTrue, so the two are not opposites.
bool IsFalse(const JsonValue& object, std::string_view member) {
    const JsonValue* found = object.Find(member);
    return found && found->IsBool() && !found->AsBool();
}

bool IsTrue(const JsonValue& object, std::string_view member) {
    const JsonValue* found = object.Find(member);
    return found && found->IsBool() && found->AsBool();
}

/// What the content holds that names refer to.
struct Known {
    std::string defaultLanguage;
    std::vector<std::string> languages; ///< the supported ones, the default first
    // Text keys by language. Unsupported languages may be in here too; they do not count, because
    // the checks go through `languages`.
    std::map<std::string, std::set<std::string>> texts;
    // Sprite ids by atlas, where an atlas is named by its file name without the extension.
    std::map<std::string, std::set<std::string>> atlases;
    // The keys listed in the configuration's sounds.
    std::set<std::string> sounds;
    // The keys of the window components found in templates and scenes.
    std::set<std::string> windows;

    /// The supported languages that lack the key, in order.
    std::vector<std::string> LanguagesWithout(const std::string& key) const {
        // A language without any texts lacks each key. With the languages en, de and fr and a key
        // that only en has, the result is de, fr.
        std::vector<std::string> without;
        for (const std::string& language : languages) {
            const auto found = texts.find(language);
            if (found == texts.end() || !found->second.contains(key))
                without.push_back(language);
        }
        return without;
    }
};

// Good for one Run: `known` only grows, and the faults are moved out at the end.
class Checker {
public:
    // The parameters share the names of the members; inside the parentheses the parameter is
    // meant.
    Checker(fs::path content, std::function<std::string(std::string_view)> describe)
        : content(std::move(content)), describe(std::move(describe)) {}

    // The order is fixed: ReadConfig also sets `configFile`, which Walk and CheckLanguagesAgree
    // use, and whatever fills `known` must come before the checks that look names up in it.
    std::vector<std::string> Run(const fs::path& code) {
        ReadConfig();
        ReadAtlases();
        ForEachSource({"templates", "scenes"}, [&](const std::string& file, const JsonValue& root) {
            (void)file;
            CollectWindows(root);
        });
        CheckLanguagesAgree();
        // The configuration is walked like other sources, apart from its localization part. The
        // atlases under sprites/ define names and are not walked.
        ForEachSource({"templates", "scenes", "assets", "levels", "config", "data"},
                      [&](const std::string& file, const JsonValue& root) { Walk(file, root, {}); });
        if (!code.empty())
            CheckCode(code);
        return std::move(faults);
    }

private:
    // `where` goes in front of the message, so it should already tell the reader which file and
    // member are meant.
    void Fault(std::string_view where, std::string message) {
        faults.push_back(fmt::format("{}: {}", where, std::move(message)));
    }

    // Parses the JSON files below each folder and hands them to `visit`, folder by folder. Folders
    // that do not exist and files whose names start with a dot are left out.
    void ForEachSource(std::initializer_list<std::string_view> folders,
                       const std::function<void(const std::string&, const JsonValue&)>& visit) {
        for (std::string_view folder : folders) {
            const fs::path root = content / folder;
            std::error_code error;
            if (!fs::is_directory(root, error))
                continue;
            std::vector<fs::path> files;
            for (const auto& entry : fs::recursive_directory_iterator(root, error))
                if (entry.is_regular_file() && entry.path().extension() == ".json" &&
                    !entry.path().filename().string().starts_with("."))
                    files.push_back(entry.path());
            // Directory iteration has no set order; sorting makes the faults come out in the same
            // order on each run.
            std::sort(files.begin(), files.end());
            for (const fs::path& file : files) {
                // The path has forward slashes and starts at the content folder, as in
                // "config/Core/config.json", because Walk compares it with `configFile`.
                const std::string relative = fs::relative(file, content).generic_string();
                try {
                    visit(relative, JsonValue::Parse(ReadFile(file)));
                } catch (const std::exception&) {
                    // A source that does not parse is the bake's own fault already.
                }
            }
        }
    }

    // Fills the languages, text keys and sounds. Parts that are missing or of another kind are
    // passed over, and their names then count as not defined.
    void ReadConfig() {
        configFile = "config/Core/config.json";
        // No try stands around this parse: without the configuration there is nothing to check
        // texts and sounds against.
        const JsonValue config = JsonValue::Parse(ReadFile(content / configFile));
        if (const JsonValue* localization = config.Find("localization")) {
            if (const JsonValue* language = localization->Find("defaultLanguage"); language && language->IsText())
                known.defaultLanguage = language->AsText();
            // The default goes in first and the loop below skips it, so it is not listed twice. A
            // language counts as supported unless "isSupported" is false: with default en and the
            // entries en, de and an unsupported fr, the list becomes en, de.
            known.languages.push_back(known.defaultLanguage);
            if (const JsonValue* languages = localization->Find("languages"); languages && languages->IsArray())
                for (const JsonValue& language : languages->AsArray())
                    if (const JsonValue* name = language.Find("name"); name && name->IsText() &&
                                                                       !IsFalse(language, "isSupported") &&
                                                                       name->AsText() != known.defaultLanguage)
                        known.languages.push_back(name->AsText());
            // Only the keys are kept, so a key counts as present whatever its text is. A language
            // whose entries are empty gets no place in `texts` and is later reported as having
            // none.
            if (const JsonValue* all = localization->Find("languageTranslationsCollection"); all && all->IsObject())
                for (const auto& [language, entries] : all->AsObject())
                    if (entries.IsObject())
                        for (const auto& [key, text] : entries.AsObject())
                            known.texts[language].insert(key);
        }
        if (const JsonValue* audio = config.Find("audio"))
            if (const JsonValue* sounds = audio->Find("soundsData"); sounds && sounds->IsArray())
                for (const JsonValue& sound : sounds->AsArray())
                    if (const JsonValue* key = sound.Find("key"); key && key->IsText())
                        known.sounds.insert(key->AsText());
    }

    // Looks only at the files directly in sprites/; a missing folder leaves the atlases empty.
    void ReadAtlases() {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(content / "sprites", error)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json")
                continue;
            // Entered before the parse, so an atlas that fails to parse is still known by name,
            // and references to it are reported for the missing sprite, not for a missing atlas.
            std::set<std::string>& sprites = known.atlases[entry.path().stem().string()];
            try {
                const JsonValue atlas = JsonValue::Parse(ReadFile(entry.path()));
                if (const JsonValue* listed = atlas.Find("sprites"); listed && listed->IsObject())
                    for (const auto& [id, sprite] : listed->AsObject())
                        sprites.insert(id);
            } catch (const std::exception&) {
            }
        }
    }

    /// A window's key is the `key` of a window component in a template or scene.
    void CollectWindows(const JsonValue& value) {
        if (value.IsArray()) {
            for (const JsonValue& item : value.AsArray())
                CollectWindows(item);
            return;
        }
        if (!value.IsObject())
            return;
        static const engine::TypeInfo& window = engine::TypeOf<Velmoran::UI::Window>();
        for (const auto& [name, member] : value.AsObject()) {
            if (name == "components" && member.IsObject())
                for (const auto& [typeName, fields] : member.AsObject()) {
                    // Former names are looked up as well, so content that still uses a renamed
                    // type is recognised. A type that is not found is passed over.
                    const engine::TypeInfo* type = engine::TypeRegistry::FindIncludingFormerNames(typeName);
                    if (type && type->Is(window) && fields.IsObject())
                        if (const JsonValue* key = fields.Find("key"); key && key->IsText())
                            known.windows.insert(key->AsText());
                }
            // Goes into the components just looked at as well, so windows are found at any depth.
            CollectWindows(member);
        }
    }

    // Compares the supported languages with one another, whether or not a key is used anywhere.
    void CheckLanguagesAgree() {
        const auto& all = known.texts;
        for (const std::string& language : known.languages)
            if (!all.contains(language))
                Fault(describe(configFile), fmt::format("the language \"{}\" has no texts", language));
        // The union over the supported languages: if en has a and b, and de has a and c, then b is
        // reported for de and c for en.
        std::set<std::string> everyKey;
        for (const std::string& language : known.languages)
            if (const auto found = all.find(language); found != all.end())
                everyKey.insert(found->second.begin(), found->second.end());
        for (const std::string& key : everyKey)
            for (const std::string& language : known.LanguagesWithout(key))
                Fault(describe(configFile), fmt::format("the text key \"{}\" has no {} text", key, language));
    }

    // Reports a key at the place that uses it, even if CheckLanguagesAgree has already reported it
    // for the configuration. An empty key means no text and passes.
    void CheckTextKey(std::string_view where, const std::string& key) {
        if (key.empty())
            return;
        const std::vector<std::string> without = known.LanguagesWithout(key);
        // A key that no language has gives one fault instead of one for each language. With no
        // languages known, both sizes are 0 and any key that is not empty is reported here.
        if (without.size() == known.languages.size())
            Fault(where, fmt::format("there is no text key \"{}\"", key));
        else
            for (const std::string& language : without)
                Fault(where, fmt::format("the text key \"{}\" has no {} text", key, language));
    }

    // An empty sprite id means no sprite and passes; an empty atlas id means the default atlas.
    void CheckSprite(std::string_view where, const std::string& atlasID, const std::string& spriteID) {
        if (spriteID.empty())
            return;
        const std::string atlas = atlasID.empty() ? std::string(holdvane::SpriteHandler::DefaultAtlasID) : atlasID;
        const auto found = known.atlases.find(atlas);
        if (found == known.atlases.end())
            Fault(where, fmt::format("there is no sprite atlas \"{}\"", atlas));
        else if (!found->second.contains(spriteID))
            Fault(where, fmt::format("the sprite atlas \"{}\" has no sprite \"{}\"", atlas, spriteID));
    }

    /// A power-up's icon is the sprite "m_" and its id, in whichever atlas holds it; only without one does its
    /// own reference count.
    bool IsPowerUpIcon(const JsonValue& reference) const {
        // For the id "bomb", a sprite "m_bomb" in any atlas is enough, and Walk then leaves the
        // reference's own sprite and atlas unchecked.
        const JsonValue* id = reference.Find("spriteID");
        if (!id || !id->IsText())
            return false;
        const std::string icon = "m_" + id->AsText();
        return std::any_of(known.atlases.begin(), known.atlases.end(),
                           [&](const auto& atlas) { return atlas.second.contains(icon); });
    }

    // Goes through a source depth first and checks the members whose names mark them as
    // references. `path` is the way from the root, empty at the start, and grows into forms such
    // as "items[2].icon".
    void Walk(const std::string& file, const JsonValue& value, const std::string& path) {
        if (value.IsArray()) {
            const auto& items = value.AsArray();
            for (std::size_t i = 0; i < items.size(); ++i)
                Walk(file, items[i], fmt::format("{}[{}]", path, i));
            return;
        }
        if (!value.IsObject())
            return;
        // The texts themselves are what keys are checked against.
        if (file == configFile && path == "localization")
            return;
        // For the member "titleLocaleID" at "items[0]" this gives the described file, then
        // "items[0].titleLocaleID".
        const auto where = [&](std::string_view member) {
            return fmt::format("{}: {}{}{}", describe(file), path, path.empty() ? "" : ".", member);
        };
        // These two flags speak for the text fields beside them in the same object; nested objects
        // are judged by their own flags.
        const bool keyIsText =
            !IsFalse(value, "isValueLocalizedStringKey") && !IsTrue(value, "useNonLocalizedTextInput");
        // The first branch that fits decides how a member is checked, so the order of the branches
        // counts.
        for (const auto& [name, member] : value.AsObject()) {
            if (IsTextKeyField(name) && keyIsText) {
                for (const std::string& key : Texts(member))
                    CheckTextKey(where(name), key);
            } else if (IsSoundKeyField(name)) {
                for (const std::string& key : Texts(member))
                    if (!key.empty() && !known.sounds.contains(key))
                        Fault(where(name), fmt::format("there is no sound \"{}\" in the audio configuration", key));
            } else if (IsWindowKeyField(name)) {
                for (const std::string& key : Texts(member))
                    if (!key.empty() && !known.windows.contains(key))
                        Fault(where(name), fmt::format("there is no window \"{}\"", key));
            } else if (name == "id" && member.IsText() && file == configFile &&
                       path.starts_with("holdvane_vehiclesInfo.items[")) {
                // The garage, the line-up and the HUD show a car by the main atlas's sprite of its id.
                CheckSprite(where(name), {}, member.AsText());
            } else if (name == "spriteID" && member.IsText() && !IsPowerUpIcon(value)) {
                // Without an atlas id that is a text, the empty one passed on makes CheckSprite
                // use the default atlas.
                const JsonValue* atlas = value.Find("atlasID");
                CheckSprite(where(name), atlas && atlas->IsText() ? atlas->AsText() : std::string(), member.AsText());
            } else if (name == "tiers" && member.IsArray() && !member.AsArray().empty() &&
                       std::all_of(member.AsArray().begin(), member.AsArray().end(), [](const JsonValue& item) {
                           // One item with a slash, or one that is not a text, is enough for the
                           // whole list not to be taken as sprite ids.
                           return item.IsText() && item.AsText().find('/') == std::string::npos;
                       })) {
                // The tier marks: sprites of the main atlas, lowest tier first.
                for (const std::string& id : Texts(member))
                    CheckSprite(where(name), {}, id);
            }
            // Done whichever branch was taken, since a checked member may hold further references
            // inside.
            Walk(file, member, path.empty() ? name : fmt::format("{}.{}", path, name));
        }
        // A button's call that shows or hides a window by its key.
        if (const JsonValue* command = value.Find("command"); command && command->IsText()) {
            const std::string& called = command->AsText();
            const JsonValue* argument = value.Find("argument");
            // Other commands may have arguments that are not window keys, so only these two are
            // checked.
            if ((called == "ShowWindow" || called == "HideWindow") && argument && argument->IsText() &&
                !known.windows.contains(argument->AsText()))
                Fault(where("argument"), fmt::format("there is no window \"{}\"", argument->AsText()));
        }
    }

    /// The code's lookups of a text by a plain literal key: a label's text, and the localization's own calls.
    void CheckCode(const fs::path& code) {
        // The literal must be the whole first argument and look like an identifier:
        // SetText("play_button") is checked, while SetText("Play now") and SetText("play_" + name)
        // are not. Spaces and line breaks around the parenthesis are allowed. Static, so that the
        // pattern is compiled once.
        static const std::regex lookup(
            R"re((?:->|\.)\s*(?:SetText|TryGetString|GetStringFormat|TryGetStringFormat|SetLocalizedStringKey)\s*\(\s*"([A-Za-z_][A-Za-z0-9_]*)"\s*[,)])re");
        std::error_code error;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(code, error))
            if (entry.is_regular_file() && (entry.path().extension() == ".cpp" || entry.path().extension() == ".h"))
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string text = ReadFile(file);
            for (auto match = std::sregex_iterator(text.begin(), text.end(), lookup); match != std::sregex_iterator();
                 ++match) {
                const auto offset = static_cast<std::size_t>(match->position(0));
                const auto line =
                    1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
                // The code folder's own name is put in front: for the folder "src", a match in
                // src/ui/menu.cpp gives "src/ui/menu.cpp:3".
                const std::string where =
                    fmt::format("{}:{}", (code.filename() / fs::relative(file, code)).generic_string(), line);
                CheckTextKey(where, (*match)[1].str());
            }
        }
    }

    fs::path content;
    // Turns a path relative to `content` into the name shown in faults.
    std::function<std::string(std::string_view)> describe;
    // Relative to `content`; empty until ReadConfig sets it.
    std::string configFile;
    Known known;
    // In the order in which they were found, until Run moves them out.
    std::vector<std::string> faults;
};

} // namespace

// Each call starts with a new Checker, so nothing is carried over from one call to the next.
std::vector<std::string> CheckNames(const fs::path& content, const fs::path& code,
                                    const std::function<std::string(std::string_view)>& describe) {
    return Checker(content, describe).Run(code);
}

} // namespace bake
