#include "devtools/testergui/dev_gui_tools.h"

#include "devtools/testergui/tester_gui_config_node.h"
#include "devtools/testergui/tool_foldouts.h"
#include "engine/canvas/screen.h"
#include "engine/canvas/tool_overlay.h"
#include "engine/core/log.h"
#include "engine/engine.h"
#include "engine/input/input.h"
#include "engine/io/preferences.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "framework/states/state.h"
#include "framework/states/state_service.h"
#include "services/remoteconfig/plugin_manager_util.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

#include <imgui.h>

#include <algorithm>
#include <filesystem>

namespace Velmoran::TesterGUI {

DevGUITools* DevGUITools::Instance() {
    // A start of the services after a restart, or in a new engine, makes it again.
    if (!instance)
        instance = engine::Scenes::FindComponent<DevGUITools>(engine::Inactive::Include).Get();
    if (!instance) {
        engine::SceneObject& object = engine::SceneObject::Create(std::string(ObjectName));
        engine::Scenes::KeepAcrossLoads(object);
        object.AddComponent<DevGUITools>();
    }
    return instance;
}

void DevGUITools::OnCreate() {
    instance = this;
    const engine::Vector2 size = engine::Screen::Size();
    buttonWidth = size.x * 0.125f;
    buttonHeight = size.y * 0.125f;
    if (auto states = std::dynamic_pointer_cast<States::StateService>(Core::States)) {
        if (States::State* active = states->CurrentState())
            OnStateChanged(nullptr, active);
        states->ActiveStateChanged.Add(this, &DevGUITools::OnStateChanged);
    }
    Init();
}

void DevGUITools::OnDestroy() {
    if (auto states = std::dynamic_pointer_cast<States::StateService>(Core::States))
        states->ActiveStateChanged.RemoveAll(this);
    if (drawing)
        engine::ToolOverlay::Get().Drawing.RemoveAll(this);
    if (instance == this)
        instance = nullptr;
}

void DevGUITools::OnStateChanged(States::State*, States::State* current) {
    isCorrectScene = current && current->Key() == menuStateName;
}

void DevGUITools::Init() {
    disableDevConfig = holdvane::PluginManagerUtil::GetRemoteParamBool("DISABLE_CONFIG_GESTURE", false);
    const engine::Vector2 size = engine::Screen::Size();
    screenRects.clear();
    for (const NormalizedRect& region : TesterGUIConfigNode::Get()->devPromptTapRegions)
        screenRects.push_back({region.x * size.x, region.y * size.y, region.width * size.x, region.height * size.y});
}

void DevGUITools::OnFrame() {
    if (isConsoleOpen != drawing) {
        drawing = isConsoleOpen;
        if (drawing)
            engine::ToolOverlay::Get().Drawing.Add(this, [this] { DrawPrompt(); });
        else
            engine::ToolOverlay::Get().Drawing.RemoveAll(this);
    }
    if (disableDevConfig || !isCorrectScene)
        return;
    UI::UIService* ui = UI::UIService::Current();
    // The store may open as the top of the history or, as the coin store does, as a modal window over it.
    UI::StandardWindow* top = ui ? ui->GetTopHistoryWindow() : nullptr;
    UI::Window* focused = ui ? ui->GetCurrentFocusedWindow() : nullptr;
    if ((!top || top->Key() != allowedMenuName) && (!focused || focused->Key() != allowedMenuName))
        return;
    const auto touches = engine::Input::Touches();
    if (!touches.empty() && touches.front().phase == engine::TouchPhase::Ended)
        ProcessTouch(touches.front().position);
}

void DevGUITools::ProcessTouch(engine::Vector2 position) {
    const auto inside = [&](const engine::Rect& rect) {
        return position.x >= rect.x && position.x < rect.x + rect.width && position.y >= rect.y &&
               position.y < rect.y + rect.height;
    };
    if (lastTouchID < static_cast<int>(screenRects.size()) &&
        inside(screenRects[static_cast<std::size_t>(lastTouchID)])) {
        if (lastTouchID == static_cast<int>(screenRects.size()) - 1) {
            OpenDevPrompt();
            lastTouchID = 0;
        } else {
            ++lastTouchID;
        }
    } else if (lastTouchID != 0) {
        lastTouchID = 0;
    }
}

void DevGUITools::OpenDevPrompt() {
    engine::LogInfo("OPEN CONSOLE");
    isConsoleOpen = true;
}

void DevGUITools::DrawPrompt() {
    ImGui::SetNextWindowPos({ImGui::GetIO().DisplaySize.x * 0.5f, ImGui::GetIO().DisplaySize.y * 0.5f},
                            ImGuiCond_Always, {0.5f, 0.5f});
    if (ImGui::Begin("##DevPrompt", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize)) {
        // The label reads at the size of the button, on a phone as on a desktop.
        ImGui::SetWindowFontScale(std::max(1.f, buttonHeight / 45.f));
        for (int i = 0; i < static_cast<int>(promptButtons.size()); ++i)
            ButtonView(i, promptButtons, [this](int value) { ButtonAction(value); });
        // A tap beside the prompt closes it without wiping anything.
        if (ImGui::IsMouseClicked(ImGuiMouseButton_Left) &&
            !ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
            isConsoleOpen = false;
    }
    ImGui::End();
}

void DevGUITools::ButtonView(int index, const std::vector<std::string>& labels,
                             const std::function<void(int)>& action) {
    if (index < 0 || index >= static_cast<int>(labels.size()))
        return;
    if (ImGui::Button(labels[static_cast<std::size_t>(index)].c_str(), {buttonWidth, buttonHeight})) {
        action(index);
        isConsoleOpen = false;
    }
}

void DevGUITools::ButtonAction(int value) {
    if (value != 0)
        return;
    engine::LogInfo("DEV CMD CLEARING");
    engine::Preferences::Shared().DeleteAll();
    engine::Preferences::Shared().Flush();
    const std::filesystem::path data = engine::Engine::Options().dataFolder;
    std::error_code error;
    if (IsDeletableDataFolder(data))
        for (const auto& entry : std::filesystem::directory_iterator(data, error))
            if (entry.is_directory(error))
                std::filesystem::remove_all(entry.path(), error);
    engine::Engine::Quit();
}

void DevGUITools::Describe(engine::TypeBuilder<DevGUITools>& type) {
    type.Base<engine::Component>();
    type.Field("allowedMenuName", &DevGUITools::allowedMenuName);
    type.Field("menuStateName", &DevGUITools::menuStateName);
    type.Field("lastTouchID", &DevGUITools::lastTouchID);
    type.Field("isCorrectScene", &DevGUITools::isCorrectScene);
    type.Field("isConsoleOpen", &DevGUITools::isConsoleOpen);
    type.Field("disableDevConfig", &DevGUITools::disableDevConfig);
}

} // namespace Velmoran::TesterGUI
