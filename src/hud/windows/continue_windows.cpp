/*
 * Offers the player a way to go on when lives or time run out, with the level paused while the
 * window is up. Both offers, a watched video or a payment, end in Continue, which grants the bonus
 * and closes the window. What is granted comes from the derived window: a life for the local car
 * or more match time.
 */
#include "hud/windows/continue_windows.h"

#include "ads/policy/video_behaviour.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "framework/core/core.h"
#include "match/game_manager.h"
#include "multiplayer/multiplayer_car_controller_voxel.h"
#include "multiplayer/multiplayer_init_voxel.h"
#include "store/store_service_interface.h"

namespace holdvane {

void ContinueModalWindow::OnWillShow() {
    ModalWindow::OnWillShow();
    if (const auto manager = GameManager::Instance())
        manager->PauseLevelImmediate();
}

void ContinueModalWindow::OnHidden() {
    ModalWindow::OnHidden();
    // Resuming is tied to hiding, not to Continue, so closing the window without a bonus also lets
    // the level run again.
    if (const auto manager = GameManager::Instance())
        manager->PauseLevel(false);
}

void ContinueModalWindow::WatchVideoForExtraTime() {
    // The video may answer after the window is gone, so the answer checks that it still exists.
    const engine::Ref<ContinueModalWindow> self(this);
    VideoBehaviour::ShowWithFailInfo(videoSequence, [self](const std::string&, VideoBehaviour::Result result) {
        // Other results grant nothing and leave the window open for another choice.
        if (result == VideoBehaviour::Result::Finished && self)
            self->Continue();
    });
}

void ContinueModalWindow::TryGetExtraTimeForCurrency() {
    // The currency is taken by the check itself, so Continue must follow only on success. With no
    // store or a refused payment the window stays open.
    if (!Velmoran::Core::Store || !Velmoran::Core::Store->TryReduceCurrency(currencyID, currencyCost)) {
        engine::LogError("Cannot get Time for Currency");
        return;
    }
    Continue();
}

void ContinueModalWindow::Continue() {
    // Granted before hiding, because OnHidden sets the level running and the bonus should be in
    // place by then.
    GrantContinuation();
    Hide();
}

void OutOfLivesModalWindow::GrantContinuation() {
    if (const auto car = MultiplayerInitVoxel::GetCurrentLocalCar())
        car->BonusLifeGranted();
}

void OutOfTimeModalWindow::GrantContinuation() {
    // A negative penalty lengthens the match.
    if (const auto manager = GameManager::Instance())
        manager->ApplyTimePenalty(-bonusTime);
}

void ContinueModalWindow::Describe(engine::TypeBuilder<ContinueModalWindow>& type) {
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("videoSequence", &ContinueModalWindow::videoSequence);
    type.Field("currencyID", &ContinueModalWindow::currencyID);
    type.Field("currencyCost", &ContinueModalWindow::currencyCost);
    type.Command("WatchVideoForExtraTime", &ContinueModalWindow::WatchVideoForExtraTime);
    type.Command("TryGetExtraTimeForCurrency", &ContinueModalWindow::TryGetExtraTimeForCurrency);
}

void OutOfLivesModalWindow::Describe(engine::TypeBuilder<OutOfLivesModalWindow>& type) {
    // The video and currency fields come with the base, so they are not listed again here.
    type.Base<ContinueModalWindow>();
}

void OutOfTimeModalWindow::Describe(engine::TypeBuilder<OutOfTimeModalWindow>& type) {
    type.Base<ContinueModalWindow>();
    type.Field("bonusTime", &OutOfTimeModalWindow::bonusTime);
}

} // namespace holdvane
