#pragma once

#include "engine/scene/component.h"

#include <string>
#include <vector>

namespace holdvane {

/// Watches the keys and pad buttons that mean "back", flushes the preferences when the app goes to the background,
/// and offers the quit confirmation. Moving back between windows is the UI service's work; this one's own back
/// handler only reports that it is not in use.
class BackButtonHandler : public engine::Component {
public:
    std::string closeGamePopupTitleKey = "closeGamePopupTitle";
    std::string closeGamePopupTextKey = "closeGamePopupText";
    /// Button 0 cancels, button 1 quits.
    std::vector<std::string> closeGamePopupButtonsKeys{"cancelButton", "okButton"};

    void HandleBackButton();
    void HandleMenuButton() {}
    /// Asks whether to quit; a match is paused while the dialog is open.
    void OpenCloseGamePopup();

    static void Describe(engine::TypeBuilder<BackButtonHandler>& type);

private:
    void OnFrame() override;
    void OnPause(bool paused) override;
    static void CloseGamePopupAnswered(int button);

    /// The dialog paused a running match, and lets it go on when answered "no".
    static inline bool pausedMatch = false;
};

} // namespace holdvane
