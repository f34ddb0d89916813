/*
 * Shows a badge while one timed booster runs and keeps its label on that booster's countdown.
 * Enabling the badge and any change of a timed booster both lead to Check, which looks the booster
 * up afresh, switches the object on or off and has Follow move the subscription to the booster's
 * tracker. From then on the tracker's ticks go straight to Show.
 */
#include "progression/loot/booster.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "progression/live/server_time_handler.h"
#include "progression/loot/loot_handler.h"
#include "progression/loot/timed_booster.h"
#include "ui/controls/label.h"

#include <fmt/format.h>

namespace holdvane {

std::string Booster::TimeText(engine::TimeSpan left) {
    // Days get a place of their own, so the hours start again at zero: 23:59:59 is followed by "1D
    // 00:00:00".
    if (left.Days() >= 1)
        return fmt::format("{}D {:02}:{:02}:{:02}", left.Days(), left.Hours(), left.Minutes(), left.Seconds());
    return fmt::format("{:02}:{:02}:{:02}", left.Hours(), left.Minutes(), left.Seconds());
}

void Booster::OnCreate() {
    // Held from creation to destruction, not from enable to disable: Check switches the object
    // off, and the badge must still hear of the booster that brings it back.
    TimedBooster::AnyChanged.Add(this, [this](TimedBooster&) { Check(); });
}

void Booster::OnEnable() {
    Check();
}

void Booster::OnDisable() {
    Follow(nullptr);
}

void Booster::OnDestroy() {
    Follow(nullptr);
    TimedBooster::AnyChanged.RemoveAll(this);
}

std::shared_ptr<TimedBooster> Booster::CurrentBooster() const {
    if (!LootHandler::Instance)
        return nullptr;
    switch (boosterType) {
    case BoosterType::Coin: return LootHandler::Instance->CoinBooster();
    case BoosterType::Gem: return LootHandler::Instance->GemBooster();
    case BoosterType::Crate: return LootHandler::Instance->InstantCrateBooster();
    }
    return nullptr;
}

void Booster::Check() {
    const std::shared_ptr<TimedBooster> booster = CurrentBooster();
    if (!booster || !booster->IsActive()) {
        Follow(nullptr);
        Object().SetActive(false);
        return;
    }
    Object().SetActive(true);
    // Repeated checks on the same tracker keep the one subscription.
    if (booster->GetTimer() != timer)
        Follow(booster->GetTimer());
    if (timer)
        Show(timer->value);
}

void Booster::Follow(std::shared_ptr<TimerTracker> next) {
    if (timer)
        timer->TimerUpdated.RemoveAll(this);
    timer = std::move(next);
    if (timer)
        timer->TimerUpdated.Add(this, &Booster::Show);
}

void Booster::Show(engine::TimeSpan left) {
    // A countdown already past its end, say at -3 seconds, reads "00:00:00".
    if (label)
        label->SetTextDirectly(TimeText(left < engine::TimeSpan{} ? engine::TimeSpan{} : left));
}

void Describe(engine::TypeBuilder<Booster::BoosterType>& type) {
    type.Name("Holdvane.Booster.BoosterType");
    using Type = Booster::BoosterType;
    type.Value("Coin", Type::Coin).Value("Gem", Type::Gem).Value("Crate", Type::Crate);
}

void Booster::Describe(engine::TypeBuilder<Booster>& type) {
    type.Name("Holdvane.Booster");
    type.Base<engine::Component>();
    type.Field("label", &Booster::label);
    type.Field("boosterType", &Booster::boosterType);
}

} // namespace holdvane
