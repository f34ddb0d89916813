/*
 * Shows the state of the battle event loop and of the player's league in four widgets: an event
 * panel, a league panel, a promotion popup and a one-line event text. Apart from the popup, which
 * is told its league by the caller, they pull their figures from BattleLoopHandler and redraw when
 * it raises an event. The event panel switches between a progress bar, a reward button and a
 * countdown, and the methods that show one of these hide the others. Its bar animation runs on the
 * engine host and so outlives a disabled panel, while its delayed price refresh stops with the
 * panel.
 */
#include "progression/live/battle_event_widgets.h"

#include "app/widgets/banners.h"
#include "app/widgets/color_palettes.h"
#include "async/modes/qorvx_config.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/time.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_object_utility.h"
#include "foundation/util/text_utils.h"
#include "framework/core/core.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "menus/main/menu_window.h"
#include "progression/live/battle_loop_handler.h"
#include "progression/live/features.h"
#include "progression/live/server_time_handler.h"
#include "progression/loot/custom_random.h"
#include "progression/loot/loot_crate_slots_ui.h"
#include "progression/loot/loot_handler.h"
#include "progression/loot/loot_system_config_node.h"
#include "store/store_service_interface.h"
#include "ui/controls/label.h"
#include "ui/service/ui_service.h"

#include <algorithm>

