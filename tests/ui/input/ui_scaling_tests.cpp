/*
 * Checks how interface elements get their scale from a configured size set, the screen's aspect
 * and a stored choice. One JSON config feeds two fixtures. UIScalingTest sets Core up without
 * initializing it and lets the test pick the screen through Start. StoredScalingTest initializes
 * Core with a data container, so that a choice can be followed across a restart. InitSizes has to
 * run before a test reads the current size.
 */
#include "data/service/data_operation_result.h"
#include "data/service/data_service_interface.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/time.h"
#include "engine/io/crypto.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/offline_config.h"
#include "game_types.h"
#include "hud/start_lights.h"
#include "match/gameplay_settings.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "support/engine_test.h"
#include "ui/input/ui_scaling.h"

#include <gmock/gmock.h>

namespace Velmoran {
namespace {

// The tests depend on the order of these entries. 32:18 and 16:9 have the same ratio, and 16:9
// comes later. Large appears twice: its first entry has a set for 18:9 only, and the 16:9 set with
// scale 2 sits in the second. No set lists the id Missing.
constexpr std::string_view scaleConfig = R"({
    "servicesFacade": {"initializeCoreAutomatically": false},
    "holdvane_uiScaleConfig": {
        "aspects": [{"x": 18, "y": 9}, {"x": 4, "y": 3}, {"x": 32, "y": 18}, {"x": 16, "y": 9}],
        "sets": [
            {"size": "Small", "sets": [
                {"aspect": "16:9", "scalableElements": [{"id": "Throttle", "scale": 0.8}, {"id": "Pause", "scale": 0.5}]},
                {"aspect": "18:9", "scalableElements": [{"id": "Throttle", "scale": 0.9}]}]},
            {"size": "Medium", "sets": [
                {"aspect": "16:9", "scalableElements": [{"id": "Throttle", "scale": 1.2}]}]},
            {"size": "Large", "sets": [{"aspect": "18:9", "scalableElements": []}]},
            {"size": "Large", "sets": [{"aspect": "16:9", "scalableElements": [{"id": "Throttle", "scale": 2}]}]}]}})";

// SetUp is empty here, so a test must call Start before anything else; the engine comes up there,
// once the screen size is known.
class UIScalingTest : public engine::EngineTest {
protected:
    // The screen size has to be in the options before EngineTest::SetUp starts the engine, and the
    // config files have to be on disk before Core::Setup.
    void Start(int width, int height) {
        options.width = width;
        options.height = height;
        holdvane::RegisterGameTypes();
        const std::string config = WithoutOutsideTimeServers(scaleConfig);
        WriteContent("Core/config.json", config);
        // The hash is taken from the adjusted text, the same string that was written, so that the
        // two files agree.
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        Core::Setup();
    }
    void SetUp() override {}
    // The handler's sizes, the listeners, the gameplay type and the config cache are static and
    // would carry over into the next test.
    void TearDown() override {
        UIScaleHandler::Reset();
        holdvane::StartLights::OnFirstLight.Clear();
        holdvane::GameplaySettings::GameplayType.SetValue(holdvane::GameplayType::Singleplayer);
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }
    // Links an element and its slider both ways. The key becomes the uniqueKey that configured ids
    // such as Throttle are matched against, and the slider's maximum of 3 leaves room for the 1.2
    // and 2.5 used below.
    UIScalableObject& Scalable(std::string key) {
        engine::SceneObject& object = engine::SceneObject::Create(key);
        object.AddComponent<engine::RectTransform>();
        engine::SceneObject& sliderObject = engine::SceneObject::Create(key + " slider");
        sliderObject.AddComponent<engine::RectTransform>();
        SliderScalar& slider = sliderObject.AddComponent<SliderScalar>([](SliderScalar& made) { made.maxValue = 3; });
        UIScalableObject& scalable = object.AddComponent<UIScalableObject>([&](UIScalableObject& made) {
            made.uniqueKey = key;
            made.slider = slider;
        });
        slider.scalableObject = scalable;
        return scalable;
    }
};

