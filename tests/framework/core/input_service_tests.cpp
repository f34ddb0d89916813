/*
 * Starts Core with a configuration for input and localization and checks the event system it makes
 * and the commands that content can trigger. SetUp is empty because the configuration varies by
 * test and has to exist before the engine comes up; Start therefore writes it, runs the base SetUp
 * and then starts Core. A test calls Start before it uses Core, and TearDown resets Core and the
 * config cache for the next one.
 */
#include "engine/canvas/event_system.h"
#include "engine/io/crypto.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/events/event_commands.h"
#include "framework/framework_types.h"
#include "framework/localization/localization_config_node.h"
#include "framework/offline_config.h"
#include "support/engine_test.h"

namespace Velmoran {
namespace {

class InputServiceTest : public engine::EngineTest {
protected:
    void SetUp() override {}
    void TearDown() override {
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    // The extra text lands after the localization object, inside the outer braces, so it must
    // bring its own leading comma, as the inputConfig case does. Doubled braces are literal ones
    // to fmt. English is forced as the first language, so the later switch to german is a real
    // change.
    void Start(std::string_view extra) {
        RegisterFrameworkTypes();
        const std::string config = fmt::format(R"({{"servicesFacade": {{"initializeCoreAutomatically": false}},
            "localization": {{"forceDefaultLanguage": true, "defaultLanguage": "english",
                "languages": [{{"name": "english", "isSupported": true}}, {{"name": "german", "isSupported": true}}]}}
            {}}})",
                                               extra);
        WriteContent("Core/config.json", WithoutOutsideTimeServers(config));
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Core::Setup();
        std::optional<bool> started;
        Core::Initialize([&](bool success) { started = success; });
        ASSERT_TRUE(RunUntil([&] { return started.has_value(); }, 2));
        ASSERT_TRUE(Core::Input);
    }
};

TEST_F(InputServiceTest, MakesTheEventSystemUnlessTheConfigurationSaysNo) {
    Start("");
    const engine::Ref<engine::EventSystem> system = Core::Input->EventSystem();
    ASSERT_TRUE(system);
    EXPECT_EQ(system->Object().Name(), "Event System");
    Core::Deinitialize();
    // The Ref turns false once the event system is destroyed, which may take some frames after
    // Deinitialize returns.
    EXPECT_TRUE(RunUntil([&] { return !system; }, 2));
}

TEST_F(InputServiceTest, WithoutAnEventSystemThereIsNone) {
    Start(R"(, "inputConfig": {"createEventSystem": false})");
    EXPECT_FALSE(Core::Input->EventSystem());
}

TEST_F(InputServiceTest, ContentCommandsSwitchTheLanguageAndLog) {
    Start("");
    auto& param = engine::SceneObject::Create("Button").AddComponent<Events::LanguageParam>();
    // The configuration spells the name "german", so the lookup has to ignore case.
    param.language = "German";
    Events::Event event;
    event.actions.resize(3);
    event.actions[0].classType = "Velmoran.Events.LocalizationCommands";
    event.actions[0].classMethod = "SetActiveLanguage";
    event.actions[0].parameterType = Events::ParameterType::Component;
    event.actions[0].parameters.parametersComponent = &param;
    // Copied once the first action is complete, so the second asks for the same language with the
    // same component. It then differs in its class alone, the obsolete name that must add a
    // warning.
    event.actions[1] = event.actions[0];
    event.actions[1].classType = "Velmoran.Events.LocaleCommands";
    event.actions[2].classType = "Velmoran.Events.LogEvents";
    event.actions[2].classMethod = "Error";
    event.actions[2].parameterType = Events::ParameterType::String;
    event.actions[2].parameters.stringParameter = "pressed";
    event.Initialize();
    event.Execute();
    ASSERT_TRUE(Core::Localization->ActiveLanguage());
    EXPECT_EQ(Core::Localization->ActiveLanguage()->Name(), "german");
    EXPECT_THAT(log.Take(engine::LogLevel::Warning),
                ::testing::Contains("LocaleCommands is obsolete and will be removed in the future. Use "
                                    "LocalizationCommands instead."));
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Contains("pressed"));
}

} // namespace
} // namespace Velmoran
