/*
 * Builds the reward cards of the crate stage, flies them to their grid places and offers a video
 * bonus on currency cards. A card starts as a copy of the configured template for its type, is
 * filled from the reward and becomes the current card. The end animation then moves the card's
 * anchor, not the card itself, and at the peak of its pulse plays the sound and places the video
 * button on the crate window. A static list holds the live cards, kept up to date as cards are
 * created and destroyed, so that they can be cleared together. Stage and window are looked up at
 * each use, and steps that need them are skipped when they are absent.
 */
#include "progression/loot/loot_crate_card_3d.h"

#include "ads/policy/video_behaviour.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/controls.h"
#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/math/quaternion.h"
#include "engine/reflect/type_builder.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "foundation/util/text_utils.h"
#include "framework/config/config.h"
#include "framework/core/core.h"
#include "framework/core/service_interfaces.h"
#include "framework/effects/effect.h"
#include "menus/widgets/auto.h"
#include "progression/items/enchantment_manager.h"
#include "progression/items/randomized_item_data.h"
#include "progression/loot/grid3d.h"
#include "progression/loot/loot_crate_item.h"
#include "progression/loot/loot_crate_item_car_chunk.h"
#include "progression/loot/loot_crate_ui.h"
#include "progression/loot/loot_crate_window.h"
#include "progression/loot/loot_system_config_node.h"
#include "services/remoteconfig/remote_parameters.h"
#include "store/store_service_interface.h"
#include "tutorial/tutorial_handler.h"
#include "ui/controls/label.h"
#include "ui/input/selection_feedback.h"

#include <algorithm>
#include <array>

namespace holdvane {

namespace {

// The order must match the values of `CardType`: names are looked up by value, and the type
// description casts each index back to a type. The same strings pick the templates in
// `itemVisuals`, so a renamed entry needs a template of the same name.
constexpr std::array<std::string_view, 7> TypeNames = {
    "Card_Currency_Soft",  "Card_Currency_Hard",  "Card_Currency_Upgrade", "Card_Car_Part",
    "Card_Randomized_Mod", "Card_Randomized_Hub", "Card_Randomized_Wheel",
};

// These types show their amount in place of a name and are the ones whose video badge may appear.
bool IsCurrency(LootCrateCard3D::CardType type) {
    return type == LootCrateCard3D::CardType::Card_Currency_Soft ||
           type == LootCrateCard3D::CardType::Card_Currency_Hard ||
           type == LootCrateCard3D::CardType::Card_Currency_Upgrade;
}

std::shared_ptr<LootSystemConfigNode> LootConfig() {
    if (!Velmoran::Core::Config)
        return nullptr;
    return Velmoran::Core::Config->GetConfigNode<LootSystemConfigNode>(LootSystemConfigNode::ConfigKey);
}

// Templates may leave optional parts unset; those are skipped.
void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown) {
    if (object)
        object->SetActive(shown);
}

} // namespace

std::string_view LootCrateCard3D::TypeName(CardType type) {
    // A value outside the enum ends at the last name: 9 is clamped to 6, and a negative value
    // turns into a huge unsigned one and is clamped to 6 as well, giving "Card_Randomized_Wheel".
    return TypeNames[std::clamp(static_cast<std::size_t>(type), std::size_t{0}, TypeNames.size() - 1)];
}

engine::Ref<LootCrateCard3D> LootCrateCard3D::PrepareCard(const std::string& displayName, int amount,
                                                          const std::string&, std::shared_ptr<engine::Sprite> sprite,
                                                          CardType type, std::shared_ptr<RandomizedItemData> data,
                                                          std::shared_ptr<LootCrateItem> item) {
    const std::string name(TypeName(type));
    const auto config = LootConfig();
    // The template is checked before anything is copied, so a failure here leaves the current card
    // as it was.
    if (!config || config->itemVisuals.GetIndex(name) < 0) {
        engine::LogError("CardType not found: {}", name);
        return {};
    }
    const engine::Ref<engine::SceneObject> copy = config->itemVisuals.GetInstanceCopy(name);
    const engine::Ref<LootCrateCard3D> card = copy ? copy->GetComponent<LootCrateCard3D>() : nullptr;
    if (!card) {
        engine::LogError("Object was null for type: {}", name);
        // A template without the card component has already been copied, so the copy is destroyed
        // rather than left in the scene.
        if (copy)
            engine::Destroy(copy);
        return {};
    }
    copy->SetActive(true);
    // The card's face is seen through the crate stage's camera, not the menu's, so its words are rasterised at the
    // size that camera shows them; seen through the menu's they came out a few pixels high and blurred when drawn.
    if (const LootCrateUI* stage = LootCrateUI::Instance.Get(); stage && stage->camera)
        for (const engine::Ref<engine::Canvas>& canvas :
             copy->GetComponentsInChildren<engine::Canvas>(engine::Inactive::Include))
            canvas->worldCamera = stage->camera;
    card->item = std::move(item);
    card->SetTier(data);
    // Only currency rewards can be multiplied, and only while the crate video rewards are switched on.
    SetShown(card->videoMultiplier, RemoteParametersUtility::LootCrateRewardsEnabled() && IsCurrency(type));
    current = card;
    std::string shownName = displayName;
    // A car part keeps the name it was given. A currency shows its amount, and the other types
    // keep the words already on the template's label, whatever name was passed. An empty name
    // stays empty, which leaves a currency card without its number.
    if (!displayName.empty() && type != CardType::Card_Car_Part)
        shownName = card->GetDisplayName(type, amount);
    // A modifier's card says what the modifier does, in words and numbers.
    if (type == CardType::Card_Randomized_Mod && data)
        if (const auto mod = data->TryGetModInstance(0))
            shownName = mod->GetDisplayText();
    card->ShowCard(shownName, {}, std::move(sprite));
    return card;
}

