/*
 * Opens the tester overlay when the button on the same object is clicked, and at start if
 * openOnStart is set. Both ways end in OnButtonClick.
 */
#include "devtools/testergui/open_tester_gui_button.h"

#include "devtools/testergui/tester_gui_service.h"
#include "engine/canvas/controls.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"

namespace Velmoran::TesterGUI {

void OpenTesterGUIButton::OnStart() {
    // Without a button the component logs and stops here, so openOnStart has no effect either.
    const engine::Ref<engine::Button> button = GetComponent<engine::Button>();
    if (!button) {
        engine::LogError("[TesterGUI] {} on '{}' needs a button on its object", "OpenTesterGUIButton", Object().Name());
        return;
    }
    button->Clicked.Add(this, [this](engine::Button&) { OnButtonClick(); });
    if (openOnStart)
        OnButtonClick();
}

void OpenTesterGUIButton::OnButtonClick() {
    // Looked up anew at each click; with no service registered the click does nothing.
    if (auto service = Core::GetService<ITesterGUIService>())
        service->Show();
}

void OpenTesterGUIButton::Describe(engine::TypeBuilder<OpenTesterGUIButton>& type) {
    type.Base<engine::Component>();
    type.Field("openOnStart", &OpenTesterGUIButton::openOnStart);
    type.Command("OnButtonClick", &OpenTesterGUIButton::OnButtonClick);
}

} // namespace Velmoran::TesterGUI
