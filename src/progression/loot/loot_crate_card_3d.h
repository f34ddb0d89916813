#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
class Image;
class ParticleSystem;
class SceneObject;
class Sprite;
class Transform;
} // namespace engine

namespace Velmoran::Effects {
class Effect;
}

namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class LootCrateItem;
class RandomizedItemData;

/// A reward's card on the crate opening stage. Cards are copies of the loot configuration's card templates, one per
/// card type; they fly out of the crate, stay on the card grid and are all destroyed together when the crate window
/// closes.
class LootCrateCard3D : public engine::Component {
public:
    /// Also the ids of the card templates in the loot configuration's `itemVisuals`.
    enum class CardType {
        Card_Currency_Soft = 0,
        Card_Currency_Hard = 1,
        Card_Currency_Upgrade = 2,
        Card_Car_Part = 3,
        Card_Randomized_Mod = 4,
        Card_Randomized_Hub = 5,
        Card_Randomized_Wheel = 6,
    };

    /// A new card of that type showing the reward; null, with an error line, when the configuration has no template
    /// for the type.
    static engine::Ref<LootCrateCard3D> PrepareCard(const std::string& displayName, int amount,
                                                    const std::string& category, std::shared_ptr<engine::Sprite> sprite,
                                                    CardType type, std::shared_ptr<RandomizedItemData> data,
                                                    std::shared_ptr<LootCrateItem> item);
    /// The card the latest `PrepareCard` made; with none alive, a new empty car part card.
    static engine::Ref<LootCrateCard3D> Current();
    static void SetCurrent(engine::Ref<LootCrateCard3D> card) { current = card; }
    /// The card the latest `PrepareCard` made, without making one; null when it has gone.
    static engine::Ref<LootCrateCard3D> Latest() { return current; }
    static CardType GetType(const LootCrateItem& item);
    static std::string_view TypeName(CardType type);
    /// Detaches every live card from the grid and destroys it.
    static void DeactivateAll();
    static const std::vector<engine::Ref<LootCrateCard3D>>& AllCards() { return allCards; }
    /// Restarts the running index that `PlayEndAnimation` hands out.
    static void ResetCurrentIndex() { currentIndex = 0; }

    /// A currency amount with digit groups; for other types the name the card shows already.
    std::string GetDisplayName(CardType type, int amount) const;
    void ShowCard(const std::string& displayName, const std::string& category, std::shared_ptr<engine::Sprite> sprite);
    void SetTier(const std::shared_ptr<RandomizedItemData>& data);
    void SetProgress(float fill);
    void Underline(bool shown);
    void CarLockedContent();
    void CarUnlockedContent();
    void AttachToGrid();
    void DetachFromGrid();
    /// Stops the end animation, puts the card and its anchor back at rest and onto the grid.
    void ResetPos();
    /// Flies the card from the stage's fly-in point to its grid cell, turns it face up and pulses it.
    void PlayEndAnimation(int videoMultiplier);
    /// The card's own arrival sound, when its template names one.
    void PlayAppearSound();
    void PlayGroundSound();
    /// The pulse at the end of the card's flight: a note that rises with the card's place on the grid, and the
    /// card's sparkle effects.
    void PlayResizeSound();
    /// The sound id of the pulse of the card at `index` on the grid; the first card's ends in 1.
    static std::string ResizeSoundID(int index);
    /// At the pulse of the end animation: a card whose badge shows, with a bonus factor, a video to hand and the
    /// tutorial done, puts its video button under the crate window's buttons.
    void HandleVideoButton();
    /// Plays the rewarded video; one watched to the end adds what makes the reward `videoMultiplierValue` times as
    /// large, and the button is spent. A failed or cancelled video changes nothing.
    void VideoAdBonus();

    bool Used() const { return used; }
    int CardIndex() const { return cardIndex; }
    const std::shared_ptr<LootCrateItem>& Item() const { return item; }
    int VideoMultiplierValue() const { return videoMultiplierValue; }
    bool VideoMoved() const { return videoMoved; }
    bool IsAnimating() const { return static_cast<bool>(anim) && !anim.IsFinished(); }

    engine::Ref<Velmoran::UI::Label> displayNameLabel;
    engine::Ref<engine::Image> image;
    /// The card's movable body inside the card object.
    engine::Ref<engine::Transform> anchor;
    engine::Ref<engine::Image> progressBar;
    engine::Ref<engine::Image> line;
    engine::Ref<engine::Image> tier;
    engine::Ref<engine::SceneObject> carUnlockedContent;
    engine::Ref<engine::SceneObject> carLockedContent;
    /// The video badge.
    engine::Ref<engine::SceneObject> videoMultiplier;
    engine::Ref<Velmoran::UI::Label> videoMultiplierText;
    /// The effect on the video button, whose object is the button.
    engine::Ref<Velmoran::Effects::Effect> videoShowEffect;
    /// After a video bonus was paid.
    engine::Event<> videoWatched;
    std::string videoID = "videoForDoubleReward";
    /// Where the video button goes on the crate window: the card's place on the grid times this, plus the offset.
    /// They follow the stage's camera, so that the button lands under its card.
    engine::Vector2 videoButtonScale{41, 41.5f};
    engine::Vector2 videoButtonOffset{0, 52};
    float animationSpeed = 1; ///< progress per second of the end animation
    std::string appearSoundID = "chest_card";
    std::string snd_GroundReached;
    std::vector<engine::Ref<engine::ParticleSystem>> effects;

    static void Describe(engine::TypeBuilder<LootCrateCard3D>& type);

private:
    void OnCreate() override;
    void OnDestroy() override;
    static engine::Routine EndAnimation(engine::Ref<LootCrateCard3D> card);

    static inline std::vector<engine::Ref<LootCrateCard3D>> allCards;
    static inline engine::Ref<LootCrateCard3D> current;
    static inline int currentIndex = 0;

    bool used = false;
    engine::Vector3 startAnchorPos{0};
    int cardIndex = 0;
    std::shared_ptr<LootCrateItem> item;
    engine::Routine anim;
    int videoMultiplierValue = 0;
    bool videoMoved = false;
};

void Describe(engine::TypeBuilder<LootCrateCard3D::CardType>& type);

} // namespace holdvane