engine::Ref<LootCrateCard3D> LootCrateCard3D::Current() {
    // The placeholder becomes `current` inside `PrepareCard`, so later calls return the same card.
    // If its template is missing, the result is still null.
    if (!current)
        PrepareCard("Empty", 0, {}, nullptr, CardType::Card_Car_Part, nullptr, nullptr);
    return current;
}

// The kind of reward is found by its class, then by its data. A randomized item without data, or
// of a type not listed, falls back to the soft currency card, as does an item of any other class.
LootCrateCard3D::CardType LootCrateCard3D::GetType(const LootCrateItem& item) {
    if (const auto* randomized = dynamic_cast<const LootCrateItemRandomized*>(&item)) {
        if (!randomized->Data())
            return CardType::Card_Currency_Soft;
        switch (randomized->Data()->Type) {
        case RandomizedItemTypes::Wheel: return CardType::Card_Randomized_Wheel;
        case RandomizedItemTypes::WheelHub: return CardType::Card_Randomized_Hub;
        case RandomizedItemTypes::Modifier: return CardType::Card_Randomized_Mod;
        default: return CardType::Card_Currency_Soft;
        }
    }
    if (dynamic_cast<const LootCrateItemCarChunk*>(&item))
        return CardType::Card_Car_Part;
    if (const auto* currency = dynamic_cast<const LootCrateItemCurrency*>(&item)) {
        if (currency->CurrencyID == "Coins")
            return CardType::Card_Currency_Soft;
        if (currency->CurrencyID == "Stars")
            return CardType::Card_Currency_Hard;
        // Every currency id other than "Coins" and "Stars" gets the upgrade card, so a new
        // currency needs its own case here to look different.
        return CardType::Card_Currency_Upgrade;
    }
    return CardType::Card_Currency_Soft;
}

std::string LootCrateCard3D::GetDisplayName(CardType type, int amount) const {
    if (IsCurrency(type))
        return Velmoran::TextUtils::NumberFormat(amount);
    return displayNameLabel ? displayNameLabel->Shown() : std::string();
}

void LootCrateCard3D::ShowCard(const std::string& displayName, const std::string&,
                               std::shared_ptr<engine::Sprite> sprite) {
    used = true;
    if (displayNameLabel)
        displayNameLabel->SetTextDirectly(displayName);
    // A reward without a picture of its own keeps the template's.
    if (image && sprite)
        image->SetSprite(std::move(sprite));
}

void LootCrateCard3D::SetTier(const std::shared_ptr<RandomizedItemData>& data) {
    if (!tier)
        return;
    // Rewards without randomized data have no tier, so the icon is hidden instead of showing the
    // template's picture.
    tier->Object().SetActive(data != nullptr);
    if (data)
        tier->SetSprite(EnchantmentManager::GetTierICon(data->Tier));
}

void LootCrateCard3D::SetProgress(float fill) {
    if (progressBar)
        progressBar->SetFillAmount(fill);
}

void LootCrateCard3D::Underline(bool shown) {
    if (line)
        line->Object().SetActive(shown);
}

void LootCrateCard3D::CarLockedContent() {
    SetShown(carLockedContent, true);
    SetShown(carUnlockedContent, false);
}

void LootCrateCard3D::CarUnlockedContent() {
    SetShown(carLockedContent, false);
    SetShown(carUnlockedContent, true);
}