// The largest configured ratio that does not exceed the screen's wins. 2400 x 1080 is 2.22, so
// 18:9 (2.0) fits. 1280 x 1024 is 1.25, below even 4:3 (1.33), which gives 0:0 and a logged error.
TEST_F(UIScalingTest, TheScreenPicksTheWidestAspectThatFits) {
    struct Case {
        int width, height;
        std::string aspect;
    };
    Start(1920, 1080);
    for (const Case& c : {Case{1920, 1080, "16:9"}, Case{2400, 1080, "18:9"}, Case{1024, 768, "4:3"},
                          Case{1280, 1024, "0:0"}, Case{1080, 1920, "0:0"}})
        EXPECT_EQ(UIScaleHandler::GetAspect(static_cast<float>(c.width) / static_cast<float>(c.height)), c.aspect)
            << c.width << " x " << c.height;
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Each("Aspect not found, returning (0:0)"));
    EXPECT_EQ(UIScaleHandler::GetAspect(), "16:9")
        << "this screen's own; 32:18 and 16:9 tie at 1.77 and the later one configured wins";
}

// Nothing is stored yet, so InitSizes falls back to Small. Choosing another size then updates
// scale, transform and slider together, and an element the new set does not list keeps its scale.
TEST_F(UIScalingTest, TheDefaultSizeIsWrittenUntilTheChoiceWasOffered) {
    Start(1920, 1080);
    UIScaleHandler::InitSizes();
    EXPECT_EQ(UIScaleHandler::ScreenAspect(), "16:9");
    EXPECT_EQ(UIScaleHandler::CurrentSize(), "Small");
    UIScalableObject& throttle = Scalable("Throttle");
    UIScalableObject& missing = Scalable("Missing");
    RunFrames(2);
    EXPECT_FLOAT_EQ(throttle.Scale(), 0.8f) << "from the Small set";
    EXPECT_FLOAT_EQ(missing.Scale(), 0.5f) << "not in the set: the slider's value at its first start";
    EXPECT_FLOAT_EQ(throttle.GetTransform().LocalScale().x, 0.8f);

    UIScaleHandler::SetUIElementsSizeOnGameplay("Medium");
    EXPECT_EQ(UIScaleHandler::CurrentSize(), "Medium");
    EXPECT_FLOAT_EQ(throttle.Scale(), 1.2f);
    EXPECT_FLOAT_EQ(throttle.GetTransform().LocalScale().x, 1.2f);
    EXPECT_FLOAT_EQ(throttle.slider->Value(), 1.2f);
    EXPECT_FLOAT_EQ(missing.Scale(), 0.5f);

    // A failed lookup leaves the size and the scales as they were, and logs its two errors in this
    // order.
    UIScaleHandler::SetUIElementsSizeOnGameplay("Large");
    EXPECT_EQ(UIScaleHandler::CurrentSize(), "Medium");
    EXPECT_THAT(log.Take(engine::LogLevel::Error),
                ::testing::ElementsAre("Sets for specified aspect are not set in confgi? Aspect: 16:9",
                                       "Scalable set with Large size not found"))
        << "the first entry of a size decides, even when a later one has a set";
}

// Switching the element on loads the stored scale into its slider, so the 2.5 set while it was off
// gives way to 0.8.
TEST_F(UIScalingTest, AScalableElementRestsUntilTheEditorSwitchesItOnAndThenShowsItsStoredScale) {
    Start(1920, 1080);
    UIScaleHandler::InitSizes();
    UIScalableObject& throttle = Scalable("Throttle");
    RunFrames(2);
    EXPECT_FALSE(throttle.Enabled()) << "its per-frame step is off once it started";
    throttle.slider->SetValue(2.5f);
    throttle.SetEnabled(true);
    EXPECT_FLOAT_EQ(throttle.slider->Value(), 0.8f) << "the editor's slider shows the stored scale";
    log.Take(engine::LogLevel::Error);
}

