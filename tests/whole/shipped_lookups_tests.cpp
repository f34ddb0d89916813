#include "app/widgets/color_palettes.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "framework/config/config.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/serialization/json.h"
#include "game_types.h"
#include "garage/cars/car_sequence.h"
#include "hud/texts/gameplay_text.h"
#include "multiplayer/player_entity.h"
#include "presentation/performance/benchmark.h"
#include "support/engine_test.h"

#include <algorithm>
#include <string>

namespace holdvane {
namespace {

/// Names that the code looks up by a fixed name in the shipped configuration.
class ShippedLookupsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        RegisterGameTypes();
        Velmoran::Core::Config = Velmoran::Config::ConfigTools::LoadConfig(true);
    }

    void TearDown() override {
        UIColorPaletteConfig::SetConfig(nullptr);
        Velmoran::Core::Config = nullptr;
        EngineTest::TearDown();
    }
};

TEST_F(ShippedLookupsTest, TheTierPaletteResolvesToItsAssetWithFiveDarkAndFiveLightShades) {
    ASSERT_TRUE(Velmoran::Core::Config);
    const auto node = UIColorPaletteConfig::Config();
    ASSERT_TRUE(node);
    // Every listed palette is a real asset, not just a name.
    for (const widgets::ColorPalette& entry : node->palettes)
        EXPECT_TRUE(entry.palette) << entry.key;
    EXPECT_GE(UIColorPaletteConfig::DarkTierColors().size(), 5u);
    EXPECT_GE(UIColorPaletteConfig::LightTierColors().size(), 5u);
    EXPECT_FALSE(log.Contains("not found"));
}

TEST_F(ShippedLookupsTest, EveryValueTheBenchmarkReportsHasItsThresholds) {
    ASSERT_TRUE(Velmoran::Core::Config);
    const auto config = Velmoran::Core::Config->GetConfigNode<BenchmarkingConfig>(BenchmarkingConfig::ConfigKey);
    ASSERT_TRUE(config);
    // The device class is read from "RAM" and "FPS"; the run's length is reported as "TIME".
    for (const std::string id : {"RAM", "FPS", "TIME"}) {
        const auto& list = config->BenchmarkParameters;
        EXPECT_TRUE(std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.ParameterID == id; })) << id;
        EXPECT_FALSE(ResultSaver::CompareWithConfig(id, 1).empty()) << id;
    }
}

/// A configuration field that holds an asset names it by its path; a path that names nothing gives null and an error.
TEST_F(ShippedLookupsTest, AConfigurationFieldReadsItsAssetByPath) {
    WriteContent("UI/Palettes/Two.asset",
                 R"({"$type": "ColorPaletteSet", "colors": [{"key": "A", "color": "#ff0000"}]})");
    const auto tree = Velmoran::Json::GetPropertyTreeFromJson(
        R"({"palettes": [{"key": "Two", "palette": "UI/Palettes/Two"}, {"key": "Gone", "palette": "UI/Palettes/Gone"}]})");
    ASSERT_TRUE(tree);
    const auto node = Velmoran::Json::DeserializeFromPropertyTree<UIColorPaletteConfig>(tree);
    ASSERT_TRUE(node);
    ASSERT_EQ(node->palettes.size(), 2u);
    ASSERT_TRUE(node->palettes[0].palette);
    EXPECT_EQ(node->palettes[0].palette->GetColor("A"), engine::Color(1, 0, 0, 1));
    EXPECT_FALSE(node->palettes[1].palette);
    EXPECT_EQ(log.Take(engine::LogLevel::Error).size(), 1u);
}

/// The texts that show a multiplier beside their score have the second label for it.
TEST_F(ShippedLookupsTest, TheScoreTextsWithAMultiplierHaveTheirSecondLabel) {
    for (const char* name : {"Drift", "Stunt"}) {
        const auto shape = engine::Resources::LoadTemplate(std::string("Match/HUD/Texts/") + name);
        ASSERT_TRUE(shape) << name;
        const auto text = engine::Instantiate(*shape).GetComponent<GameplayText>();
        ASSERT_TRUE(text) << name;
        EXPECT_TRUE(text->Label()) << name;
        EXPECT_TRUE(text->AdditionalLabel()) << name;
    }
}

/// The minimap and the target pointer ask for the local car every frame until it is there: a participant whose cars
/// are not spawned yet has none, without a fault.
TEST_F(ShippedLookupsTest, AParticipantWithoutSpawnedCarsHasNoCurrentCarAndLogsNothing) {
    auto sequence = std::make_shared<CarSequence>();
    sequence->Cars = {"StarterCoupe"};
    PlayerEntity entity(0, 0, 0, sequence, PlayerEntity::CarRef());
    EXPECT_FALSE(entity.GetCurrentCar());
    EXPECT_TRUE(log.Take(engine::LogLevel::Error).empty());
}

} // namespace
} // namespace holdvane
