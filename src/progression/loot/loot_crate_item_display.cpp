// The common presentation of a crate reward on the opening stage.

#include "engine/math/quaternion.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "menus/widgets/auto.h"
#include "progression/items/randomized_item_data.h"
#include "progression/loot/loot_crate_card_3d.h"
#include "progression/loot/loot_crate_controller.h"
#include "progression/loot/loot_crate_item.h"
#include "progression/loot/loot_crate_item_car_chunk.h"
#include "progression/loot/loot_crate_window.h"

#include <algorithm>

namespace holdvane {

namespace {

/// Card scales are authored for a card 1.3 times as large as the template.
constexpr float CardScale = 1.3f;

// Frame time scaled by the controller's display speed. The phases below count in this unit, so at
// a speed of 2 a phase that counts to 1 is over in half the time.
float Step(const LootCrateController& controller) {
    return LootCrateItem::TimeDelta() * controller.displaySpeed;
}

} // namespace

// Prepares or reuses a card, runs the three phases on it, hands it to the grid and then waits out
// a paused window. The item and the controller come in by value, so the coroutine's frame shares
// ownership of them from one co_yield to the next.
engine::Routine LootCrateItem::GetDisplayingMethod(std::shared_ptr<LootCrateItem> item,
                                                   std::shared_ptr<LootCrateController> controller,
                                                   LootCrateDisplayPoints points) {
    engine::Ref<LootCrateCard3D> card;
    const bool chunk = dynamic_cast<LootCrateItemCarChunk*>(item.get()) != nullptr;
    if (chunk)
        card = LootCrateCard3D::Latest();
    // Chunks of one car share the card that the first of them prepared; any other reward gets a card of its own.
    if (!chunk || !card || !card->Item() || !dynamic_cast<LootCrateItemCarChunk*>(card->Item().get())) {
        // A generated item's card shows its tier; a car chunk's, that of the modifiers the car wears.
        const auto* randomized = dynamic_cast<LootCrateItemRandomized*>(item.get());
        const auto* carChunk = dynamic_cast<LootCrateItemCarChunk*>(item.get());
        card = LootCrateCard3D::PrepareCard(item->DisplayReward(), item->DisplayAmount(), "",
                                            item->GetVisual2DInstance(), LootCrateCard3D::GetType(*item),
                                            randomized ? randomized->Data()
                                            : carChunk ? carChunk->CarModsItem()
                                                       : nullptr,
                                            item);
    }
    const engine::Ref<engine::SceneObject> cardObject = card ? &card->Object() : nullptr;

    // All three routines get the same card and are stepped to their ends strictly in turn, because
    // each phase starts from the pose and scale that the one before left on the card.
    engine::Routine show = item->PlayShow(controller, points, cardObject);
    engine::Routine display = item->PlayDisplay(controller, points, cardObject);
    engine::Routine hide = item->PlayHide(controller, points, cardObject);
    while (show.Step())
        co_yield 0.f;
    while (display.Step())
        co_yield 0.f;
    while (hide.Step())
        co_yield 0.f;

    if (card) {
        // The hide phase can leave the card turned like the hide point, so its rotation is
        // replaced before the grid takes it.
        card->GetTransform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
        card->AttachToGrid();
    }
    // A car that a reward unlocked holds the presentation until the player has seen it.
    for (LootCrateWindow* window = LootCrateWindow::Instance.Get(); window && window->paused;
         window = LootCrateWindow::Instance.Get()) {
        if (window->carUnlocked)
            window->ShowCarUnlockedPopup();
        // The window is fetched again after this yield, so the wait also ends when Instance no
        // longer gives one.
        co_yield 0.f;
    }
}

// Three phases: a flight that counts to 1, a squash of 0.1 on landing and an elastic recovery of
// 1.5, together 2.6 at a display speed of 1. Without a card, a start point or a show point it ends
// at once and plays nothing.
engine::Routine LootCrateItem::PlayShow(std::shared_ptr<LootCrateController> controller, LootCrateDisplayPoints points,
                                        engine::Ref<engine::SceneObject> card) {
    if (!card || !points.startPoint || !points.showPoint)
        co_return;
    engine::Transform& body = card->GetTransform();
    const engine::Vector3 start = points.startPoint->Position() + engine::Vector3(0, 3, 0);
    const engine::Quaternion startRotation = points.startPoint->Rotation();
    const engine::Vector3 startSize(1.f / 150.f), middleSize(1), landingSize(1.2f, 0.8f, 1);
    // Pose and size are set before the card is activated, so it does not appear at its old place
    // first.
    body.SetPose(start, startRotation);
    body.SetLocalScale(startSize * CardScale);
    card->SetActive(true);
    const engine::Ref<LootCrateCard3D> face = card->GetComponent<LootCrateCard3D>();
    if (face)
        face->PlayAppearSound();

    float p = 0;
    while (p < 1) {
        p += Step(*controller);
        // Read on each pass, so the flight still ends on a show point that moves meanwhile.
        const engine::Vector3 target = points.showPoint->Position();
        // Height of the arc: it rises from 0 to 1 until p is 0.5, then falls back to 0. At p = 0.5
        // the second branch gives 1 - 0 = 1, which lifts the card by the full 7.5.
        const float arc = p < 0.5f ? std::clamp(AutoEase::SineInOut(2 * p), 0.f, 1.f)
                                   : std::clamp(1 - AutoEase::SineIn(2 * (p - 0.5f)), 0.f, 1.f);
        const engine::Vector3 position =
            engine::LerpUnclamped(start, target, AutoEase::SineIn(p)) + engine::Vector3(0, 7.5f * arc, 0);
        const engine::Quaternion rotation =
            engine::Lerp(startRotation, points.showPoint->Rotation(), std::clamp(AutoEase::SineIn(p), 0.f, 1.f));
        body.SetPose(position, rotation);
        const engine::Vector3 size =
            p < 0.5f ? engine::LerpUnclamped(startSize, middleSize, AutoEase::SineInOut(2 * p)) : middleSize;
        body.SetLocalScale(size * CardScale);
        co_yield 0.f;
    }
    // The last pass may overshoot, for example from 0.95 to 1.05, and the position is not clamped;
    // this puts the card exactly on the show point.
    body.SetPose(points.showPoint->Position(), points.showPoint->Rotation());
    if (face)
        face->PlayGroundSound();
    p = 0;
    while (p < 0.1f) {
        p += Step(*controller);
        // The factor 10 stretches the 0.1 of this phase to the full range of the easing. The card
        // ends wider (1.2) and flatter (0.8).
        body.SetLocalScale(engine::LerpUnclamped(middleSize, landingSize, AutoEase::SineIn(10 * p)) * CardScale);
        co_yield 0.f;
    }
    p = 0;
    while (p < 1.5f) {
        p += Step(*controller);
        body.SetLocalScale(engine::LerpUnclamped(landingSize, middleSize, AutoEase::ElasticOut(2 * p / 3)) * CardScale);
        co_yield 0.f;
    }
    // Left without CardScale on purpose of the next phase: PlayDisplay reads this scale and
    // multiplies by CardScale itself, so 1.3 left here would show as 1.69.
    body.SetLocalScale(middleSize);
}

// Pops the card up to 1.25 times its size and back, and grants the reward at the peak. Without a
// card it keeps the same timing and still grants.
engine::Routine LootCrateItem::PlayDisplay(std::shared_ptr<LootCrateController> controller,
                                           LootCrateDisplayPoints points, engine::Ref<engine::SceneObject> card) {
    (void)points;
    engine::Transform* body = card ? &card->GetTransform() : nullptr;
    const engine::Vector3 s = body ? body->LocalScale() : engine::Vector3(1);
    const engine::Vector3 big = s * 1.25f;
    float p = 0;
    while (p < 0.5f) {
        p += Step(*controller);
        // With s = 1 the peak is 1 * 1.25 * 1.3 = 1.625.
        if (body)
            body->SetLocalScale(engine::LerpUnclamped(s, big, AutoEase::BackOut(2 * p)) * CardScale);
        co_yield 0.f;
    }
    p = 0;
    GrantReward();
    while (p < 0.5f) {
        p += Step(*controller);
        if (body)
            body->SetLocalScale(engine::LerpUnclamped(big, s, AutoEase::BackOut(2 * p)) * CardScale);
        co_yield 0.f;
    }
    // Back to where the pop began: the card keeps its authored size for its flight out.
    if (body)
        body->SetLocalScale(s * CardScale);
}

// Moves the card from the show point to the hide point; without either point or a card it does
// nothing.
engine::Routine LootCrateItem::PlayHide(std::shared_ptr<LootCrateController> controller, LootCrateDisplayPoints points,
                                        engine::Ref<engine::SceneObject> card) {
    if (!card || !points.showPoint || !points.hidePoint)
        co_return;
    engine::Transform& body = card->GetTransform();
    float p = 0;
    while (p < 2.f / 3.f) {
        p += Step(*controller);
        // 1.5 * p brings the phase's 2/3 to a full 1. BackIn dips below 0 at first, so the
        // unclamped position draws back a little before the card leaves.
        const float eased = AutoEase::BackIn(1.5f * p);
        body.SetPose(engine::LerpUnclamped(points.showPoint->Position(), points.hidePoint->Position(), eased),
                     engine::Lerp(points.showPoint->Rotation(), points.hidePoint->Rotation(), eased));
        co_yield 0.f;
    }
    body.SetPose(points.hidePoint->Position(), points.hidePoint->Rotation());
    body.SetLocalScale(engine::Vector3(1));
}

} // namespace holdvane
