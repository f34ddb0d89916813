#pragma once

#include "async/async_types.h"
#include "async/client/player_profile.h"
#include "async/modes/qorvx_config.h"
#include "async/screens/common/sound_manager.h"
#include "engine/scene/scene_object.h"
#include "ui/controls/label.h"
#include "ui/ui_fixture.h"

#include <fmt/format.h>

#include <string>

namespace QORVX {

/// The framework with the UI service, English texts for the competitive screens and four configured leagues. Windows
/// come from short templates that each test writes.
class BoardsTest : public Velmoran::UI::UiTest {
protected:
    std::string Config() const override {
        return fmt::format(R"({{"servicesFacade": {{"initializeCoreAutomatically": false}},
            "UI": {{"mainCanvas": {{"renderMode": 0}}, "predefinedWindowsConfiguration": {{"preloadedWindowsPrefabsPaths": []}}}},
            "localization": {{"defaultLanguage": "english",
                "languages": [{{"name": "english", "isSupported": true, "cultureInfoName": "en-US"}}],
                "languageTranslationsCollection": {{"english": {{
                    "empty": "{{0}}", "SessionEndsText": "Season ends in", "LevelsText": "Levels",
                    "loadingText": "Loading", "daysText": "days", "league_0": "Rookie", "league_1": "Bronze", "league_2": "Silver",
                    "league_3": "Gold"}}}}}},
            "QORVX": {{"dataContainerKey": "Local", "bettingCurrency": "COINS", "bettingSecondaryCurrency": "COINS2",
                "leagues": [{}]}}{}}})",
                           Leagues(), MoreSections());
    }
    virtual std::string MoreSections() const { return ""; }
    static std::string Leagues() {
        return R"({"leagueName": "league_0", "minLevel": 0, "maxLevel": 9},
                  {"leagueName": "league_1", "minLevel": 10, "maxLevel": 19},
                  {"leagueName": "league_2", "minLevel": 20, "maxLevel": 29},
                  {"leagueName": "league_3", "minLevel": 30, "maxLevel": 99})";
    }

    void SetUp() override {
        RegisterAsyncTypes();
        UiTest::SetUp();
        Start();
    }
    void TearDown() override {
        SoundManager::Reset();
        PlayerProfile::Reset();
        Betting::Reset();
        UiTest::TearDown();
    }

    /// Writes "Test/<name>.template" and loads it as a registered window.
    template <class T>
    T& Load(std::string_view name, std::string_view json) {
        WriteContent(fmt::format("Test/{}.template", name), json);
        auto* window = dynamic_cast<T*>(ui->LoadAndRegisterWindow(fmt::format("Test/{}", name)));
        EXPECT_TRUE(window) << name;
        return *window;
    }

    /// What a label shows once its text is laid out.
    std::string Shown(const engine::Ref<Velmoran::UI::Label>& label) {
        RunFrames(1);
        return label ? label->Shown() : "<none>";
    }
};

/// A label child "name" with a component of the given path, in a template.
inline std::string LabelChild(std::string_view name) {
    return fmt::format(
        R"({{"name": "{}", "components": {{"RectTransform": {{}}, "Velmoran.UI.Label": {{"font": "Fonts/Body"}}}}}})",
        name);
}
inline std::string ImageChild(std::string_view name, std::string_view extra = "") {
    return fmt::format(R"({{"name": "{}"{}, "components": {{"RectTransform": {{}}, "Image": {{}}}}}})", name, extra);
}

} // namespace QORVX
