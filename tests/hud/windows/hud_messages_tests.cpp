/*
 * Builds message windows from templates that the tests write themselves, loads them through the UI
 * service and follows them through showing and hiding. A point message stays until it is hidden,
 * and hiding it brings up the next in the queue; the white flash needs no such call and hides
 * itself. Start has to come before a window is loaded, and Settle lets the transitions finish
 * before the state is read.
 */
#include "engine/scene/scene_object.h"
#include "hud/windows/popup_hud.h"
#include "ui/controls/label.h"
#include "ui/ui_fixture.h"

#include <gmock/gmock.h>

namespace holdvane {
namespace {

using ::testing::ElementsAre;

class HudMessagesTest : public Velmoran::UI::UiTest {
protected:
    /// A window of that class with header, information and points labels and the two images.
    template <class T>
    T& MakeMessage(std::string_view key, std::string_view type) {
        // Doubled braces are fmt's escape for single ones. {0} becomes both the object's name and
        // the window's key, and {1} the component's registered name. An "@Name" entry points a
        // field at the child of that name, with the component after the colon where a label is
        // wanted; the images are plain objects.
        WriteContent(fmt::format("Test/{}.template", key), fmt::format(R"({{"name": "{0}",
            "components": {{"RectTransform": {{}}, "CanvasGroup": {{}},
              "{1}": {{"key": "{0}", "header": "@Header:Velmoran.UI.Label", "info": "@Info:Velmoran.UI.Label",
                       "points": "@Points:Velmoran.UI.Label", "warnImage": "@Warn", "goodImage": "@Good"}}}},
            "children": [
              {{"name": "Header", "components": {{"RectTransform": {{}}, "Velmoran.UI.Label": {{}}}}}},
              {{"name": "Info", "components": {{"RectTransform": {{}}, "Velmoran.UI.Label": {{}}}}}},
              {{"name": "Points", "components": {{"RectTransform": {{}}, "Velmoran.UI.Label": {{}}}}}},
              {{"name": "Warn"}}, {{"name": "Good"}}]}})",
                                                                       key, type));
        Velmoran::UI::Window* window = ui->LoadAndRegisterWindow(fmt::format("Test/{}", key));
        EXPECT_TRUE(window);
        // T and the type string must name the same class, as a cast to a reference throws
        // std::bad_cast when they differ.
        return dynamic_cast<T&>(*window);
    }
};

TEST_F(HudMessagesTest, PointMessagesQueueUntilTheWindowIsHiddenAndShowTheirKeysPointsAndImages) {
    Start();
    auto& message = MakeMessage<ComfortPointMessage>("Comfort", "Holdvane.UI.ComfortPointMessage");
    message.ShowMessage("comfortHeader", "comfortInfo", -5);
    // Sent before the first has had time to show, so it has to wait its turn.
    message.ShowMessage("secondHeader", "", 10);
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(message.IsVisible());
    EXPECT_EQ(message.header->LocalizedStringKey(), "comfortHeader") << "looked up, not shown verbatim";
    EXPECT_EQ(message.info->LocalizedStringKey(), "comfortInfo");
    EXPECT_EQ(message.points->Shown(), "-5");
    // The sign of the points decides the look: -5 takes the penalty colour and the warning image,
    // while the 10 of the second message takes the good image.
    EXPECT_EQ(message.points->GetColor(), message._penaltyColor);
    EXPECT_TRUE(message.warnImage->ActiveSelf());
    EXPECT_FALSE(message.goodImage->ActiveSelf());
    RunSeconds(3);
    EXPECT_TRUE(message.IsVisible()) << "no timer hides it";
    // The message on show has already left the queue, so the one counted here is the second.
    EXPECT_EQ(message.Queue().size(), 1u);

    message.Hide();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(message.IsVisible()) << "the next message followed";
    EXPECT_EQ(message.header->LocalizedStringKey(), "secondHeader");
    // An empty information text switches its line off, and the 10 points go with it although they
    // are not zero. The image does not depend on that line.
    EXPECT_FALSE(message.info->Object().ActiveSelf());
    EXPECT_FALSE(message.points->Object().ActiveSelf()) << "points go with the information line";
    EXPECT_FALSE(message.warnImage->ActiveSelf());
    EXPECT_TRUE(message.goodImage->ActiveSelf());

    message.ShowMessage("third", "info", 1);
    message.ClearQueue();
    EXPECT_TRUE(message.Queue().empty());
    EXPECT_TRUE(message.IsVisible()) << "clearing leaves the message shown";
    // With "third" dropped from the queue, nothing follows this time and the window stays hidden.
    message.Hide();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(message.IsHidden());
}

TEST_F(HudMessagesTest, AWhiteFlashHidesAgainAsSoonAsItHasShown) {
    Start();
    WriteContent("Test/Flash.template", R"({"name": "Flash", "components": {"RectTransform": {}, "CanvasGroup": {},
                                            "Holdvane.UI.WhiteFlashHUD": {"key": "Flash"}}})");
    Velmoran::UI::Window* flash = ui->LoadAndRegisterWindow("Test/Flash");
    ASSERT_TRUE(flash);
    // Empties the journal of whatever was noted up to here, so that the comparison below holds
    // just what Show sets off.
    TakeJournal();
    flash->Show();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(flash->IsHidden());
    EXPECT_THAT(TakeJournal(), ElementsAre("will show Flash", "shown Flash", "will hide Flash", "hidden Flash"));
}

} // namespace
} // namespace holdvane
