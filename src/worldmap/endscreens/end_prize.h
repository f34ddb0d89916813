#pragma once

#include "engine/core/event.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Image;
class SceneObject;
} // namespace engine
namespace Velmoran::Effects {
class Effect;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class AchievementsButtomAnimation;
class EndScreen;
class LootCrateItem;

/// One padlocked prize of an end screen: it holds a reward item of the consolation crates, and a key of the screen
/// opens it once, dissolving the cover and granting the reward. It cannot be opened while it animates in.
class EndPrize : public engine::Component {
public:
    /// Binds the prize to its screen and follows the screen's keys.
    void AssignScreen(EndScreen& owner);
    /// The appear animation, on the prize's own object.
    void Enable();
    void ShakePadlock();
    /// The prize's button: takes one key and reveals the reward.
    void OpenPadlock();
    void PreparePrize();
    void GrantReward();
    void SetGlow(bool on);

    const std::shared_ptr<LootCrateItem>& PrizeItem() const { return prizeItem; }
    void SetPrizeItem(std::shared_ptr<LootCrateItem> item) { prizeItem = std::move(item); }
    bool IsLocked() const { return opened; }

    /// An opened prize has granted its reward.
    engine::Event<const std::shared_ptr<LootCrateItem>&, EndPrize&> Opened;

    engine::Ref<EndScreen> screen;
    /// The padlocked cover.
    engine::Ref<engine::SceneObject> closed;
    /// Tweens that dissolve the cover; the first one's end reveals the reward.
    std::vector<engine::Ref<Velmoran::Effects::Effect>> dissolvingEffects;
    engine::Ref<Velmoran::Effects::Effect> padlockEffect;
    engine::Ref<engine::Image> prizeImage;
    engine::Ref<Velmoran::UI::Label> prizeAmmount;
    /// Tinted by whether the player holds a key.
    engine::Ref<engine::Image> background;
    engine::Ref<engine::Image> outline;
    engine::Color activeColor = engine::Color::white;
    engine::Color disabledColor = engine::Color::white;
    engine::Color bigPrizeColor{1, 0.92156863f, 0.015686275f, 1};
    engine::Ref<AchievementsButtomAnimation> animation;
    std::string snd_Appear, snd_Open;

    static void Describe(engine::TypeBuilder<EndPrize>& type);

protected:
    void OnDestroy() override;

private:
    void OnKeysChanged(int value);
    void OnFirstDissolveFinished();
    engine::Routine AppearAnimation();

    std::shared_ptr<LootCrateItem> prizeItem;
    /// Set while it animates in and once it is open.
    bool opened = false;
    bool rewardPending = false;
};

/// A widget over the prizes that advertises one item of the premium crate; it ticks when a prize turns out to be
/// that very item.
class ChanceForObject {
public:
    const std::shared_ptr<LootCrateItem>& CrateItem() const { return crateItem; }
    void SetCrateItem(std::shared_ptr<LootCrateItem> item) { crateItem = std::move(item); }
    /// Handler of every prize's `Opened`.
    void CheckIfPrizeCollected(const std::shared_ptr<LootCrateItem>& item, EndPrize& prize);
    /// Object off, tick off, glow off.
    void Reset();

    engine::Ref<engine::SceneObject> widget;
    engine::Ref<Velmoran::UI::Label> label;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::SceneObject> ok;
    engine::Ref<Velmoran::Effects::Effect> effect;
    engine::Ref<AchievementsButtomAnimation> animation;

    static void Describe(engine::TypeBuilder<ChanceForObject>& type);

private:
    std::shared_ptr<LootCrateItem> crateItem;
};

} // namespace holdvane
