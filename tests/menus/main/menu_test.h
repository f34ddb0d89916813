#pragma once

#include "app/launch.h"
#include "app/launched_game_test.h"
#include "data/service/data_service_interface.h"
#include "engine/resources/resources.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "framework/core/core.h"
#include "menus/carousel/scroll_rect_window.h"
#include "menus/main/menu_window.h"
#include "progression/loot/car_chunk_handler.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"
#include "worldmap/menu/sliding_window.h"

#include <string>

namespace holdvane {

using Velmoran::Core;

/// The whole game launched to its menu state, with the menu's windows shown as the menu state shows them.
class MenuTest : public LaunchedGameTest {
protected:
    void TearDown() override {
        // The chunk flags are bound to this test's store and data; the next test's services start with none.
        CarChunkHandler::Reset();
        LaunchedGameTest::TearDown();
    }
    void Launch() {
        ASSERT_NO_FATAL_FAILURE(LaunchGameAfterTodaysReward());
        ASSERT_TRUE(RunUntil([&] { return ActiveKey() == "menu"; }, 15)) << "still in " << ActiveKey();
        ui = Velmoran::UI::UIService::Current();
        ASSERT_TRUE(ui);
        // The menu state brings its main window in with its transitions; screens opened before it settles would be
        // covered by it.
        ASSERT_TRUE(RunUntil(
            [&] {
                Velmoran::UI::Window* main = ui->GetWindow("MainMenu");
                return main && main->IsVisible() && !ui->IsHistoryInTransition() && !ui->IsFocusInTransition();
            },
            5));
    }
    void ShowAndSettle(std::string_view key) {
        ASSERT_TRUE(ui->ShowWindow(key)) << key;
        ASSERT_TRUE(RunUntil([&] { return ui->GetWindow(key)->IsVisible(); }, 5)) << key;
    }
    void HideAndSettle(std::string_view key) {
        ui->HideWindow(key);
        ASSERT_TRUE(RunUntil([&] { return ui->GetWindow(key)->IsHidden(); }, 5)) << key;
    }
    /// The main menu once it has slid to its page `index`, which must be the page `id`; null otherwise.
    MenuWindow* ShowPage(int index, std::string_view id) {
        ShowAndSettle("MainMenu");
        SlidingWindows::SlidingWindowManager::Initialize();
        auto* menu = ui->GetWindow<MenuWindow>("MainMenu");
        EXPECT_TRUE(menu);
        if (!menu)
            return nullptr;
        menu->scrollWindow->SetCurrentElementAndMove(index);
        RunSeconds(1.5f);
        const auto* current = SlidingWindows::SlidingWindowManager::CurrentWindow();
        EXPECT_TRUE(current && current->id == id) << id;
        return current && current->id == id ? menu : nullptr;
    }
    engine::SceneObject& Find(Velmoran::UI::Window& window, std::string_view path) {
        const engine::Ref<engine::Transform> found = window.GetTransform().Find(path);
        EXPECT_TRUE(found) << path;
        return found->Object();
    }
    std::int32_t Visits() const {
        return Core::Data->GetProperty<std::int32_t>("mainMenuCount", 0, Core::Data->CloudOrDefaultContainer())
            ->Value();
    }

    Velmoran::UI::UIService* ui = nullptr;
};

} // namespace holdvane
