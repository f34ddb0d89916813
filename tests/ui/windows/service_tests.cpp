/*
 * Checks the ways a window enters and leaves the registry: loaded from a template, copied from a
 * pool origin, brought by a scene, or shown as a predefined dialog. Look-ups by key go through ui,
 * while hierarchy tells of the modal lock and the drawing order. Frames or Settle() come before
 * the checks on results that take time, such as a finished transition or a destroyed copy.
 */
#include "engine/canvas/canvas_driver.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/text.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/exceptions.h"
#include "framework/localization/localized_text.h"
#include "ui/pools/predefined_windows.h"
#include "ui/pools/windows_pools.h"
#include "ui/ui_fixture.h"

#include <gmock/gmock.h>

namespace Velmoran::UI {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using ServiceTest = UiTest;

TEST_F(ServiceTest, LoadsTemplatesByPathAndRefusesTakenKeys) {
    Start();
    WriteWindow("Shop", "StandardWindow");
    Window* first = ui->LoadAndRegisterWindow("Test/Shop");
    ASSERT_TRUE(first);
    EXPECT_EQ(ui->GetWindow("Shop"), first);
    // A loaded window is initialized at once but stays hidden, with its object switched off; the
    // empty source scene marks it as coming from a template, not a scene.
    EXPECT_TRUE(first->IsInitialized() && first->IsHidden());
    EXPECT_FALSE(first->Object().ActiveSelf());
    EXPECT_TRUE(first->SourceScene().empty());

    // The template brings its own key, Shop, which the first copy holds. The same template loads
    // once a second key is passed with the call.
    EXPECT_THROW(ui->LoadAndRegisterWindow("Test/Shop"), ArgumentError);
    log.Take(engine::LogLevel::Error);
    Window* second = ui->LoadAndRegisterWindow("Test/Shop", "Shop2");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->Key(), "Shop2");
    EXPECT_THAT(ui->GetWindows(), ElementsAre(first, second));

    EXPECT_EQ(ui->LoadAndRegisterWindow("Test/Missing"), nullptr);
    EXPECT_TRUE(log.Contains("[ui] Prefab loaded from path \"Test/Missing\" is null."));
    log.Take(engine::LogLevel::Warning);
    EXPECT_EQ(ui->ShowWindow("Nobody"), nullptr);

    ui->UnloadAndUnregisterWindow("Shop2");
    EXPECT_EQ(ui->GetWindow("Shop2"), nullptr);
}

TEST_F(ServiceTest, PoolOriginsShowNumberedCopiesThatReturnWhenHidden) {
    Start();
    auto& origin = Make<ModalWindow>("Notice", "ModalWindow", R"("useWindowPool": true)");
    WindowPool* pool = ui->Pools()->GetWindowPool(origin);
    ASSERT_TRUE(pool);

    // Calls go to the origin, but each one shows a separate copy, so the second is not dropped as
    // a repeat of a running show. The copies take the origin's key plus a number: Notice1,
    // Notice2.
    origin.Show();
    origin.Show();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(pool->InstancesInUse().size(), 2u);
    Window* first = pool->InstancesInUse()[0].Get();
    Window* second = pool->InstancesInUse()[1].Get();
    EXPECT_EQ(first->Key(), "Notice1");
    EXPECT_EQ(second->Key(), "Notice2");
    EXPECT_TRUE(first->IsVisible() && second->IsVisible());
    EXPECT_EQ(ui->GetCurrentFocusedWindow(), second);

    // Hiding the origin hides the latest copy, which leaves the registry and waits to be shown again.
    origin.Hide();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(second->IsHidden());
    EXPECT_EQ(ui->GetWindow("Notice2"), nullptr);
    EXPECT_TRUE(first->IsEnabled()) << "the copy below holds the focus again";
    EXPECT_TRUE(hierarchy->IsLockedByModal());
    origin.Show();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(pool->InstancesInUse().back().Get(), second) << "the waiting copy is used again, key and all";
    EXPECT_EQ(second->Key(), "Notice2");

    // Taking the origin down hands both copies back and ends the modal lock they held.
    const engine::Ref<Window> kept(first);
    // The raw pointers first and second must not be used after this; only kept can tell that the
    // copy was destroyed, which it does by turning empty.
    ui->UnloadAndUnregisterWindow(&origin);
    RunFrames();
    EXPECT_FALSE(kept);
    EXPECT_FALSE(hierarchy->IsLockedByModal());
    EXPECT_TRUE(ui->GetWindows().empty());
}

TEST_F(ServiceTest, HidingAPoolOriginWithoutCopiesIsAnError) {
    Start();
    auto& origin = Make<Window>("Toast", "Window", R"("useWindowPool": true)");
    // No copy is open, so there is no latest one to hide, and the call throws instead of doing
    // nothing.
    EXPECT_THROW(origin.Hide(), ArgumentError);
}

