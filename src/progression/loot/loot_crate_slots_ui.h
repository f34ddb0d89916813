#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/date_time.h"
#include "engine/scene/component.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Button;
class Image;
class SceneObject;
class Sprite;
} // namespace engine

namespace Velmoran::Effects {
class Effect;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class CrateOpeningSequence;
struct LootCrateConfig;
class LootHandler;
class TimedBooster;
class TimerTracker;

/// Shows a crate on `image`: the crate's own picture, or else `fallback` in the crate's colour; nothing for a crate
/// without configuration.
void ShowCratePicture(engine::Image& image, const LootCrateConfig* crate, bool opened,
                      const std::shared_ptr<engine::Sprite>& fallback);

/// One of the menu's crate slots: empty, a crate that waits, the crate whose timer runs, or a crate ready to open.
/// Its button hands the tap to the loot module, which decides; every change comes back through the module's events.
class LootCrateSlot : public engine::Component {
public:
    enum class View { Empty, Waiting, Timer, Ready, ActiveIdle };

    /// Redraws the slot for the queue as it stands.
    void Refresh(const CrateOpeningSequence& sequence);
    void SlotClicked();
    static bool CheckIfAnyActive(const CrateOpeningSequence& sequence);
    /// The crate's opening time, short: "59s", "1m", "59m", "1h"; "" without a crate or its configuration.
    std::string TimeParser();
    /// The text of an opening time of `seconds`.
    static std::string OpeningTimeText(int seconds);
    void Shine();
    void KillShine();

    View CurrentView() const { return view; }

    int SlotIndex = -1;
    engine::Ref<engine::Button> button;
    engine::Ref<engine::Image> CrateImage;
    engine::Ref<engine::Image> Background;
    engine::Ref<Velmoran::UI::Label> TimerLabel;
    engine::Ref<engine::SceneObject> openTimeObject;
    engine::Ref<Velmoran::UI::Label> openTime;
    engine::Ref<engine::Image> outline;
    engine::Ref<engine::SceneObject> outlineBlack;
    engine::Ref<engine::SceneObject> TimerObject;
    engine::Ref<engine::SceneObject> OpenObject;
    engine::Ref<engine::SceneObject> unlockButton;
    engine::Ref<Velmoran::Effects::Effect> shineEffect;
    /// The open crate of a crate configured without pictures; the closed one is the crate image's own.
    std::shared_ptr<engine::Sprite> openedPicture;

    static void Describe(engine::TypeBuilder<LootCrateSlot>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ShowEmpty();
    void ShowActive(const CrateOpeningSequence& sequence);
    void ShowWaiting(const CrateOpeningSequence& sequence);
    /// The slot's crate picture, or none for a crate that the configuration no longer has.
    void SetCratePicture(const std::string& crateID, bool opened);
    void DropTimer();
    void RefreshFromHandler();
    void FollowBooster();
    engine::Routine ShineLoop();

    View view = View::Empty;
    std::shared_ptr<TimerTracker> timer;
    std::shared_ptr<TimedBooster> booster;
    /// The template's closed crate, for crates configured without pictures.
    std::shared_ptr<engine::Sprite> closedPicture;
    engine::Routine ShineEffectInstance;
};

void Describe(engine::TypeBuilder<LootCrateSlot::View>& type);

/// The row of crate slots in the menu: one slot per configured slot, made once when it starts, each redrawn on
/// every change of the crate queue.
class LootCrateSlotsUI : public engine::Component {
public:
    static constexpr std::array<std::string_view, 5> cratesIDs{"Crate_T2", "Crate_T3", "Crate_T4", "Crate_T5",
                                                               "NormalCrate"};

    void Initialize();
    void Handler_CrateSlotsModified(CrateOpeningSequence& sequence);
    const std::vector<engine::Ref<LootCrateSlot>>& Slots() const { return slots; }

    /// Awards `crateID` only when no crate is queued.
    static void AwardTutorialCrate(std::string crateID);
    static void AwardDebugCrate();
    /// Five wheels of tiers 2 to 4, each with three modifiers and one empty slot.
    static void AwardDebugWheels();
    /// Five hubs of tiers 2 to 4, with a random share of their entries left as empty slots.
    static void AwardDebugHubs();
    /// Five modifier items of tiers 0 to 3.
    static void AwardDebugMods();
    static void AwardDebugCurrency();

    engine::Ref<engine::SceneObject> slotTemplate;

    static void Describe(engine::TypeBuilder<LootCrateSlotsUI>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    LootHandler* handler = nullptr;
    std::vector<engine::Ref<LootCrateSlot>> slots;
};

} // namespace holdvane
