#pragma once

#include "platform/consent_platform.h"

namespace holdvane {

/// The desktop consent platform's two layers as the game's message dialogs, shown once the menu or a match is in view
/// and kept in front of the game's own windows.
class ConsentDialogWindows : public platform::IConsentWindows {
public:
    bool CanShow() const override;
    std::string Show(int layer, Chosen chosen, std::function<void(int)> pressed) override;
    bool KeepInFront(const std::string& key) override;
};

} // namespace holdvane