TEST_F(ServiceTest, WindowsInASceneAreRegisteredWithItAndLeaveWithIt) {
    WriteContent("Scenes/shop.scene", R"({"children": [
        {"name": "Windows", "components": {"Velmoran.UI.WindowGroup": {}}, "children": [
            {"name": "Panel", "components": {"RectTransform": {}, "CanvasGroup": {},
                                             "Velmoran.UI.StandardWindow": {"key": "ScenePanel"}}}]},
        {"name": "Scaffold", "components": {"Velmoran.UI.PurgeableUIHierarchy": {}}}]})");
    Start();
    const engine::Ref<engine::Scene> scene = engine::Scenes::Load("shop");
    ASSERT_TRUE(scene);
    ui->LookForNewWindows();
    Window* panel = ui->GetWindow("ScenePanel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->SourceScene(), "shop");
    EXPECT_TRUE(panel->IsInitialized() && panel->IsHidden());
    RunFrames();
    // The search takes in inactive objects, so Scaffold must have been destroyed and not merely
    // switched off.
    EXPECT_FALSE(engine::Scenes::FindObject("Scaffold", engine::Inactive::Include));

    // A window that came with a scene lives as long as the scene. Unloading it by hand is refused
    // with an error and leaves it registered; unloading the scene is what removes it.
    ui->UnloadAndUnregisterWindow(panel);
    EXPECT_THAT(log.Take(engine::LogLevel::Error), ElementsAre(HasSubstr("bound to a scene")));
    EXPECT_EQ(ui->GetWindow("ScenePanel"), panel);

    engine::Scenes::Unload(scene);
    RunFrames();
    EXPECT_EQ(ui->GetWindow("ScenePanel"), nullptr);
}

class PredefinedWindowsTest : public UiTest {
protected:
    std::string Config() const override {
        return R"({"servicesFacade": {"initializeCoreAutomatically": false},
                   "UI": {"mainCanvas": {"renderMode": 0}}})";
    }
};

TEST_F(PredefinedWindowsTest, MessageDialogsAnswerWithThePressedButton) {
    Start();
    IMessageDialogWindow* dialog = ui->PredefinedWindows().MessageDialogWindow();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(ui->PredefinedWindows().MessageDialog(), dialog);
    ASSERT_TRUE(ui->PredefinedWindows().LoadingWindow());
    ASSERT_TRUE(ui->PredefinedWindows().ActivityWindow());

    std::vector<int> answers;
    dialog->Show("Leave the race?", "Your progress will be lost.", {"Leave", "Stay"},
                 [&](int index) { answers.push_back(index); });
    PredefinedWindows::MessageDialogContent content;
    content.titleContent = Localization::LocalizedText("Offline", false);
    content.textContent = Localization::LocalizedText("No connection.", false);
    content.buttonsContent.emplace_back("OK", false);
    content.buttonToPressWhenHiding = 0;
    // Both dialogs write into answers, and adding 10 keeps them apart: button 0 of this one is
    // recorded as 10, button 1 of the first as 1. The returned key names the copy that was shown.
    const std::string key = dialog->Show(content, [&](int index) { answers.push_back(10 + index); });
    ASSERT_TRUE(Settle());
    EXPECT_EQ(key, "MessageDialog2");
    auto* first = ui->GetWindow<MessageDialog>("MessageDialog1");
    auto* second = ui->GetWindow<MessageDialog>(key);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->title->GetText(), "Leave the race?");
    EXPECT_FALSE(second->buttons[1]->Object().ActiveSelf()) << "one text, one button";
    EXPECT_TRUE(second->IsFocused() && second->IsEnabled());
    EXPECT_FALSE(first->IsEnabled());

    // The back key hides the dialog in front, which answers with its chosen button.
    Core::RequestBack();
    ASSERT_TRUE(Settle());
    // buttonToPressWhenHiding is 0, so the back step counts as a press of the OK button and
    // records 10 + 0. The first dialog has not answered yet.
    EXPECT_THAT(answers, ElementsAre(10));
    EXPECT_TRUE(first->IsEnabled());
    // The path begins with the copy's key. Cancel carries the second text, Stay, so index 1
    // follows the 10.
    ASSERT_TRUE(engine::CanvasDriver::Click("MessageDialog1/Window/Answers/Cancel"));
    ASSERT_TRUE(Settle());
    EXPECT_THAT(answers, ElementsAre(10, 1));
    EXPECT_FALSE(hierarchy->IsLockedByModal());
}

TEST_F(PredefinedWindowsTest, ActivityWindowShowsPastTheQueueAboveAllAndKeepsTheBackKey) {
    Start();
    Window* activity = ui->PredefinedWindows().ActivityWindow();
    ASSERT_TRUE(activity);
    auto& modal = Make<ModalWindow>("Modal", "ModalWindow");
    auto& slow = Make<FocusableWindow>("Slow", "FocusableWindow");
    slow.Show();
    modal.Show();
    activity->Show();
    // Checked before any frame runs, while Slow's show holds the queue and Modal waits behind it.
    EXPECT_TRUE(activity->IsShowing()) << "no wait behind the queued windows ";
    ASSERT_TRUE(Settle());
    EXPECT_EQ(hierarchy->VisibleWindows().back().Get(), activity);
    Core::RequestBack();
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(activity->IsVisible()) << "it refuses the back key";
}

} // namespace
} // namespace Velmoran::UI
