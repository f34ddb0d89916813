/*
 * Sets the popup's static countdown to chosen times, runs frames and reads back the text key, the
 * time and the colour that result. The countdown is static state, so the fixture clears it after
 * each test.
 */
#include "engine/core/time.h"
#include "engine/scene/scene_object.h"
#include "game_types.h"
#include "multiplayer/widgets/multiplayer_event_info_popup.h"
#include "support/engine_test.h"
#include "ui/controls/label.h"

namespace holdvane {
namespace {

class EventInfoPopupTest : public engine::EngineTest {
protected:
    EventInfoPopupTest() { RegisterGameTypes(); }
    void TearDown() override {
        EngineTest::TearDown();
        MultiplayerEventInfoPopup::eventRunning = false;
        MultiplayerEventInfoPopup::timeToNextEvent = 0;
    }
};

TEST_F(EventInfoPopupTest, CountsDownInWholeSecondsAndBlinksOnlyInItsLastTen) {
    engine::SceneObject& object = engine::SceneObject::Create("Popup");
    auto& header = engine::SceneObject::Create("Header", engine::Ref<engine::Transform>(&object.GetTransform()))
                       .AddComponent<Velmoran::UI::Label>();
    auto& popup = object.AddComponent<MultiplayerEventInfoPopup>([&](MultiplayerEventInfoPopup& made) {
        made.header = engine::Ref<Velmoran::UI::Label>(&header);
        made.defaultColor = engine::Color(1, 1, 1, 1);
        made.blinkingToNextEvent = engine::Gradient({{engine::Color(1, 0, 0, 1), 0}}, {{1, 0}});
    });
    // Half a second is zero whole seconds, so no text is written and the label's key stays empty.
    MultiplayerEventInfoPopup::timeToNextEvent = 0.5f;
    RunFrames(2);
    EXPECT_TRUE(header.LocalizedStringKey().empty()) << "below one second the shown 0 never changes";

    // The fraction is cut, so 9.5 reads 0:09. It is also under ten, and a gradient with a single
    // red key gives red wherever it is sampled.
    MultiplayerEventInfoPopup::timeToNextEvent = 9.5f;
    RunFrames(1);
    EXPECT_EQ(header.LocalizedStringKey(), "multiEventStarts");
    EXPECT_THAT(header.Parameters(), ::testing::ElementsAre("0:09"));
    EXPECT_EQ(popup.CurrentColor(), engine::Color(1, 0, 0, 1)) << "it blinks";

    // 125 is 2 * 60 + 5. The ten frames give the colour time to ease back; green is compared
    // because red is 1 in both colours.
    MultiplayerEventInfoPopup::timeToNextEvent = 125;
    RunFrames(10);
    EXPECT_THAT(header.Parameters(), ::testing::ElementsAre("2:05"));
    EXPECT_NEAR(popup.CurrentColor().g, 1, 0.2f) << "it eases back to its resting colour";
}

} // namespace
} // namespace holdvane
