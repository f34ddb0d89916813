#pragma once

#include "devtools/testergui/tester_gui_service.h"

#include <memory>
#include <string>

namespace engine {
class Tracked;
}

namespace Velmoran::CrossPromo {

class Banner;

/// The overlay's cross-promotion panel: shows and checks the promotions straight from the cross-promotion service,
/// past the advertisements and their providers, for the placement picked in the panel.
class CrossPromoTesterGUIFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    static constexpr std::string_view Tag = "[CrossPromoTesterGUI]";

    CrossPromoTesterGUIFoldout();
    ~CrossPromoTesterGUIFoldout() override;

    std::string Name() const override { return "Cross-Promotion"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;

    const std::string& Placement() const { return placement; }

    /// The showcase of the interactive icons and the embedded square, which no game screen shows: it comes up over
    /// whatever the game shows, and goes again without disturbing it.
    static constexpr std::string_view ShowcaseScene = "promo_showcase";
    static bool OpenShowcase();
    static void CloseShowcase();
    static bool ShowcaseOpen();

    static void Describe(engine::TypeBuilder<CrossPromoTesterGUIFoldout>& type);

private:
    std::string placement = "default";
    std::shared_ptr<Banner> banner;
    /// Owns the handlers on the ads' events.
    std::unique_ptr<engine::Tracked> listener;
};

} // namespace Velmoran::CrossPromo
