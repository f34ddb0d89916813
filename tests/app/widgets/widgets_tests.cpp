#include "app/states/menu_state.h"
#include "app/widgets/build_version.h"
#include "app/widgets/color_palettes.h"
#include "app/widgets/scroll_list.h"
#include "app/widgets/voxel_loading_window.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/canvas/scroll_rect.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "match/gameplay_settings.h"
#include "support/engine_test.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using engine::Color;

class WidgetsTest : public engine::EngineTest {
protected:
    void SetUp() override {
        RegisterGameTypes();
        EngineTest::SetUp();
    }
    void TearDown() override {
        UIColorPaletteConfig::SetConfig(nullptr);
        EngineTest::TearDown();
    }
};

std::shared_ptr<ColorPaletteSet> Palette(std::initializer_list<std::pair<const char*, Color>> colors) {
    auto set = std::make_shared<ColorPaletteSet>();
    for (const auto& [key, color] : colors)
        set->colors.push_back({key, color});
    return set;
}

TEST_F(WidgetsTest, TierColorsAreTheMarkedColoursOfTheirPaletteInOrder) {
    const Color a{1, 0, 0, 1}, b{0, 1, 0, 1}, c{0, 0, 1, 1}, d{1, 1, 0, 1}, e{0, 1, 1, 1};
    auto node = std::make_shared<UIColorPaletteConfig>();
    node->palettes.push_back(
        {"TierColors", Palette({{"A_DARK", a}, {"B_LIGHT", b}, {"C_DARK", c}, {"D_DARK_LIGHT", d}, {"E_dark", e}})});
    UIColorPaletteConfig::SetConfig(node);
    // A colour may carry both marks; a mark in lower case does not count.
    EXPECT_EQ(UIColorPaletteConfig::DarkTierColors(), (std::vector<Color>{a, c, d}));
    EXPECT_EQ(UIColorPaletteConfig::LightTierColors(), (std::vector<Color>{b, d}));
    EXPECT_EQ(node->GetPalette(""), nullptr);
    EXPECT_EQ(node->GetPalette("tiercolors"), nullptr);

    // Two colours of one id, and none of it, both give white.
    const auto twice = Palette({{"X", a}, {"X", b}, {"Y", c}});
    EXPECT_EQ(twice->GetColor("X"), Color::white);
    EXPECT_EQ(twice->GetColor("Z"), Color::white);
    EXPECT_EQ(twice->GetColor("Y"), c);

    node->palettes.clear();
    EXPECT_TRUE(UIColorPaletteConfig::DarkTierColors().empty());
    EXPECT_TRUE(UIColorPaletteConfig::LightTierColors().empty());
    EXPECT_EQ(log.Take(engine::LogLevel::Error),
              (std::vector<std::string>(2, "Palette with ID: TierColors not found")));
}

TEST_F(WidgetsTest, TheShippedTierPaletteHasFiveDarkAndFiveLightColours) {
    const auto tiers = engine::Resources::Load<ColorPaletteSet>("UI/Palettes/TierColors");
    ASSERT_TRUE(tiers);
    auto node = std::make_shared<UIColorPaletteConfig>();
    node->palettes.push_back({"TierColors", tiers});
    UIColorPaletteConfig::SetConfig(node);
    EXPECT_EQ(UIColorPaletteConfig::DarkTierColors().size(), 5u);
    EXPECT_EQ(UIColorPaletteConfig::LightTierColors().size(), 5u);
}

TEST_F(WidgetsTest, TheBuildRecordReadsFromTheShippedFileAndPrintsOnOneLine) {
    const BuildInfoDefinition release(BuildInfoType::RELEASE, engine::DateTime(2024, 3, 5, 14, 7), 45, "2.3");
    EXPECT_EQ(release.ToString(), "RELEASE BUILD, version 2.3, build 45, 2024/03/05 14:07");
    const auto shipped = BuildInfoDataManager::LoadBuildInfo();
    ASSERT_TRUE(shipped);
    EXPECT_EQ(shipped->BuildType, BuildInfoType::DEVELOPMENT);
    EXPECT_GE(shipped->BuildDate.Year(), 2026);
    EXPECT_FALSE(BuildVersion::CanDisplayBuildInformation());
}

class ScrollListTest : public WidgetsTest {
protected:
    /// Rows of 100 in a view of 250.
    ScrollList& Make(int rows, float view, bool loop = false) {
        engine::SceneObject& root = engine::SceneObject::Create("List");
        root.AddComponent<engine::RectTransform>();
        engine::SceneObject& port = engine::SceneObject::Create("Viewport", root.GetTransform());
        auto& portRect = port.AddComponent<engine::RectTransform>();
        portRect.SetSizeDelta({300, view});
        // Hung from the top, so that a larger y shows later rows.
        engine::SceneObject& rows_ = engine::SceneObject::Create("Content", port.GetTransform());
        content = rows_.AddComponent<engine::RectTransform>();
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 100.f * static_cast<float>(rows)});
        for (int i = 0; i < rows; ++i)
            engine::SceneObject::Create("Row", rows_.GetTransform()).AddComponent<engine::RectTransform>();
        auto& scroll = root.AddComponent<engine::ScrollRect>([&](engine::ScrollRect& s) {
            s.content = content;
            s.viewport = portRect;
        });
        return root.AddComponent<ScrollList>([&](ScrollList& list) {
            list.content = content;
            list.viewPort = portRect;
            list.scrollRect = scroll;
            list.elementSizeY = 100;
            list.loop = loop;
        });
    }
    float SnapFrom(ScrollList& list, float y) {
        content->SetAnchoredPosition({0, y});
        return list.Snap().y;
    }
    engine::Ref<engine::RectTransform> content;
};