// Three panels meet the first light in turn. The online match neither stops time nor uses up the
// offer, the first offline one does both, and the last finds the offer already made.
TEST_F(UIScalingTest, TheSizeChoiceStopsTheFirstOfflineMatchOnce) {
    Start(1920, 1080);
    UIScaleHandler::InitSizes();
    const auto makePanel = [] {
        engine::SceneObject& object = engine::SceneObject::Create("Size panel");
        object.AddComponent<engine::RectTransform>();
        engine::CanvasGroup& group = object.AddComponent<engine::CanvasGroup>();
        object.AddComponent<UIPredefinedSize>([&](UIPredefinedSize& made) { made.interactionGroup = group; });
        return engine::Ref<engine::SceneObject>(object);
    };
    holdvane::GameplaySettings::GameplayType.SetValue(holdvane::GameplayType::Multiplayer);
    makePanel();
    RunFrames(1);
    holdvane::StartLights::OnFirstLight.Raise();
    EXPECT_EQ(engine::Time::Scale(), 1) << "never in an online match";
    EXPECT_FALSE(UIScaleHandler::PredefinedChanged());

    holdvane::GameplaySettings::GameplayType.SetValue(holdvane::GameplayType::Singleplayer);
    const auto panel = makePanel();
    RunFrames(1);
    holdvane::StartLights::OnFirstLight.Raise();
    EXPECT_EQ(engine::Time::Scale(), 0);
    // The offer counts as made once the panel opens, before Hide is called.
    EXPECT_TRUE(UIScaleHandler::PredefinedChanged());
    auto group = panel->GetComponent<engine::CanvasGroup>();
    EXPECT_TRUE(group->interactable);
    panel->GetComponent<UIPredefinedSize>()->Hide();
    EXPECT_EQ(engine::Time::Scale(), 1);
    EXPECT_FALSE(group->blocksRaycasts);

    makePanel();
    RunFrames(1);
    holdvane::StartLights::OnFirstLight.Raise();
    EXPECT_EQ(engine::Time::Scale(), 1) << "offered once";
}

} // namespace
} // namespace Velmoran

namespace Velmoran {
namespace {

// One cell is 160 units, so six cells make 960. SetWidth checks the width the grid has before the
// call: at 1280 it still lets 12 cells through, giving 1920, and the next call finds that over
// 1440 and takes one cell off, leaving 1760.
TEST_F(UIScalingTest, ThePowerUpPanelGrowsByCellsUntilItIsTooWide) {
    Start(1920, 1080);
    engine::SceneObject& object = engine::SceneObject::Create("PowerUps");
    object.AddComponent<engine::RectTransform>();
    engine::SceneObject& gridObject = engine::SceneObject::Create("Grid", object.GetTransform());
    engine::RectTransform& grid = gridObject.AddComponent<engine::RectTransform>();
    grid.SetSizeDelta({160, 160});
    engine::SceneObject& widthObject = engine::SceneObject::Create("Width slider");
    widthObject.AddComponent<engine::RectTransform>();
    SliderScalar& width = widthObject.AddComponent<SliderScalar>([](SliderScalar& made) { made.maxValue = 20; });
    UIScalablePowerUpPanel& panel = object.AddComponent<UIScalablePowerUpPanel>([&](UIScalablePowerUpPanel& made) {
        made.uniqueKey = "PowerUps";
        made.gridTransform = grid;
        made.widthSlider = width;
    });
    RunFrames(2);
    EXPECT_FLOAT_EQ(width.Value(), 6) << "six cells at first";
    EXPECT_FLOAT_EQ(grid.SizeDelta().x, 6 * 160.f);

    width.SetValue(8);
    panel.SetWidth();
    EXPECT_FLOAT_EQ(grid.SizeDelta().x, 8 * 160.f) << "1280 scaled is under 1440";
    width.SetValue(12);
    panel.SetWidth();
    EXPECT_FLOAT_EQ(grid.SizeDelta().x, 12 * 160.f) << "the width was still 1280 when it grew";
    panel.SetWidth();
    EXPECT_FLOAT_EQ(grid.SizeDelta().x, 11 * 160.f) << "too wide: one cell comes off";
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ::testing::Each("Scalable Object or elementToScale was null"));
}

} // namespace
} // namespace Velmoran

