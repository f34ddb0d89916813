#pragma once

#include "devtools/testergui/tester_gui_service.h"

#include <memory>
#include <string>

namespace Velmoran::Haptics {

class IHapticsService;

/// The overlay's haptics panel: what the device's vibrator can do, and buttons that play each predefined style and
/// a test waveform on it, or stop what plays.
class HapticsFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    std::string Name() const override { return "Haptics"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;

    static void Describe(engine::TypeBuilder<HapticsFoldout>& type);

private:
    std::shared_ptr<IHapticsService> service;
};

} // namespace Velmoran::Haptics
