/*
 * Shows the special offer on the menu through three components. The button switches between the
 * offer, the promotion and the more-games element as the module reports an offer's start and end.
 * The countdown subscribes to the module's current TimerTracker and writes each tick as text. The
 * last component puts the menu's elements in their configured order. Button and countdown
 * subscribe when enabled and unsubscribe when disabled, and both first take on the present state,
 * since an offer may have started earlier.
 */
#include "progression/live/special_offer_widgets.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/scene_object_utility.h"
#include "foundation/util/text_utils.h"
#include "framework/effects/effect.h"
#include "framework/logging/log.h"
#include "progression/live/server_time_handler.h"
#include "progression/live/special_offer_module.h"
#include "progression/loot/custom_random.h"
#include "services/remoteconfig/remote_parameters.h"
#include "ui/controls/label.h"

#include <glm/geometric.hpp>

#include <exception>

namespace holdvane {

using namespace Velmoran;
using Velmoran::Effects::Effect;

// The offer button.

void SpecialOfferButton::Describe(engine::TypeBuilder<SpecialOfferButton>& type) {
    type.Base<engine::Component>();
    type.Field("button", &SpecialOfferButton::button);
    type.Field("effect", &SpecialOfferButton::effect);
    type.Field("buttonMG", &SpecialOfferButton::buttonMG);
    type.Field("effectMG", &SpecialOfferButton::effectMG);
    type.Field("buttonDrenna", &SpecialOfferButton::buttonDrenna);
    type.Field("effectDrenna", &SpecialOfferButton::effectDrenna);
}

// Without a module nothing is shown or subscribed, and the next try comes when the component is
// enabled again.
void SpecialOfferButton::OnEnable() {
    SpecialOfferModule* module = SpecialOfferModule::Instance();
    if (!module)
        return;
    Show();
    module->OfferStarted.Add(this, &SpecialOfferButton::Show);
    module->OfferEnded.Add(this, &SpecialOfferButton::Hide);
}

void SpecialOfferButton::OnDisable() {
    SpecialOfferModule* module = SpecialOfferModule::Instance();
    if (!module)
        return;
    try {
        Hide();
        module->OfferStarted.RemoveAll(this);
        module->OfferEnded.RemoveAll(this);
    } catch (const std::exception& error) {
        Log::Error(error.what());
    }
}

// The argument is ignored and the state is read from the module, so the same method serves the
// event and the direct call in OnEnable.
void SpecialOfferButton::Show(const std::shared_ptr<ActiveSpecialOffer>&) {
    const bool promo = RemoteParametersUtility::ShouldShowDrenna();
    const bool running = SpecialOfferModule::Instance() && SpecialOfferModule::Instance()->IsOfferActive();
    // The draw is made only when an offer and the promotion compete, and gives each about half of
    // the calls. An offer without a promotion is always shown.
    if (running && (!promo || CustomRandom::Chance(0.5f))) {
        HideWithTween(buttonMG, effectMG);
        HideWithTween(buttonDrenna, effectDrenna);
        SetActive(button, true);
        if (effect)
            effect->Play();
    } else if (promo) {
        ShowPromotion(promo);
    } else {
        ShowMoreGames();
    }
}

void SpecialOfferButton::Hide(const std::shared_ptr<ActiveSpecialOffer>&) {
    if (effect) {
        // The effect may finish after the button is gone, so the handler tests the reference
        // first.
        engine::Ref<SpecialOfferButton> self(this);
        // Clearing the earlier handler keeps repeated calls from stacking several on the same
        // effect.
        effect->PlayReverseFinished.RemoveAll(this);
        effect->PlayReverseFinished.Add(this, [self] {
            if (self)
                SetActive(self->button, false);
        });
        effect->PlayReverse();
    } else {
        SetActive(button, false);
    }
    // The offer's place is filled at once, without waiting for its closing effect to finish.
    const bool promo = RemoteParametersUtility::ShouldShowDrenna();
    if (promo)
        ShowPromotion(promo);
    else
        ShowMoreGames();
}

void SpecialOfferButton::ShowPromotion(bool promo) {
    if (!promo) {
        SetActive(buttonDrenna, false);
        return;
    }
    SetActive(buttonDrenna, true);
    // Plays when the element is shrunk to almost nothing or its effect is already running. A
    // uniform scale of 0.02 has length 0.035 and plays; full size has length 1.73 and is left as
    // it is.
    if (effectDrenna &&
        (glm::length(effectDrenna->Object().GetTransform().LocalScale()) < 0.05f || effectDrenna->IsPlaying()))
        effectDrenna->Play();
}

void SpecialOfferButton::ShowMoreGames() {
    // The more-games switch is never on in this game.
    SetActive(buttonMG, RemoteParametersUtility::ShouldShowMoreGames());
}

void SpecialOfferButton::HideWithTween(const engine::Ref<engine::SceneObject>& target,
                                       const engine::Ref<Effect>& tween) {
    if (!target)
        return;
    // Without an effect on an active object there is no finish to wait for, so the target is
    // switched off directly.
    if (!tween || !tween->Object().ActiveInHierarchy()) {
        target->SetActive(false);
        return;
    }
    // The parameter is a reference to the caller's field; the handler keeps its own copy and tests
    // it when the effect ends.
    engine::Ref<engine::SceneObject> hidden = target;
    tween->PlayReverseFinished.RemoveAll(this);
    tween->PlayReverseFinished.Add(this, [hidden] {
        if (hidden)
            hidden->SetActive(false);
    });
    tween->PlayReverse();
}

// The countdown.

void SpecialOfferTimer::Describe(engine::TypeBuilder<SpecialOfferTimer>& type) {
    type.Base<engine::Component>();
    type.Field("text", &SpecialOfferTimer::text);
}

// Turns the remaining time into whole seconds before formatting: a count of 90 becomes a span of
// exactly one and a half minutes.
std::string SpecialOfferTimer::Format(engine::TimeSpan remaining) {
    return TextUtils::TimeFormater(
        engine::TimeSpan{TextUtils::CountdownSeconds(remaining) * engine::TimeSpan::ticksPerSecond});
}

void SpecialOfferTimer::OnEnable() {
    // Picks up a countdown that already runs; without one it changes nothing, and OfferStarted
    // calls it again later.
    StartListening();
    if (SpecialOfferModule* module = SpecialOfferModule::Instance()) {
        module->OfferStarted.Add(this, &SpecialOfferTimer::StartListening);
        module->OfferEnded.Add(this, &SpecialOfferTimer::StopListening);
    }
}

void SpecialOfferTimer::OnDisable() {
    StopListening();
    if (SpecialOfferModule* module = SpecialOfferModule::Instance()) {
        module->OfferStarted.RemoveAll(this);
        module->OfferEnded.RemoveAll(this);
    }
}

void SpecialOfferTimer::StartListening(const std::shared_ptr<ActiveSpecialOffer>&) {
    SpecialOfferModule* module = SpecialOfferModule::Instance();
    if (!module)
        return;
    const auto tracker = module->GetTimer();
    if (!tracker)
        return;
    // A restarted countdown comes with a new tracker, so the old subscription is dropped before
    // moving over.
    if (timer)
        timer->TimerUpdated.RemoveAll(this);
    timer = tracker;
    timer->TimerUpdated.Add(this, &SpecialOfferTimer::OnTimerUpdated);
    if (text)
        text->Object().SetActive(true);
    // Shows the tracker's starting value now instead of leaving the old text until the first tick.
    OnTimerUpdated(timer->value);
}

// The module has already let go of its tracker when OfferEnded arrives; the pointer kept here
// still allows unsubscribing. A second call, as from OnDisable after the offer's end, returns
// early.
void SpecialOfferTimer::StopListening(const std::shared_ptr<ActiveSpecialOffer>&) {
    if (!timer)
        return;
    timer->TimerUpdated.RemoveAll(this);
    timer.reset();
    if (text)
        text->Object().SetActive(false);
}

void SpecialOfferTimer::OnTimerUpdated(engine::TimeSpan remaining) {
    // Catching here keeps a failed text update from passing out of the handler into the countdown
    // that raised the tick.
    try {
        if (text)
            text->SetTextDirectly(Format(remaining));
    } catch (const std::exception&) {
        // A countdown that cannot be written waits for its next second.
    }
}

// The order of the menu's offer elements.

void SpecialOfferDisplay::Describe(engine::TypeBuilder<SpecialOfferDisplay>& type) {
    type.Base<engine::Component>();
    type.Field("displayOrder", &SpecialOfferDisplay::displayOrder);
}

void SpecialOfferDisplay::OnEnable() {
    // An empty entry is skipped but keeps its number: with the second of three missing, the others
    // get 0 and 2. Going upwards places each element after those already set.
    for (std::size_t i = 0; i < displayOrder.size(); ++i)
        if (displayOrder[i])
            displayOrder[i]->SetSiblingIndex(static_cast<int>(i));
}

} // namespace holdvane
