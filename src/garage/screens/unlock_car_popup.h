#pragma once

#include "ui/core/back_request_handler.h"
#include "ui/core/window.h"

#include <string>
#include <string_view>

namespace engine {
class Button;
class Image;
} // namespace engine

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class VehicleScrollRectSnap;

/// Offers to complete the garage's current car, of which some chunks are still missing, for coins or for stars:
/// each button shows the price of the missing chunks, and only where that price is above 0.
class UnlockCarPopup : public Velmoran::UI::ModalWindow, public Velmoran::UI::IBackRequestHandler {
public:
    static constexpr std::string_view WindowKey = "UnlockCarPopup";

    /// Pays the missing chunks with coins; on success the popup closes and the car becomes the player's. A balance
    /// too small leaves the popup open and the store is offered.
    void TryToUnlockForSoftCurrency();
    /// The same with stars.
    void TryToUnlockForHardCurrency();
    /// The back key closes the popup without buying.
    void ProcessBackRequest() override { Hide(); }

    engine::Ref<engine::Button> SoftCurrencyButton, HardCurrencyButton;
    engine::Ref<Velmoran::UI::Label> SoftCurrencyPrice, HardCurrencyPrice, MissingPartsLabel;
    engine::Ref<engine::Image> CarImage;
    engine::Ref<VehicleScrollRectSnap> vehicleList;

    static void Describe(engine::TypeBuilder<UnlockCarPopup>& type);

protected:
    void Initialize() override;
    void OnWillShow() override;

private:
    void TryToUnlock(bool hard);
    /// The garage's car carousel, looked up once more when the popup was made before the garage screens.
    VehicleScrollRectSnap* FindList();
};

} // namespace holdvane