namespace holdvane {

namespace {

constexpr std::string_view BackgroundWindow = "Background";

/// A crate that the configuration does not have leaves the icon as it is.
void ShowCrate(const engine::Ref<engine::Image>& icon, const std::string& crateID) {
    const LootCrateConfig* crate = LootHandler::config ? LootHandler::config->GetCrateData(crateID) : nullptr;
    if (icon && crate)
        ShowCratePicture(*icon, crate, false, icon->Sprite());
}

/// The league of that index among the game server's leagues, none when the settings have no such league.
std::shared_ptr<QORVX::League> ServerLeague(int index) {
    // The list itself may be absent. With four leagues the indices 0 to 3 give a league, while -1
    // and 4 give null.
    const auto& leagues = QORVX::Betting::Config().leagues;
    if (!leagues || index < 0 || index >= static_cast<int>(leagues->size()))
        return nullptr;
    return (*leagues)[static_cast<std::size_t>(index)];
}

} // namespace

// The event panel.

float UIBattleEventManager::Fill(std::int64_t points, int max) {
    // 3 points of 12 give 0.25 and 15 of 12 give 1. A maximum of 0, as used when there is no
    // handler, gives an empty bar instead of a division by zero.
    return max > 0 ? std::clamp(static_cast<float>(points) / static_cast<float>(max), 0.f, 1.f) : 0.f;
}

void UIBattleEventManager::OnStart() {
    for (const auto& layer : {progressBarNext, progressBarCurrent})
        if (layer)
            layer->SetFillAmount(0);
    Initialize();
    if (skipTimeForVideo)
        skipTimeForVideo->VideoWatched.Add(this, &UIBattleEventManager::VideoWatched);
}

// Brings the whole panel in line with the handler: subscriptions, crate picture, one of the three
// states, separators and bar fill. It runs at the start and again for each new event, so every
// step has to bear repeating.
void UIBattleEventManager::Initialize() {
    battleLoopHandler = BattleLoopHandler::Instance();
    SetEvents(false);
    // Has to be read before a state is chosen, since showing the timer already resets the bars and
    // writes the "0 / max" text with it.
    max = battleLoopHandler ? battleLoopHandler->GetEventRequiredValue() : 0;
    UpdateIcon();
    if (battleLoopHandler && battleLoopHandler->IsEventActive()) {
        // A running timer is tested before completion, so the countdown takes precedence over the
        // reward button.
        if (battleLoopHandler->IsTimerRunning())
            SetTimer();
        else if (battleLoopHandler->IsCurrentEventCompleted())
            EnableRewardButton(true);
        else
            EnableProgressEvent(true);
        SetEvents(true);
    } else {
        Velmoran::Log::Error("Battle event not active");
    }
    initialized = true;
    SetSeperators(max);
    // While the countdown runs the points count as 0 and the bar stays empty.
    const std::int64_t collected =
        !battleLoopHandler || battleLoopHandler->IsTimerRunning() ? 0 : battleLoopHandler->GetEventProgressValue();
    // The first drawing and an unchanged count set the bars at once; only a changed count is
    // animated.
    if (firstRun || collected == alreadyCollected) {
        ResetBarsFill(collected);
        firstRun = false;
    } else {
        FillBars();
    }
    // Must come after FillBars, which takes the old value as the starting point of its animation.
    alreadyCollected = collected;
}

// Drops the four subscriptions before adding any, so repeated calls with true leave one of each.
// The module is asked for anew instead of using the stored pointer, because OnDestroy may call
// this when the module is already gone.
void UIBattleEventManager::SetEvents(bool active) {
    BattleLoopHandler* module = BattleLoopHandler::Instance();
    if (!module)
        return;
    module->EventStarted.RemoveAll(this);
    module->EventProgress.RemoveAll(this);
    module->EventTimerStarted.RemoveAll(this);
    module->EventCompleted.RemoveAll(this);
    if (!active)
        return;
    module->EventStarted.Add(this, &UIBattleEventManager::OnEventStarted);
    module->EventProgress.Add(this, &UIBattleEventManager::OnProgressUpdated);
    module->EventTimerStarted.Add(this, &UIBattleEventManager::OnRewardClaimed);
    module->EventCompleted.Add(this, &UIBattleEventManager::OnEventCompleted);
}

void UIBattleEventManager::UpdateIcon() {
    if (!battleLoopHandler)
        return;
    // Without an event crate for this league the panel keeps the picture it has.
    if (const auto reward = battleLoopHandler->GetDMLeagueRewardAppropriateForEvent())
        crateID = reward->crateID;
    // Until a reward has been found, `crateID` holds the value that the panel was set up with, and
    // that crate is shown.
    ShowCrate(chestIcon, crateID);
}

// Moves the panel's subscription to the handler's present timer and shows the countdown. Without a
// running timer it only brings the chest label back and leaves the other parts as they are.
void UIBattleEventManager::SetTimer() {
    if (timer)
        timer->TimerUpdated.RemoveAll(this);
    if (!battleLoopHandler || !battleLoopHandler->IsTimerRunning()) {
        SetActive(victoryChestLabel, true);
        return;
    }
    // The tracker is used without a null check, so GetTimer has to return one whenever
    // IsTimerRunning is true.
    timer = battleLoopHandler->GetTimer();
    timer->TimerUpdated.Add(this, &UIBattleEventManager::SetTime);
    EnableTimer(true);
    SetActive(victoryChestLabel, false);
    // Must follow EnableTimer, which by way of EnableRewardButton(false) switches both skip
    // buttons off; this switches them on again if there is something to skip.
    SetGemSkippingCost();
    // Stops a refresh still pending from an earlier call, so at most one is waiting.
    delayedCost.Stop();
    // The panel is passed as a parameter and not captured: parameters are copied into the
    // coroutine's frame, while captures would die with the temporary lambda before the wait is
    // over. The reference is tested after the wait because the panel may have been destroyed
    // meanwhile.
    delayedCost = StartRoutine([](engine::Ref<UIBattleEventManager> self) -> engine::Routine {
        co_await engine::Seconds(1.5f);
        if (self)
            self->SetGemSkippingCost();
    }(engine::Ref<UIBattleEventManager>(*this)));
}

void UIBattleEventManager::SetTime(engine::TimeSpan remaining) {
    // While the countdown is hidden neither its text nor the price is refreshed.
    if (!timerParent || !timerLabel || !timerParent->ActiveInHierarchy())
        return;
    timerLabel->SetTextDirectly(TextUtils::TimeFormater(remaining));
    SetGemSkippingCost();
}

// Two figures come back from the handler: the returned price goes on the label, and the out
// parameter decides whether the skip buttons can be pressed. Without a handler both are 0, so the
// buttons are off and the label reads "0".
void UIBattleEventManager::SetGemSkippingCost() {
    std::int32_t calculated = 0;
    const std::int32_t price = battleLoopHandler ? battleLoopHandler->GetCurrencySkipCost(calculated) : 0;
    for (const auto& button : {currencySkipButton, videoSkipButton})
        if (button)
            button->SetInteractable(calculated > 0);
    if (gemSkipCost)
        gemSkipCost->SetTextDirectly(std::to_string(price));
}

void UIBattleEventManager::VideoWatched(float) {
    if (battleLoopHandler)
        battleLoopHandler->SkipTimeForVideo();
}

void UIBattleEventManager::EnableRewardButton(bool enable) {
    // The skip buttons go off in both directions, when the reward is offered and when it is
    // withdrawn. SetGemSkippingCost is the only place here that turns them on.
    for (const auto& button : {currencySkipButton, videoSkipButton})
        if (button)
            button->SetInteractable(false);
    if (!rewardButton)
        return;
    // The button's parent is switched, so whatever else sits under that parent appears and
    // disappears with the button.
    if (const engine::Ref<engine::Transform> parent = rewardButton->GetTransform().Parent())
        parent->Object().SetActive(enable);
    if (enable) {
        EnableTimer(false);
        SetActive(progressBarBck, false);
    }
    if (shine) {
        if (enable)
            shine->Play();
        else
            shine->CancelLoop();
    }
}

// Showing the bar hides the other two states; hiding it changes nothing else.
void UIBattleEventManager::EnableProgressEvent(bool enable) {
    SetActive(progressBarBck, enable);
    if (enable) {
        EnableRewardButton(false);
        EnableTimer(false);
    }
}

// EnableTimer(true) calls EnableRewardButton(false), and EnableRewardButton(true) calls
// EnableTimer(false). The two cannot call each other endlessly, because neither passes the call on
// when its argument is false.
void UIBattleEventManager::EnableTimer(bool enable) {
    if (!timerParent)
        return;
    timerParent->SetActive(enable);
    if (enable) {
        ResetBarsFill(0);
        SetActive(progressBarBck, false);
        EnableRewardButton(false);
    }
}

// Spreads the marks evenly over the bar, both ends included, so a count of n needs n + 1 marks.
// With a width of 400 and a count of 4, marks 0 to 4 stand at -200, -100, 0, 100 and 200, and
// further ones are hidden.
void UIBattleEventManager::SetSeperators(int count) {
    const float width = progressBar ? progressBar->Size().x : 0.f;
    for (std::size_t i = 0; i < seperators.size(); ++i) {
        const auto& mark = seperators[i];
        if (!mark)
            continue;
        // A bar of no points has no parts to mark.
        const bool shown = count > 0 && static_cast<int>(i) < count + 1;
        mark->Object().SetActive(shown);
        // Reached only when `shown` is true, which rules out a division by a count of 0.
        if (shown)
            mark->SetAnchoredPosition({width / static_cast<float>(count) * static_cast<float>(i) - width * 0.5f, 0});
    }
}

// Sets both layers at once, without animation.
void UIBattleEventManager::ResetBarsFill(std::int64_t collected) {
    const float fill = Fill(collected, max);
    for (const auto& layer : {progressBarCurrent, progressBarNext})
        if (layer)
            layer->SetFillAmount(fill);
    ShowProgressText(collected);
}

void UIBattleEventManager::ShowProgressText(std::int64_t points) {
    if (progressLabel)
        progressLabel->SetTextDirectly(std::to_string(points) + " / " + std::to_string(max));
}

// The text jumps to the new count straight away while the bars start at the old one and catch up.
// Going from 3 to 5 points of 10, both layers are set to 0.3 and run to 0.5.
void UIBattleEventManager::FillBars() {
    const std::int64_t progress = battleLoopHandler ? battleLoopHandler->GetEventProgressValue() : 0;
    const float from = Fill(alreadyCollected, max);
    for (const auto& layer : {progressBarCurrent, progressBarNext})
        if (layer)
            layer->SetFillAmount(from);
    ShowProgressText(progress);
    // Started on the engine host and not on the panel, so that the routine can wait while the
    // panel is inactive.
    if (Velmoran::Core::EngineHost)
        Velmoran::Core::EngineHost->StartRoutine(
            Animate(engine::Ref<UIBattleEventManager>(*this), Fill(progress, max)));
    alreadyCollected = progress;
}

// Runs the next layer up to the target first and the current layer after it, so the gain stands
// out before it is taken in. The panel and its bars may vanish during any wait, which is why they
// are tested again after each one.
engine::Routine UIBattleEventManager::Animate(engine::Ref<UIBattleEventManager> panel, float target) {
    // Points can arrive while the panel is hidden; the animation then holds until it can be seen.
    while (panel && !panel->Object().ActiveInHierarchy())
        co_await engine::NextFrame();
    if (!panel)
        co_return;
    if (panel->progressBarNext) {
        float f = panel->progressBarNext->FillAmount();
        // A target of 0 never enters the loop, as the fill is not below it, so the division by the
        // target is not reached with 0.
        while (f < target) {
            // Slows down towards the target. With a multiplier of 1 and a target of 0.5, a fill of
            // 0.25 gives half speed, and a fill of 0.49 would give 0.02 but is held at 0.05.
            // Without that floor the bar would creep ever more slowly near its end.
            const float k = std::clamp(1 - f / (target * panel->progressVelocityChangeMultiplayer), 0.05f, 1.f);
            f += engine::Time::UnscaledDelta() * panel->progressAnimationSpeed * k;
            panel->progressBarNext->SetFillAmount(std::min(f, target));
            co_await engine::NextFrame();
            if (!panel || !panel->progressBarNext)
                co_return;
        }
        // Also covers a target below the starting fill: the loop is skipped and the layer drops to
        // the target at once.
        panel->progressBarNext->SetFillAmount(target);
    }
    if (panel->progressBarCurrent) {
        float c = panel->progressBarCurrent->FillAmount();
        while (c < target) {
            // A steady third of the bar per second, so a gain of 0.3 takes about 0.9 seconds.
            c += engine::Time::UnscaledDelta() / 3;
            panel->progressBarCurrent->SetFillAmount(std::min(c, target));
            co_await engine::NextFrame();
            if (!panel || !panel->progressBarCurrent)
                co_return;
        }
        panel->progressBarCurrent->SetFillAmount(target);
    }
}

void UIBattleEventManager::OnEventStarted(const BattleLoopEvent&) {
    StopOwnRoutines();
    Initialize();
    SetTimer();
    EnableRewardButton(battleLoopHandler && battleLoopHandler->WasCurrentEventRewardClaimed());
    // Comes last because it hides the reward button and the countdown, which the calls before it
    // may have shown; the panel ends on the progress bar.
    EnableProgressEvent(true);
    if (progressBarCurrent)
        progressBarCurrent->SetFillAmount(0);
    Velmoran::Log::Error("Event Started");
}

void UIBattleEventManager::OnProgressUpdated(const BattleLoopEvent&) {
    try {
        FillBars();
    } catch (const std::exception& error) {
        Velmoran::Log::Error(std::string("HANDLED ") + error.what());
        // After a failure the panel lets go of all four events, so the same error is not raised
        // again at each further point.
        SetEvents(false);
    }
}

// Bound to EventTimerStarted: the claim shows itself to this panel as the start of the countdown.
void UIBattleEventManager::OnRewardClaimed(const BattleLoopEvent&) {
    SetTimer();
}

void UIBattleEventManager::OnEventCompleted(const BattleLoopEvent&) {
    // The delayed price refresh has to stop first, as it could turn on the skip buttons that the
    // next call switches off.
    StopOwnRoutines();
    EnableRewardButton(true);
}

// Covers only the delayed price refresh; the bar animation belongs to the engine host and goes on.
void UIBattleEventManager::StopOwnRoutines() {
    delayedCost.Stop();
    delayedCost = {};
}

void UIBattleEventManager::OnEnable() {
    // Takes up the timer that OnDisable let go of. Removing first avoids a second subscription
    // where SetTimer has already made one. Before the first SetTimer there is no tracker and
    // nothing happens.
    if (timer) {
        timer->TimerUpdated.RemoveAll(this);
        timer->TimerUpdated.Add(this, &UIBattleEventManager::SetTime);
    }
}

void UIBattleEventManager::OnDisable() {
    // Only the subscription ends; the tracker is kept so that OnEnable can find it again.
    if (timer)
        timer->TimerUpdated.RemoveAll(this);
    StopOwnRoutines();
}

void UIBattleEventManager::OnDestroy() {
    SetEvents(false);
    if (timer)
        timer->TimerUpdated.RemoveAll(this);
}

void UIBattleEventManager::DebugAddBattleCurrency() {
    if (Velmoran::Core::Store)
        Velmoran::Core::Store->AddCurrency("BattlePoints", 3);
}

void UIBattleEventManager::Describe(engine::TypeBuilder<UIBattleEventManager>& type) {
    type.Name("Holdvane.UIBattleEventManager");
    type.Base<engine::Component>();
    type.Field("rewardButton", &UIBattleEventManager::rewardButton);
    type.Field("currencySkipButton", &UIBattleEventManager::currencySkipButton);
    type.Field("videoSkipButton", &UIBattleEventManager::videoSkipButton);
    type.Field("timerParent", &UIBattleEventManager::timerParent);
    type.Field("timerLabel", &UIBattleEventManager::timerLabel);
    type.Field("victoryChestLabel", &UIBattleEventManager::victoryChestLabel);
    type.Field("gemSkipCost", &UIBattleEventManager::gemSkipCost);
    type.Field("skipTimeForVideo", &UIBattleEventManager::skipTimeForVideo);
    type.Field("progressBar", &UIBattleEventManager::progressBar);
    type.Field("progressBarBck", &UIBattleEventManager::progressBarBck);
    type.Field("progressBarNext", &UIBattleEventManager::progressBarNext);
    type.Field("progressBarCurrent", &UIBattleEventManager::progressBarCurrent);
    type.Field("seperators", &UIBattleEventManager::seperators);
    type.Field("shine", &UIBattleEventManager::shine);
    type.Field("chestIcon", &UIBattleEventManager::chestIcon);
    type.Field("progressLabel", &UIBattleEventManager::progressLabel);
    type.Field("crateID", &UIBattleEventManager::crateID);
    type.Field("progressAnimationSpeed", &UIBattleEventManager::progressAnimationSpeed);
    type.Field("progressVelocityChangeMultiplayer", &UIBattleEventManager::progressVelocityChangeMultiplayer);
    type.Command("DebugAddBattleCurrency", &UIBattleEventManager::DebugAddBattleCurrency);
}

// The league panel.

void LeagueAltProgression::OnStart() {
    if (BattleLoopHandler* module = BattleLoopHandler::Instance())
        module->CarCountChanged.Add(this, &LeagueAltProgression::CarChanged);
    // Draws the first state without waiting for a change. The argument does not matter, since
    // CarChanged ignores it and asks the module.
    CarChanged(0);
}

void LeagueAltProgression::OnDestroy() {
    if (BattleLoopHandler* module = BattleLoopHandler::Instance())
        module->CarCountChanged.RemoveAll(this);
}

void LeagueAltProgression::CarChanged(int) {
    const BattleLoopHandler* module = BattleLoopHandler::Instance();
    if (!module)
        return;
    // The top league shows the max tier mark. Below it, the middle line is either the count of
    // cars or, with the game server, the league's name.
    const bool top = module->IsMaxTier();
    // With the game server the league is the one the server places the player in, whatever cars he owns, so a count
    // of cars to the next league would be a figure that leads nowhere.
    const bool byCars = !Features::State(Features::QORVXID);
    SetActive(maxTierGO, top);
    SetActive(moreCarsGO, !top && byCars);
    SetActive(demoWarning, false);
    // In place of the count the middle line names the league that the server placed him in, rather than standing
    // empty.
    const std::shared_ptr<QORVX::League> league = ServerLeague(module->GetCurrentLeague());
    if (leagueName) {
        // Stays hidden when the server's settings have no league for this index, so an old name is
        // not left on show.
        leagueName->Object().SetActive(!top && !byCars && league);
        if (league)
            leagueName->SetText(league->leagueName);
    }
    // Placed after the normal choice because the demo overrides it: whatever was switched on above
    // goes off and only the warning stays.
    if (Features::State(Features::DemoID)) {
        SetActive(demoWarning, true);
        SetActive(maxTierGO, false);
        SetActive(moreCarsGO, false);
        if (leagueName)
            leagueName->Object().SetActive(false);
    } else if (nextCount && byCars) {
        nextCount->SetTextDirectly(std::to_string(module->CarsToNextTier()));
    }
    // Banner and crate do not depend on the choice above and are refreshed in the demo and in the
    // top league too.
    if (banner)
        banner->ChangeBanner(module->GetCurrentLeague());
    ShowCrate(crateIcon, module->GetDMLeagueAppropriateCrateForWin());
}

void LeagueAltProgression::Describe(engine::TypeBuilder<LeagueAltProgression>& type) {
    type.Name("Holdvane.LeagueAltProgression");
    type.Base<engine::Component>();
    type.Field("nextCount", &LeagueAltProgression::nextCount);
    type.Field("crateIcon", &LeagueAltProgression::crateIcon);
    type.Field("moreCarsGO", &LeagueAltProgression::moreCarsGO);
    type.Field("maxTierGO", &LeagueAltProgression::maxTierGO);
    type.Field("demoWarning", &LeagueAltProgression::demoWarning);
    type.Field("banner", &LeagueAltProgression::banner);
    type.Field("leagueName", &LeagueAltProgression::leagueName);
}

// The league popup.

void NewLeaguePopup::Show(bool isPromotion, int leagueID) {
    SetActive(promotedContent, isPromotion);
    SetActive(demotedContent, !isPromotion);
    // An id outside 0 to LeagueCount - 1 is logged and replaced by 0, so the popup still opens,
    // with the banner of the first league.
    if (leagueID < 0 || leagueID >= LeagueCount) {
        Velmoran::Log::Error("LeagueID out of range set to 0 was: " + std::to_string(leagueID));
        leagueID = 0;
    }
    if (popUpImage)
        popUpImage->SetColor(isPromotion ? promotionColor : demotionColor);
    // Stored before the window is shown, because OnWillShow and OnShown dress the banner again
    // from this field and not from the argument.
    league = leagueID;
    DressBanner();
    Show();
}

void NewLeaguePopup::InitializeInternal() {
    ModalWindow::InitializeInternal();
    const auto palettes = UIColorPaletteConfig::Config();
    // Without the palettes or this palette the two colours keep the values they were set up with.
    if (const auto palette = palettes ? palettes->GetPalette(popUpPalette) : nullptr) {
        promotionColor = palette->GetColor(promotionColorID);
        demotionColor = palette->GetColor(demotionColorID);
    }
}

void NewLeaguePopup::OnWillShow() {
    // The scene behind is dimmed where the scene has a window for it.
    if (auto* ui = Velmoran::UI::UIService::Current(); ui && ui->GetWindow(BackgroundWindow))
        ui->ShowWindow(BackgroundWindow);
    ModalWindow::OnWillShow();
    DressBanner();
}

void NewLeaguePopup::OnWillHide() {
    // The counterpart of OnWillShow, with the same test, so a scene without that window is left
    // alone on both ways.
    if (auto* ui = Velmoran::UI::UIService::Current(); ui && ui->GetWindow(BackgroundWindow))
        ui->HideWindow(BackgroundWindow);
    ModalWindow::OnWillHide();
}

void NewLeaguePopup::OnShown() {
    ModalWindow::OnShown();
    DressBanner();
}

void NewLeaguePopup::DressBanner() {
    if (banner)
        banner->ChangeBanner(league);
}

void NewLeaguePopup::HidePopup() {
    Hide();
}

void NewLeaguePopup::DebugShow() {
    // The factor 4 turns the random share into a league from 0 to 3: 0.6 gives 2.4 and so 2. The
    // clamp catches a share of exactly 1, which would give 4.
    Show(CustomRandom::Float() < 0.5f, std::clamp(static_cast<int>(CustomRandom::Float() * 4), 0, 3));
}

void UpdateEventText::OnEnable() {
    // A label that was not linked is looked for on the same object; without one the component does
    // not subscribe at all.
    if (!label)
        label = GetComponent<Velmoran::UI::Label>();
    if (!label)
        return;
    handler = BattleLoopHandler::Instance();
    if (!handler)
        return;
    handler->EventStarted.RemoveAll(this);
    handler->EventProgress.RemoveAll(this);
    handler->EventTimerStarted.RemoveAll(this);
    handler->EventStarted.Add(this, &UpdateEventText::OnEventStarted);
    handler->EventProgress.Add(this, &UpdateEventText::OnEventProgress);
    handler->EventTimerStarted.Add(this, &UpdateEventText::OnEventTimerStarted);
    // Events raised while the component was disabled were missed, so the text is drawn anew.
    Refresh();
}

void UpdateEventText::OnDisable() {
    // Comes before the early return, so the countdown is let go of even when the module is gone.
    Listen(nullptr);
    // The module may have gone first when the game shuts down.
    if (!handler || handler != BattleLoopHandler::Instance())
        return;
    handler->EventStarted.RemoveAll(this);
    handler->EventProgress.RemoveAll(this);
    handler->EventTimerStarted.RemoveAll(this);
}

// Chooses between three texts in a fixed order: a countdown if the handler has a timer, the claim
// text if the event is completed, and otherwise the progress, such as 3 of 10. Without an event
// the label is hidden.
void UpdateEventText::UpdateText(const BattleLoopEvent* event) {
    if (!label)
        return;
    label->Object().SetActive(event != nullptr);
    if (handler && handler->GetTimer()) {
        // Writes no text itself; the label changes with the timer's next update, through
        // OnCountdown.
        Listen(handler->GetTimer());
        return;
    }
    if (event && event->IsCompleted()) {
        label->SetText("battle_event_claim");
        return;
    }
    // The points come from the handler and the goal from the event; without an event both are 0.
    const std::int64_t progress = event && handler ? handler->GetEventProgressValue() : 0;
    const std::int32_t required = event ? event->settings.PointsRequired : 0;
    label->SetText("battle_event_progress", {std::to_string(progress), std::to_string(required)});
}

void UpdateEventText::Refresh() {
    const BattleLoopHandler* module = BattleLoopHandler::Instance();
    // Turns the optional event into a pointer, null when there is none, which is the form
    // UpdateText expects.
    UpdateText(module && module->CurrentEvent ? &*module->CurrentEvent : nullptr);
}

void UpdateEventText::OnEventStarted(const BattleLoopEvent& event) {
    // The old countdown must be dropped first, or its next update would write over the text of the
    // new event.
    Listen(nullptr);
    if (event.IsRewardClaimed() && handler)
        Listen(handler->GetTimer());
    else
        UpdateText(&event);
}

void UpdateEventText::OnEventProgress(const BattleLoopEvent& event) {
    UpdateText(&event);
}

void UpdateEventText::OnEventTimerStarted(const BattleLoopEvent&) {
    if (handler)
        Listen(handler->GetTimer());
}

void UpdateEventText::OnCountdown(engine::TimeSpan remaining) {
    if (label)
        label->SetText("battle_event_reset", {remaining.ToString()});
}

// Holds at most one tracker: the old subscription is removed before the new one is made, so
// passing the same tracker twice still leaves a single one. Null just stops listening. The shared
// pointer keeps the tracker alive for as long as it is listened to.
void UpdateEventText::Listen(std::shared_ptr<TimerTracker> tracker) {
    if (timer)
        timer->TimerUpdated.RemoveAll(this);
    timer = std::move(tracker);
    if (timer)
        timer->TimerUpdated.Add(this, &UpdateEventText::OnCountdown);
}

void UpdateEventText::Describe(engine::TypeBuilder<UpdateEventText>& type) {
    type.Name("Holdvane.UpdateEventText");
    type.Base<engine::Component>();
    type.Field("label", &UpdateEventText::label);
    type.Command("Refresh", &UpdateEventText::Refresh);
}

void NewLeaguePopup::Describe(engine::TypeBuilder<NewLeaguePopup>& type) {
    type.Name("Holdvane.NewLeaguePopup");
    type.Base<Velmoran::UI::ModalWindow>();
    type.Field("promotedContent", &NewLeaguePopup::promotedContent);
    type.Field("demotedContent", &NewLeaguePopup::demotedContent);
    type.Field("popUpImage", &NewLeaguePopup::popUpImage);
    type.Field("banner", &NewLeaguePopup::banner);
    type.Field("popUpPalette", &NewLeaguePopup::popUpPalette);
    type.Field("promotionColorID", &NewLeaguePopup::promotionColorID);
    type.Field("demotionColorID", &NewLeaguePopup::demotionColorID);
    // The two colours set here are what the popup uses when its palette cannot be found; otherwise
    // InitializeInternal replaces them.
    type.Field("promotionColor", &NewLeaguePopup::promotionColor);
    type.Field("demotionColor", &NewLeaguePopup::demotionColor);
    type.Command("HidePopup", &NewLeaguePopup::HidePopup);
    type.Command("DebugShow", &NewLeaguePopup::DebugShow);
}

} // namespace holdvane
