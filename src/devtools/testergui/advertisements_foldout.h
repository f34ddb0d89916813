#pragma once

#include "devtools/testergui/tester_gui_service.h"

#include <memory>

namespace engine {
class Tracked;
}

namespace Velmoran::Advertisements {

/// The advertisements tester: one section per ad unit, with buttons that prepare and show through the unit, a log of
/// the unit's events and of the calls made here, and, for the full-screen units, the live state of the unit and of
/// each of its providers, with buttons that prepare or show one provider directly.
class AdvertisementsFoldout : public TesterGUI::ITesterGUIFoldout {
public:
    AdvertisementsFoldout();
    ~AdvertisementsFoldout() override;

    std::string Name() const override { return "Advertisements Tester"; }
    void FillContent(TesterGUI::IElementFactory& factory) override;

    static void Describe(engine::TypeBuilder<AdvertisementsFoldout>& type);

private:
    template <class T>
    void AddUnit(TesterGUI::IElementFactory& factory);
    void AddMoreGames(TesterGUI::IElementFactory& factory);

    /// Owns the handlers on the units' events.
    std::unique_ptr<engine::Tracked> listener;
};

} // namespace Velmoran::Advertisements
