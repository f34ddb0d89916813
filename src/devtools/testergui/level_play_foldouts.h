#pragma once

#include "devtools/testergui/tester_gui_service.h"

namespace Velmoran::Advertisements {

/// The mediation set-up for a tester: the configured keys, the SDK's test suite and integration check, and the
/// adapters of the build with their versions.
class LevelPlayFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "LevelPlay"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;

    static void Describe(engine::TypeBuilder<LevelPlayFoldout>& type);
};

/// The user id under which ads are tracked.
class UserJourneyFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "User Journey"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;

    static void Describe(engine::TypeBuilder<UserJourneyFoldout>& type);
};

} // namespace Velmoran::Advertisements