void LootCrateCard3D::AttachToGrid() {
    if (LootCrateUI* stage = LootCrateUI::Instance.Get(); stage && stage->grid)
        stage->grid->AddElement(GetTransform());
}

void LootCrateCard3D::DetachFromGrid() {
    if (LootCrateUI* stage = LootCrateUI::Instance.Get(); stage && stage->grid)
        stage->grid->RemoveElement(GetTransform());
}

void LootCrateCard3D::ResetPos() {
    // The routine is stopped before the pose is restored; otherwise its next frame would move the
    // anchor away again.
    if (anim)
        anim.Stop();
    anim = {};
    GetTransform().SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    if (anchor) {
        anchor->SetLocalPosition(startAnchorPos);
        anchor->SetLocalRotation(engine::Quaternion(1, 0, 0, 0));
    }
    AttachToGrid();
}

void LootCrateCard3D::DeactivateAll() {
    // Destroying a card takes it out of the list, so work on a copy.
    const auto cards = allCards;
    for (const auto& card : cards)
        if (card) {
            // The card leaves the grid while its transform still exists, so the grid keeps no
            // entry for a destroyed card.
            card->DetachFromGrid();
            engine::DestroyImmediately(card->Object());
        }
    allCards.clear();
    current = {};
}

void LootCrateCard3D::PlayEndAnimation(int multiplier) {
    // This replaces the index given at creation, so the sounds follow the order in which cards are
    // animated. The first card after `ResetCurrentIndex` gets 0 and plays "loot_showcard1", the
    // next gets 1 and plays "loot_showcard2".
    cardIndex = currentIndex++;
    // The factor has to be set before the routine starts, because the button step in the middle of
    // the animation reads it.
    videoMultiplierValue = multiplier;
    if (anim)
        anim.Stop();
    anim = StartRoutine(EndAnimation(*this));
}

// Runs four phases one after another: flight, turn, growth and shrinking. At an `animationSpeed`
// of 1 they take about 1, 0.67, 0.5 and 0.5 seconds, roughly 2.7 in all; a speed of 2 halves that.
// The speed must be above 0, since each loop ends only when its progress reaches the limit.
engine::Routine LootCrateCard3D::EndAnimation(engine::Ref<LootCrateCard3D> card) {
    if (!card->anchor)
        co_return;
    engine::Transform& anchor = *card->anchor;
    const engine::Quaternion turned = engine::AngleAxis(180, engine::Axis::up);
    const engine::Quaternion none(1, 0, 0, 0);
    // Without a fly-in point the flight starts at the card's own place, so the anchor stays there
    // until the turn begins.
    engine::Vector3 start = card->GetTransform().Position();
    if (LootCrateUI* stage = LootCrateUI::Instance.Get(); stage && stage->startCardAnimationPoint)
        start = stage->startCardAnimationPoint->Position();
    // The card object already stands at its grid place, so its position is the target. It is read
    // once, and a grid change during the flight does not redirect the card.
    const engine::Vector3 home = card->GetTransform().Position();
    anchor.SetPosition(start);
    anchor.SetLocalRotation(turned);

    const float speed = card->animationSpeed;
    float p = 0;
    while (p < 1) {
        p += engine::Time::Delta() * speed;
        // The last step usually overshoots 1, for example 0.99 plus 0.02, so the progress is
        // capped to land exactly on the target.
        anchor.SetPosition(engine::Slerp(start, home, std::min(p, 1.f)));
        co_await engine::NextFrame();
    }
    p = 0;
    while (p < 1) {
        p += engine::Time::Delta() * speed * 1.5f;
        anchor.SetLocalRotation(engine::Slerp(turned, none, p));
        co_await engine::NextFrame();
    }
    const engine::Vector3 small = anchor.LocalScale();
    const engine::Vector3 big = small * 1.1f;
    p = 0;
    while (p < 0.5f) {
        p += engine::Time::Delta() * speed;
        // Progress runs to 0.5 and is doubled, so the easing covers its whole range in half the
        // time. The unclamped blend lets an easing value above 1 carry the scale past `big`: 1.2
        // would give 1.12 times the normal size.
        anchor.SetLocalScale(engine::LerpUnclamped(small, big, AutoEase::ElasticOut(2 * p)));
        co_await engine::NextFrame();
    }
    // Sound, sparkles and video button all come at the peak of the pulse, between growing and
    // shrinking.
    card->PlayResizeSound();
    card->HandleVideoButton();
    p = 0;
    while (p < 0.5f) {
        p += engine::Time::Delta() * speed;
        anchor.SetLocalScale(engine::LerpUnclamped(big, small, AutoEase::ElasticOut(2 * p)));
        co_await engine::NextFrame();
    }
    // The loops stop at the first frame past their limit, so scale and position are set exactly at
    // the end. The position returns to the anchor's resting offset inside the card.
    anchor.SetLocalScale(small);
    anchor.SetLocalPosition(card->startAnchorPos);
}