TEST_F(ScrollListTest, ItComesToRestOnWholeRowsWithinTheLastPage) {
    ScrollList& list = Make(10, 250);
    struct Case {
        float from, to;
    };
    // 1.5 rows round to the even 2; the last page starts at 750, so the last whole-row start is 700.
    for (const Case& c : {Case{149, 100}, Case{150, 200}, Case{250, 200}, Case{900, 700}, Case{-40, 0}})
        EXPECT_EQ(SnapFrom(list, c.from), c.to) << c.from;

    // Settling eases a quarter of the way a frame until within 2 units, then lands exactly.
    content->SetAnchoredPosition({0, 170});
    list.SetSnap();
    RunFrames(1);
    EXPECT_NEAR(content->AnchoredPosition().y, 170 + 30 * 0.25f, 1e-3f);
    RunFrames(30);
    EXPECT_EQ(content->AnchoredPosition().y, 200);
    EXPECT_FALSE(list.CanSnap());

    // Rows that all fit never snap.
    ScrollList& few = Make(3, 400);
    EXPECT_EQ(SnapFrom(few, 37), 37);
}

TEST_F(ScrollListTest, ALoopingListWrapsPastItsEnds) {
    ScrollList& list = Make(10, 250, true);
    // Above the first row the content jumps past the end and aims at the last page's start.
    EXPECT_EQ(SnapFrom(list, -60), 750);
    EXPECT_EQ(content->AnchoredPosition().y, 100 * 0.25f + 1000);
    // Beyond the last page it jumps back to the first row.
    EXPECT_EQ(SnapFrom(list, 800), 0);
    EXPECT_EQ(content->AnchoredPosition().y, 50);
}

class LoadingOverlayTest : public WidgetsTest {
protected:
    VoxelLoadingWindowOverlay& Make() {
        engine::SceneObject& root = engine::SceneObject::Create("LoadingOverlay");
        for (const char* name : {"DM", "Race", "Score", "LMS", "Blur"})
            engine::SceneObject::Create(name, root.GetTransform()).AddComponent<engine::RectTransform>();
        blur = root.GetTransform().Find("Blur")->Object().AddComponent<engine::Image>();
        const auto find = [&](const char* name) { return engine::Ref(root.GetTransform().Find(name)->Object()); };
        return root.AddComponent<VoxelLoadingWindowOverlay>([&](VoxelLoadingWindowOverlay& overlay) {
            overlay.dmHints = find("DM");
            overlay.raceHints = find("Race");
            overlay.scoreHints = find("Score");
            overlay.lmsHints = find("LMS");
            overlay.BlueImages = {blur};
        });
    }
    std::vector<bool> Shown(VoxelLoadingWindowOverlay& overlay) const {
        return {overlay.dmHints->ActiveSelf(), overlay.raceHints->ActiveSelf(), overlay.scoreHints->ActiveSelf(),
                overlay.lmsHints->ActiveSelf()};
    }
    engine::Ref<engine::Image> blur;
};

TEST_F(LoadingOverlayTest, TheHintsAreThoseOfTheLevelGroupAndTheBlurFades) {
    VoxelLoadingWindowOverlay& overlay = Make();
    GameplaySettings::LevelGroup.SetValue("Single_RaceScore");
    // The way back to the menu shows no hints.
    MenuState::wasInMenu = false;
    overlay.ShowHints();
    EXPECT_EQ(Shown(overlay), (std::vector<bool>{false, false, false, false}));
    MenuState::wasInMenu = true;
    overlay.ShowHints();
    EXPECT_EQ(Shown(overlay), (std::vector<bool>{false, true, true, false}));
    GameplaySettings::LevelGroup.SetValue("Multi_DeathMatch");
    overlay.ShowHints();
    EXPECT_EQ(Shown(overlay), (std::vector<bool>{true, false, false, false}));

    // The fade in waits 0.2 s, then takes half a second.
    EXPECT_EQ(blur->GetColor().a, 0);
    RunSeconds(0.15f);
    EXPECT_EQ(blur->GetColor().a, 0);
    RunSeconds(0.3f);
    const float midway = blur->GetColor().a;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 1);
    // Hiding meanwhile fades out from full alpha.
    overlay.StopAllRoutines();
    RunFrames(1);
    const engine::Routine out = overlay.StartRoutine(overlay.BlurAnimation(false));
    EXPECT_NEAR(blur->GetColor().a, 1 - 2.f / 60, 1e-4f);
    RunSeconds(1);
    EXPECT_EQ(blur->GetColor().a, 0);
}

} // namespace
} // namespace holdvane
