#pragma once

#include "engine/scene/component.h"
#include "ui/core/window.h"

#include <string>

namespace engine {
class Button;
class Image;
class SceneObject;
} // namespace engine
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class VehicleScrollRectSnap;

/// Offers to complete the car shown in the garage whose chunks are not all collected: the missing chunks for coins or
/// for stars, each offer shown only when it has a price.
class UnlockCarPopup : public Velmoran::UI::ModalWindow {
public:
    static constexpr std::string_view WindowKey = "UnlockCarPopup";

    /// Pays the missing chunks' coin price; the store opens when the player cannot pay, and the popup stays.
    void TryToUnlockForSoftCurrency();
    void TryToUnlockForHardCurrency();

    engine::Ref<engine::Button> SoftCurrencyButton, HardCurrencyButton;
    engine::Ref<Velmoran::UI::Label> SoftCurrencyPrice, HardCurrencyPrice, MissingPartsLabel;
    engine::Ref<engine::Image> CarImage;
    engine::Ref<VehicleScrollRectSnap> vehicleList;
    engine::Ref<engine::SceneObject> handler;

    static void Describe(engine::TypeBuilder<UnlockCarPopup>& type);

protected:
    void Initialize() override;
    void OnWillShow() override;

private:
    void TryToUnlock(const std::string& currencyID, bool hard);
};

} // namespace holdvane