namespace {

void PlaySound(std::string_view id) {
    // An empty id means that the card has no such sound, and without an audio service nothing
    // plays.
    if (!id.empty() && Velmoran::Core::Audio)
        Velmoran::Core::Audio->Play(id);
}

} // namespace

void LootCrateCard3D::PlayAppearSound() {
    PlaySound(appearSoundID);
}

void LootCrateCard3D::PlayGroundSound() {
    PlaySound(snd_GroundReached);
}

std::string LootCrateCard3D::ResizeSoundID(int index) {
    return "loot_showcard" + std::to_string(index + 1);
}

void LootCrateCard3D::PlayResizeSound() {
    PlaySound(ResizeSoundID(cardIndex));
    for (const auto& effect : effects)
        if (effect)
            effect->Play();
}

namespace {

// The video button's scale and offset hold for a stage picture as high as the canvas's reference. A screen narrower
// than the reference shape gives a canvas taller than that, on which the same picture, filmed with the same height of
// view, spans more canvas units.
float StageShownLarger(const LootCrateWindow& window) {
    if (!window.renderedImage)
        return 1;
    const auto picture = window.renderedImage->Object().GetComponent<engine::RectTransform>();
    const auto scaler = window.Object().GetComponentInParent<engine::CanvasScaler>();
    if (!picture || !scaler || scaler->referenceResolution.y <= 0)
        return 1;
    // Within half a unit it is the reference's own height, as at 16:9 and wider.
    const float height = picture->Size().y, reference = scaler->referenceResolution.y;
    // With a reference height of 1080, a picture 1440 units high gives 1440 / 1080, about 1.33,
    // while one of 1080.4 still counts as the reference and gives 1.
    return height > reference + 0.5f ? height / reference : 1.f;
}

} // namespace

void LootCrateCard3D::HandleVideoButton() {
    // `PrepareCard` shows the badge only for currency types, so other cards normally stop here.
    if (!videoMultiplier || !videoMultiplier->ActiveSelf())
        return;
    // A badge that leads to no video would promise what the card does not give.
    if (videoMultiplierValue <= 0 || !videoShowEffect || !VideoBehaviour::IsAvailable(videoID) ||
        !TutorialHandler::TutorialCompleted()) {
        videoMultiplier->SetActive(false);
        return;
    }
    if (videoMultiplierText)
        videoMultiplierText->SetTextDirectly("x" + std::to_string(videoMultiplierValue));
    LootCrateWindow* window = LootCrateWindow::Instance.Get();
    if (!window || !window->buttonsContainer)
        return;
    // The card stands in the 3D stage, its button on the window above it: the button goes where the card shows.
    engine::SceneObject& button = videoShowEffect->Object();
    // The local pose is kept so that the button does not carry its place and scale in the 3D stage
    // over to the canvas; the anchored position set below then puts it over its card.
    button.GetTransform().SetParent(engine::Ref<engine::Transform>(&window->buttonsContainer->GetTransform()),
                                    engine::Keep::LocalPose);
    const engine::Vector3 place = GetTransform().LocalPosition();
    // With the default scale and offset, a card at (2, -1) on the grid puts its button at (2 * 41,
    // -1 * 41.5 + 52) = (82, 10.5). On a picture shown 4/3 as large, the whole result is scaled,
    // to about (109.3, 14).
    if (const auto rect = button.GetComponent<engine::RectTransform>())
        rect->SetAnchoredPosition((engine::Vector2(place.x, place.y) * videoButtonScale + videoButtonOffset) *
                                  StageShownLarger(*window));
    button.SetActive(true);
    videoShowEffect->Play();
    if (const auto select = button.GetComponent<SelectEffect>())
        select->SelectNextFrame();
    // From here on the button is no longer a child of the card, and the flag makes `OnDestroy`
    // remove it separately.
    videoMoved = true;
}

