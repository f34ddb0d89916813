/*
 * Supplies the cross-promotion provider's results and the unit that shows the more-games page.
 * Around a fullscreen ad the unit remembers in wasShown whether its page was up, hides it, and
 * shows it again with the same placement when the ad ends.
 */
#include "ads/units/more_games_unit.h"

#include "engine/reflect/type_builder.h"

namespace Velmoran::CrossPromo::AdvertisementsProvider {

std::shared_ptr<Advertisements::IMoreGamesAdResult>
CrossPromoMoreGamesProvider::CreateResult(const std::string& placement) const {
    return std::make_shared<Advertisements::MoreGamesResult>(placement);
}

void CrossPromoMoreGamesProvider::Describe(engine::TypeBuilder<CrossPromoMoreGamesProvider>& type) {
    type.Name("Velmoran.CrossPromo.AdvertisementsProvider.CrossPromoMoreGamesProvider");
    type.Base<Advertisements::IAdUnitProvider<Advertisements::IMoreGamesAdResult>>();
}

} // namespace Velmoran::CrossPromo::AdvertisementsProvider

namespace Velmoran::CrossPromo::AdvertisementsProvider::MoreGames {

using Advertisements::AdState;

void MoreGamesController::OnAdEvent(const Advertisements::Events::FullscreenAdShownEvent&) {
    // Taken before the hide, while the state still tells whether the page was up. Each fullscreen
    // start overwrites the former answer, so a page that was not showing is not brought up
    // afterwards.
    wasShown = State() == AdState::Showing;
    if (!wasShown)
        return;
    if (auto* hideable = dynamic_cast<Advertisements::IHideableAdProvider*>(CurrentProvider().get()))
        hideable->Hide();
}

void MoreGamesController::OnAdEvent(const Advertisements::Events::FullscreenAdHiddenEvent&) {
    if (wasShown)
        Show(currentPlacement);
}

std::shared_ptr<Advertisements::IMoreGamesAdResult> MoreGamesController::GetDefaultResult() {
    return std::make_shared<Advertisements::MoreGamesResult>(currentPlacement);
}

std::shared_ptr<ICrossPromoMoreGamesController>
GetCrossPromoMoreGamesController(Advertisements::IAdvertisementsService* service) {
    if (!service)
        return nullptr;
    // The cast has to be dynamic: the target interface derives virtually from IAdUnitController,
    // and C++ allows no static downcast from a virtual base.
    return std::dynamic_pointer_cast<ICrossPromoMoreGamesController>(
        service->GetAdUnitController<Advertisements::IMoreGamesAdResult>());
}

} // namespace Velmoran::CrossPromo::AdvertisementsProvider::MoreGames
