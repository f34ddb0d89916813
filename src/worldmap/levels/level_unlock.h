#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "ui/core/window.h"

#include <string>
#include <string_view>

namespace engine {
class SceneObject;
template <class T>
class TypeBuilder;
} // namespace engine
namespace Velmoran::UI {
class Label;
}
namespace Velmoran::States {
class State;
}
namespace Velmoran::Advertisements {
enum class VideoPlaybackResult : std::int32_t;
}

namespace holdvane {

/// The unlock window's controller: a rewarded video unlocks the next level, buying `unlockAllLevelsStoreItem` for
/// real money unlocks every level, and the unlocked level may be loaded at once.
class UnlockLevel : public engine::Component {
public:
    /// The last one created.
    static inline engine::Ref<UnlockLevel> Instance;

    int LevelID() const { return levelID; }
    void OpenMenu(int level) { OpenMenu(level, false); }
    /// `level` counts from 1.
    void OpenMenu(int level, bool autoLoad);
    void UnlockLevelWithAd();
    void UnlockAllLevelsWithInapp();
    void ChangeInAppHAndlersAttachment(bool attach);
    /// The video's outcome: only a finished one unlocks.
    void OnVideoResult(Velmoran::Advertisements::VideoPlaybackResult result);

    engine::Ref<Velmoran::UI::Label> missionName;
    std::string menuName = "UnlockLevel";
    std::string unlockAllLevelsStoreItem;
    std::string videoAdKey = "unlockLevel";
    int levelID = 0;
    bool autoLoadAfterUnlock = false;

    static void Describe(engine::TypeBuilder<UnlockLevel>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnPurchaseSuccess(const std::string& itemID);
    void OnPurchaseFailed(const std::string& itemID);
    void OnStateChanged(Velmoran::States::State* previous, Velmoran::States::State* current);
    /// Runs on the engine's host, so that a purchase that is answered after the window closed still unlocks.
    static engine::Routine Unlock(engine::Ref<UnlockLevel> self, std::string purchaseID);
    /// The name of the level to load after an unlock: empty when it is outside the group or still locked.
    std::string LevelNameToLoad() const;

    bool waitingForState = false;
};

/// The skip window's controller: a rewarded video, or buying one skip item, unlocks the level after the one being
/// played. Only the purchase uses up a skip item.
class SkipLevel : public engine::Component {
public:
    void HandleSkipWithAd();
    void HandleSkipWithIAP();
    void ChangeInAppHAndlersAttachment(bool attach);
    void OnVideoResult(Velmoran::Advertisements::VideoPlaybackResult result);

    std::string menuName = "SkipLevel";
    std::string skipLevelItemName;
    std::string videoAdKey = "unlocklevel";

    static void Describe(engine::TypeBuilder<SkipLevel>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnPurchaseSuccess(const std::string& itemID);
    void OnPurchaseFailed(const std::string& itemID);
    /// A watched video skips without using an item; a bought item is used up by the skip. Runs on the engine's
    /// host, so that a purchase that is answered after the window closed still skips.
    static engine::Routine Skip(engine::Ref<SkipLevel> self, std::string itemID, bool consumeItem);
    void HideMenu();
};

/// The popup for a scenery whose every level has stars: it names the scenery's place.
class MapCompletedModal : public Velmoran::UI::ModalWindow {
public:
    /// The place key of a level group, by its name up to the first "_"; empty for a group of no known place.
    std::string PlaceKey(const std::string& levelGroup) const;

    engine::Ref<Velmoran::UI::Label> descriptionLabel;
    std::string drivingLicense = "DrivingLicense";
    std::string trellwick = "Trellwick";
    std::string winterHills = "WinterHills";
    std::string lakeSide = "LakeSide";
    std::string lasVegas = "LasVegas";
    std::string newYork = "NewYorkTimesSquare";

    static void Describe(engine::TypeBuilder<MapCompletedModal>& type);

protected:
    void OnWillShow() override;
};

/// The popup that announces a car that became available, with its name and picture.
class NewCarModal : public Velmoran::UI::ModalWindow {
public:
    void Show(const std::string& carNameKey, const std::string& vehicleType);
    using ModalWindow::Show;

    engine::Ref<Velmoran::UI::Label> carName;
    /// One picture per vehicle type, each named by its id.
    engine::Ref<engine::SceneObject> vehicleIconParent;

    static void Describe(engine::TypeBuilder<NewCarModal>& type);
};

} // namespace holdvane
