#pragma once

#include "engine/canvas/rect.h"
#include "engine/scene/component.h"

#include <functional>
#include <string>
#include <vector>

namespace Velmoran::States {
class State;
}

namespace Velmoran::TesterGUI {

/// The game's own hidden prompt: in the menu with the store on top, five taps on fixed regions of the screen, in
/// order, open a prompt whose "Clear" wipes the player's preferences and data folders and quits.
class DevGUITools : public engine::Component {
public:
    static constexpr std::string_view ObjectName = "DevGUITools";

    /// The one in the scenes, or a new persistent one: the services' start makes it.
    static DevGUITools* Instance();

    std::vector<std::string> promptButtons{"Clear"};
    std::string allowedMenuName = "CoinsStore";
    float buttonWidth = 0, buttonHeight = 0; ///< px
    bool isCorrectScene = false;
    bool disableDevConfig = false;
    bool isConsoleOpen = false;
    int lastTouchID = 0;
    std::string menuStateName = "menu";
    std::vector<engine::Rect> screenRects;

    void Init();
    void OnStateChanged(States::State* previous, States::State* current);
    void ProcessTouch(engine::Vector2 position);
    void OpenDevPrompt();
    void ButtonView(int index, const std::vector<std::string>& labels, const std::function<void(int)>& action);
    void ButtonAction(int value);
    void PMButtonAction(int) {}

    static void Describe(engine::TypeBuilder<DevGUITools>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnFrame() override;

private:
    void DrawPrompt();
    static inline DevGUITools* instance = nullptr;
    bool drawing = false;
};

} // namespace Velmoran::TesterGUI