namespace Velmoran {
namespace {

/// The framework with the data service over the engine's preferences, restartable on the same data folder.
class StoredScalingTest : public engine::EngineTest {
protected:
    // The options are set in the constructor because SetUp, which googletest calls afterwards,
    // already starts the engine.
    StoredScalingTest() {
        options.width = 1920;
        options.height = 1080;
    }
    void SetUp() override {
        holdvane::RegisterGameTypes();
        std::string config(scaleConfig);
        // The data section goes in right behind the opening brace, ahead of the existing keys, so
        // the inserted text ends with a comma. The hash below must be taken after this change.
        config.insert(config.find('{') + 1, R"("data": {"dataContainers": [{"key": "Local", "uniqueDataIdentifier": "0",
            "dataContainerDefinitionHistory": [{"providerTypeName": "Velmoran.Data.PreferencesDataProvider",
            "formatterTypeName": "Velmoran.Data.StringContainerToDictionaryProviderFormatter"}]}]}, )");
        config = WithoutOutsideTimeServers(config);
        WriteContent("Core/config.json", config);
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(config));
        EngineTest::SetUp();
        StartFramework();
    }
    void TearDown() override {
        StopFramework();
        EngineTest::TearDown();
    }
    // Core and the container are waited for separately. InitSizes comes last because it looks at
    // the stored choice.
    void StartFramework() {
        Core::Setup();
        std::optional<bool> started;
        Core::Initialize([&](bool success) { started = success; });
        ASSERT_TRUE(RunUntil([&] { return started.has_value(); }, 5));
        ASSERT_TRUE(Core::Data);
        ASSERT_TRUE(RunUntil([] { return Core::Data->IsContainerInitialized("Local"); }, 5));
        UIScaleHandler::InitSizes();
    }
    // Also serves a Core that was not initialized: the shutdown wait is skipped, and the static
    // state is reset all the same.
    void StopFramework() {
        UIScaleHandler::Reset();
        if (Core::IsInitialized()) {
            bool stopped = false;
            Core::Deinitialize([&] { stopped = true; });
            EXPECT_TRUE(RunUntil([&] { return stopped; }, 5));
        }
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
    }
    void Restart() {
        StopFramework();
        StartEngine();
        StartFramework();
    }
};

// Storing the choice takes two calls: one writes Medium and its scales, the other marks the offer
// as made. Without that mark, InitSizes would write Small again after the restart.
TEST_F(StoredScalingTest, TheSizeChoiceIsOfferedOncePerInstallation) {
    EXPECT_FALSE(UIScaleHandler::PredefinedChanged());
    UIScaleHandler::SetUIElementsSizeOnMenu("Medium");
    UIScaleHandler::SetSizesToChanged();
    // Saving reports through a callback, and the restart waits for it so that the choice is stored
    // by then.
    bool saved = false;
    Core::Data->SaveAll([&](const Data::DataOperationResult&) { saved = true; });
    ASSERT_TRUE(RunUntilReally([&] { return saved; }, 10));

    Restart();
    EXPECT_TRUE(UIScaleHandler::PredefinedChanged());
    EXPECT_EQ(UIScaleHandler::CurrentSize(), "Medium") << "the default size no longer overwrites the choice";
    EXPECT_FLOAT_EQ(Core::Data->GetProperty<float>("UIScalableObjectThrottle", 1.f)->Value(), 1.2f);
}

TEST_F(StoredScalingTest, ASizeKeyStoredAsAnotherTypeLeavesTheDefaultSize) {
    // A fresh start, where the stored size key already holds a number and the choice counts as offered.
    StopFramework();
    StartEngine();
    // The steps of StartFramework are repeated without its InitSizes, since the two properties
    // below must be in place before the sizes are read.
    Core::Setup();
    std::optional<bool> started;
    Core::Initialize([&](bool success) { started = success; });
    ASSERT_TRUE(RunUntil([&] { return started.has_value(); }, 5));
    ASSERT_TRUE(RunUntil([] { return Core::Data->IsContainerInitialized("Local"); }, 5));
    // Asking for the key as an int creates it with that type, which does not match the text of a
    // size name.
    ASSERT_TRUE(Core::Data->GetProperty<int>("UI_Controlls_Size", 3));
    // With the offer marked as made, InitSizes does not write the default size over the stored
    // number first.
    Core::Data->GetProperty<bool>("Predefined_UI_Shown3", false)->SetValue(true);

    UIScaleHandler::InitSizes();
    EXPECT_EQ(UIScaleHandler::CurrentSize(), UIScaleHandler::DefaultSize);
}

} // namespace
} // namespace Velmoran
