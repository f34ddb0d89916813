/*
 * Starts the framework on a configuration written as test content, so that tests drive a running
 * UI service and can read back what its hierarchy announced. SetUp registers types and writes the
 * files; the test itself calls Start, which initializes Core, fills the ui and hierarchy pointers
 * and subscribes the journal. Make, Watch and Settle go through those pointers, so they are usable
 * only after Start has set them.
 */
#pragma once

#include "engine/io/crypto.h"
#include "framework/config/config_tools.h"
#include "framework/core/core.h"
#include "framework/offline_config.h"
#include "game_types.h"
#include "support/engine_test.h"
#include "ui/core/hierarchy.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

#include <fmt/format.h>

namespace Velmoran::UI {

/// The framework started with the UI service, on a configuration of the test's own, with helpers that make windows
/// from short templates and note the hierarchy's events.
class UiTest : public engine::EngineTest {
protected:
    void SetUp() override {
        holdvane::RegisterGameTypes();
        // Called from SetUp rather than a constructor, so the virtual call reaches the override of
        // a derived fixture.
        WriteConfig(Config());
        EngineTest::SetUp();
    }
    void TearDown() override {
        Core::Reset();
        Config::ConfigTools::ResetConfigCache();
        EngineTest::TearDown();
    }

    /// The "UI" node's settings, and any other section; the preload list is empty unless a test sets it.
    virtual std::string Config() const {
        // An override replaces this text whole, so it has to repeat the entries it still wants.
        // Automatic initialization is off because Start does it and waits for the result.
        return R"({"servicesFacade": {"initializeCoreAutomatically": false},
                   "UI": {"mainCanvas": {"renderMode": 0},
                          "predefinedWindowsConfiguration": {"preloadedWindowsPrefabsPaths": []}}})";
    }

    void WriteConfig(std::string_view text) {
        WriteContent("Core/config.json", WithoutOutsideTimeServers(text));
        WriteContent("Core/ConfigHash.txt", engine::Md5Hex(text));
    }

    void Start() {
        Core::Setup();
        // Empty until the callback comes, which tells a reported failure from an unfinished start.
        // The callback writes to this local, so Start waits for it before going on.
        std::optional<bool> started;
        Core::Initialize([&](bool success) { started = success; });
        ASSERT_TRUE(RunUntil([&] { return started.has_value(); }));
        ASSERT_EQ(started, true);
        ui = UIService::Current();
        ASSERT_TRUE(ui);
        hierarchy = ui->GetHierarchy();
        Watch();
    }

    /// A template "Test/<key>" of a window of that class, with extra fields for its component.
    void WriteWindow(std::string_view key, std::string_view type, std::string_view fields = "") {
        // Extra fields are bare JSON members without a leading comma: key Hud with "hudLayer":
        // "OverStandard" gives {"key": "Hud", "hudLayer": "OverStandard"}. Empty fields drop the
        // separator too, as a trailing comma would break the JSON.
        WriteContent(fmt::format("Test/{}.template", key),
                     fmt::format(R"({{"name": "{0}", "components": {{"RectTransform": {{}}, "CanvasGroup": {{}},
                                   "Velmoran.UI.{1}": {{"key": "{0}"{2}{3}}}}}}})",
                                 key, type, fields.empty() ? "" : ", ", fields));
    }
    // T has to fit the class named by type: the cast to a reference throws std::bad_cast when they
    // disagree.
    template <class T = Window>
    T& Make(std::string_view key, std::string_view type, std::string_view fields = "") {
        WriteWindow(key, type, fields);
        Window* window = ui->LoadAndRegisterWindow(fmt::format("Test/{}", key));
        EXPECT_TRUE(window);
        return dynamic_cast<T&>(*window);
    }

    void Watch() {
        hierarchy->WindowShown.Add(&watcher, [this](Window& window) { Note("shown " + window.Key()); });
        hierarchy->WindowHidden.Add(&watcher, [this](Window& window) { Note("hidden " + window.Key()); });
        hierarchy->WindowWillShow.Add(&watcher, [this](Window& window) { Note("will show " + window.Key()); });
        hierarchy->WindowWillHide.Add(&watcher, [this](Window& window) { Note("will hide " + window.Key()); });
        // Either end may be null and is then noted as a dash, so going from nothing to Menu reads
        // "history start ->Menu".
        hierarchy->HistoryTransitionWillStart.Add(&watcher, [this](StandardWindow* from, StandardWindow* to) {
            Note(fmt::format("history start {}>{}", from ? from->Key() : "-", to ? to->Key() : "-"));
        });
        hierarchy->HistoryTransitionEnded.Add(&watcher, [this](StandardWindow* from, StandardWindow* to) {
            Note(fmt::format("history end {}>{}", from ? from->Key() : "-", to ? to->Key() : "-"));
        });
    }
    void Note(std::string line) { journal.push_back(std::move(line)); }
    std::vector<std::string> TakeJournal() { return std::exchange(journal, {}); }

    /// Until no request waits or runs and no window is in a transition.
    bool Settle() {
        return RunUntil([&] {
            if (!hierarchy->CommandWorker.Tasks().empty() || hierarchy->CommandWorker.CurrentTask())
                return false;
            for (Window* window : hierarchy->GetWindows())
                if (window->IsInTransition())
                    return false;
            return true;
        });
    }

    UIService* ui = nullptr;
    Hierarchy* hierarchy = nullptr;
    std::vector<std::string> journal;
    engine::Tracked watcher;
};

} // namespace Velmoran::UI
