/*
 * Tests that names written in content and in code lead to something that exists: text keys,
 * sprites, atlases, sounds and windows. SetUp writes a small world where good and bad references
 * sit side by side, Check runs CheckNames over the content folder and the code's src folder, and
 * the test compares the full set of messages. The match is exact, so a good reference that gets
 * reported fails the test as surely as a bad one that is missed.
 */
#include "bake/names_check.h"
#include "game_types.h"
#include "support/engine_test.h"

namespace bake {
namespace {

using ::testing::UnorderedElementsAre;

/// A content folder of two languages, an atlas, a sound and a window, and a code folder beside it.
class NamesCheckTest : public engine::EngineTest {
protected:
    void SetUp() override {
        holdvane::RegisterGameTypes();
        // The key late lacks Spanish text. Klingon has no texts at all but is not supported, so
        // just the Spanish gap is reported. MainAtlas has a sprite for tier0, but none for tier9
        // or Hotrod.
        source.Write("config/Core/config.json", R"({
            "localization": {"defaultLanguage": "english",
                "languages": [{"name": "english", "isSupported": true}, {"name": "spanish", "isSupported": true},
                              {"name": "klingon", "isSupported": false}],
                "languageTranslationsCollection": {
                    "english": {"play": "Play", "quit": "Quit", "late": "Late"},
                    "spanish": {"play": "Jugar", "quit": "Salir"}}},
            // the tier marks of the achievements
            "holdvane_achievements": {"tiers": ["tier0", "tier9"]},
            // a car's icon is the sprite of its id
            "holdvane_vehiclesInfo": {"items": [{"id": "tier0"}, {"id": "Hotrod"}]},
            "audio": {"soundsData": [{"key": "click"}]}})");
        source.Write("sprites/MainAtlas.json", R"({"sprites": {"tier0": {"file": "a.svg"}}})");
        // Stored as m_Heal and referred to as Heal below: the reference counts as found without
        // the m_ prefix.
        source.Write("sprites/PowerUps.json", R"({"sprites": {"m_Heal": {"file": "h.svg"}}})");
        // The label Typed is not reported because useNonLocalizedTextInput marks its string as
        // text, not a key. The window's own key, Menu, is what the ShowWindow argument resolves
        // to, while Shop matches no window.
        source.Write("templates/UI/Menu.json", R"({"components": {"Velmoran.UI.StandardWindow": {"key": "Menu"}},
            "children": [
              {"name": "Play", "components": {"Velmoran.UI.Label": {"localizedStringKey": "play"}}},
              {"name": "Typed", "components": {"Velmoran.UI.Label": {"localizedStringKey": "Typed by hand",
                                                                    "useNonLocalizedTextInput": true}}},
              {"name": "Late", "components": {"Velmoran.UI.Label": {"localizedStringKey": "late"}}},
              {"name": "Gone", "components": {"Velmoran.UI.Label": {"localizedStringKey": "gone"}}},
              {"name": "Open", "onClick": [{"command": "ShowWindow", "argument": "Menu"},
                                           {"command": "HideWindow", "argument": "Shop"}]},
              {"name": "Buy", "audioKey": "click", "soundKey": "boom"}]})");
        // The first reference resolves, the second has a known atlas without such a sprite, and
        // the third has an unknown atlas, which is reported at the spriteID field all the same.
        source.Write("assets/PowerUps.json", R"({"powerUps": [
            {"spriteRef": {"atlasID": "PowerUps", "spriteID": "Heal"}},
            {"spriteRef": {"atlasID": "PowerUps", "spriteID": "Nothing"}},
            {"spriteRef": {"atlasID": "Nowhere", "spriteID": "tier0"}}]})");
        // A label's text by key; one made of parts is no key, nor is a stored preference's name.
        code.Write("src/menu/quit.cpp", "label->SetText(\"quit\");\nlabel.SetText(\"late\", {\"1\"});\n"
                                        "label->SetText(\"Score: \" + score);\nstore->GetString(\"prefs_only\");\n");
    }
    std::vector<std::string> Check() {
        // The callback turns a path inside the content folder into the one shown in messages, here
        // by putting content/ in front.
        return CheckNames(source.Path(), code.Path() / "src",
                          [](std::string_view path) { return "content/" + std::string(path); });
    }

    engine::TemporaryFolder source;
    engine::TemporaryFolder code;
};

TEST_F(NamesCheckTest, EveryNamedTextSpriteSoundAndWindowMustExistInEverySupportedLanguage) {
    // The key late is reported three times: for the configuration, for the label and for the code
    // line that uses it. Indexes in the messages count from 0, the code's line number from 1.
    EXPECT_THAT(
        Check(),
        UnorderedElementsAre(
            "content/config/Core/config.json: the text key \"late\" has no spanish text",
            "content/config/Core/config.json: holdvane_achievements.tiers: the sprite atlas \"MainAtlas\" has no "
            "sprite \"tier9\"",
            "content/config/Core/config.json: holdvane_vehiclesInfo.items[1].id: the sprite atlas \"MainAtlas\" has no "
            "sprite \"Hotrod\"",
            "content/templates/UI/Menu.json: children[2].components.Velmoran.UI.Label.localizedStringKey: the text "
            "key \"late\" has no spanish text",
            "content/templates/UI/Menu.json: children[3].components.Velmoran.UI.Label.localizedStringKey: there is "
            "no text key \"gone\"",
            "content/templates/UI/Menu.json: children[4].onClick[1].argument: there is no window \"Shop\"",
            "content/templates/UI/Menu.json: children[5].soundKey: there is no sound \"boom\" in the audio "
            "configuration",
            "content/assets/PowerUps.json: powerUps[1].spriteRef.spriteID: the sprite atlas \"PowerUps\" has no "
            "sprite \"Nothing\"",
            "content/assets/PowerUps.json: powerUps[2].spriteRef.spriteID: there is no sprite atlas \"Nowhere\"",
            "src/menu/quit.cpp:2: the text key \"late\" has no spanish text"));
}

} // namespace
} // namespace bake