void LootCrateCard3D::VideoAdBonus() {
    // The result can arrive after the crate window has closed and its cards are gone. The callback
    // therefore holds a reference that can be tested, not a bare `this`.
    const engine::Ref<LootCrateCard3D> self(*this);
    VideoBehaviour::ShowWithFailInfo(videoID, [self](const std::string&, VideoBehaviour::Result result) {
        if (result != VideoBehaviour::Result::Finished || !self)
            return;
        const auto* currency = dynamic_cast<const LootCrateItemCurrency*>(self->item.get());
        // A reward that is not a currency, or a card without an item, ends here with no payment
        // and no change to the button.
        if (!currency)
            return;
        // A factor of one adds nothing, but the watched video still closes the offer.
        const int total = currency->CalculatedValue() * self->videoMultiplierValue;
        // Only the difference is added, because the base amount is not part of this bonus. A
        // reward of 50 with a factor of 3 has a total of 150: the store receives 100 and the label
        // shows 150.
        if (Velmoran::Core::Store && total > currency->CalculatedValue())
            Velmoran::Core::Store->AddCurrency(currency->CurrencyID, total - currency->CalculatedValue());
        if (self->displayNameLabel)
            self->displayNameLabel->SetTextDirectly(self->GetDisplayName(GetType(*currency), total));
        PlaySound("goldReward");
        // Raised after the store call and the label change, so listeners find the bonus already
        // applied.
        self->videoWatched.Raise();
        if (self->videoShowEffect) {
            // The button is disabled before it shrinks away, so it cannot start a second video
            // while the effect runs backwards.
            if (const auto button = self->videoShowEffect->Object().GetComponent<engine::Button>())
                button->SetInteractable(false);
            self->videoShowEffect->PlayReverse();
        }
    });
}

void LootCrateCard3D::OnCreate() {
    allCards.push_back(*this);
    // A provisional index, the card's place in the list, that holds until the end animation
    // assigns one.
    cardIndex = static_cast<int>(allCards.size()) - 1;
    // The resting offset is recorded before any animation moves the anchor; both the reset and the
    // end of the flight return to it.
    if (anchor)
        startAnchorPos = anchor->LocalPosition();
    // The video button waits shrunk to nothing until the card offers it.
    if (videoShowEffect)
        videoShowEffect->SetProgress(0);
}

void LootCrateCard3D::OnDestroy() {
    // Matches this card and also drops references whose card has already gone.
    std::erase_if(allCards, [this](const engine::Ref<LootCrateCard3D>& card) { return !card || card.Get() == this; });
    // A button moved onto the window is no longer below the card, so it would outlive it.
    if (videoMoved && videoShowEffect)
        engine::DestroyImmediately(engine::Ref<engine::SceneObject>(videoShowEffect->Object()));
}

void LootCrateCard3D::Describe(engine::TypeBuilder<LootCrateCard3D>& type) {
    // Only what a template sets up is registered. Running state such as the index, the item and
    // the resting offset stays out, since each card fills it in itself.
    type.Base<engine::Component>();
    type.Field("displayNameLabel", &LootCrateCard3D::displayNameLabel);
    type.Field("image", &LootCrateCard3D::image);
    type.Field("anchor", &LootCrateCard3D::anchor);
    type.Field("progressBar", &LootCrateCard3D::progressBar);
    type.Field("line", &LootCrateCard3D::line);
    type.Field("tier", &LootCrateCard3D::tier);
    type.Field("carUnlockedContent", &LootCrateCard3D::carUnlockedContent);
    type.Field("carLockedContent", &LootCrateCard3D::carLockedContent);
    type.Field("videoMultiplier", &LootCrateCard3D::videoMultiplier);
    type.Field("videoMultiplierText", &LootCrateCard3D::videoMultiplierText);
    type.Field("videoShowEffect", &LootCrateCard3D::videoShowEffect);
    type.Field("videoWatched", &LootCrateCard3D::videoWatched);
    type.Field("videoID", &LootCrateCard3D::videoID);
    type.Field("videoButtonScale", &LootCrateCard3D::videoButtonScale);
    type.Field("videoButtonOffset", &LootCrateCard3D::videoButtonOffset);
    type.Field("animationSpeed", &LootCrateCard3D::animationSpeed);
    type.Field("appearSoundID", &LootCrateCard3D::appearSoundID);
    type.Field("snd_GroundReached", &LootCrateCard3D::snd_GroundReached);
    type.Field("effects", &LootCrateCard3D::effects);
    // Registering the method as a command lets it be called by name; nothing else here calls it.
    type.Command("VideoAdBonus", &LootCrateCard3D::VideoAdBonus);
}

void Describe(engine::TypeBuilder<LootCrateCard3D::CardType>& type) {
    type.Name("LootCrateCard3D.CardType");
    // Values are derived from the position in `TypeNames`, so index 3 is registered as
    // "Card_Car_Part" with the value 3. A new card type needs its name at the matching place in
    // that array.
    for (std::size_t i = 0; i < TypeNames.size(); ++i)
        type.Value(std::string(TypeNames[i]), static_cast<LootCrateCard3D::CardType>(i));
}

} // namespace holdvane
