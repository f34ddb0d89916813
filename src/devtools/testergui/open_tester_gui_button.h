#pragma once

#include "engine/scene/component.h"

namespace Velmoran::TesterGUI {

/// Turns the canvas button on its object into one that opens the tester overlay, for test scenes.
class OpenTesterGUIButton : public engine::Component {
public:
    static constexpr std::string_view Caption = "Open Tester GUI";

    /// Opens the overlay as soon as the button starts.
    bool openOnStart = false;

    void OnButtonClick();
    static void Describe(engine::TypeBuilder<OpenTesterGUIButton>& type);

protected:
    void OnStart() override;
};

} // namespace Velmoran::TesterGUI
