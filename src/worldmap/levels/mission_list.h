#pragma once

#include "engine/canvas/event_system.h"
#include "ui/core/back_request_handler.h"
#include "ui/core/window.h"
#include "worldmap/levels/level_list.h"

#include <cstdint>
#include <string>
#include <vector>

namespace holdvane {

class DisplayStoreItemCurrencyCost;

/// The full screen of the sceneries: a carousel of scenery buttons that opens on the scenery last chosen or bought.
class ScenerySelectWindow : public Velmoran::UI::StandardWindow {
public:
    /// Where the carousel opens: the last scenery's place in `sceneryList`, else the second element.
    static int OpeningElement(const std::vector<std::string>& sceneryList, const std::string& lastScenery);

    engine::Ref<ScrollRectSnap> list;
    /// The sceneries' store keys, in carousel order.
    std::vector<std::string> sceneryList;

    static void Describe(engine::TypeBuilder<ScenerySelectWindow>& type);

protected:
    void Initialize() override;
    void OnWillShow() override;
};

/// One scenery (a level group) of the carousel: owned or not, its price and its rank cost. A press picks the group
/// and opens the level window; the master of an online room sets the room's group instead.
class SceneryButton : public engine::Component {
public:
    void OnButtonClick();
    /// Not sold, or sold and bought.
    bool IsOwned() const;
    const std::string& StoreKey() const { return storeKey; }

    std::string levelGroup;
    engine::Ref<engine::SceneObject> lockedObject, unlockedObject, rank;
    engine::Ref<Velmoran::UI::Label> rankLabel;
    /// The price of the scenery's store item.
    engine::Ref<DisplayStoreItemCurrencyCost> displayIAPCurrencyCost;

    static void Describe(engine::TypeBuilder<SceneryButton>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void ShowOwned(bool owned);
    void OnPurchaseSuccess(const std::string& itemID);

    std::string storeKey;
};

/// The level window: a level list of the picked scenery, two buttons to the neighbouring sceneries, and one bottom
/// bar for the menu and another for a running match.
class ChooseMissionWindow : public Velmoran::UI::StandardWindow, public Velmoran::UI::IBackRequestHandler {
public:
    void NextScenery();
    void PrevScenery();
    /// The menu bar's back button and the back key: over a finished match, whose result the window replaced, the
    /// match is left for the menu; elsewhere the window closes onto what lies under it.
    void Back();
    void ProcessBackRequest() override { Back(); }

    engine::Ref<engine::SceneObject> nextSceneryButton, prevSceneryButton, bottomBarMenu, bottomBarGameplay;
    engine::Ref<LevelList> list;
    std::string gameplayState = "gameplay";
    /// False between a scenery step and the hide that it makes, so that the picked scenery stays.
    bool updateGroup = true;

    static void Describe(engine::TypeBuilder<ChooseMissionWindow>& type);

protected:
    void Initialize() override;
    void OnWillShow() override;
    void OnHidden() override;
    void OnDestroy() override;

private:
    void OnPurchaseSuccess(const std::string& itemID);
    void StepScenery(bool next);
    /// In the match's state, on its end screen: what the window covers is the match's closing picture.
    bool OverFinishedMatch() const;
};

/// One mission: its number, description, reward, distance, best time and score, stars and a state picture. A press
/// plays it; a locked one, which needs a car that the player does not own, offers that car.
class MissionButton : public engine::Component,
                      public ILevelButton,
                      public engine::IPointerClickHandler,
                      public engine::IPointerDownHandler {
public:
    /// The share of a reward still paid at a star count: all of it at 0 stars, 75 % at 1, 50 % at 2, none at 3.
    static int RewardForStars(int reward, int stars);

    Scoring::LevelState State() const;
    void SetState(Scoring::LevelState value);
    const std::string& LevelName() const { return levelName; }
    void SetLevelName(const std::string& value);
    void SetDescriptionKey(const std::string& key);
    void SetReward(int value);
    void SetDistance(float value);
    void SetTime(float seconds);
    int Score() const { return score; }
    void SetScore(int value);
    int StarCount() const { return starCount; }
    void SetStarCount(int value);
    /// The vehicle the level asks for: its own when configured and known, else its group's; empty for none.
    std::string LevelVehicleType() const;
    /// The level asks for a car that the player does not own.
    bool NeedsCarNotOwned() const;

    void LoadLevel() override;
    void ChangeInAppHAndlersAttachment(bool attach);

    void OnPointerClick(engine::PointerEventData& data) override;
    void OnPointerDown(engine::PointerEventData&) override {}

    std::vector<engine::Ref<engine::SceneObject>> stars{3};
    /// One per state: locked, unlocked, gold.
    std::vector<engine::Ref<engine::SceneObject>> stateParent{3};
    engine::Ref<engine::SceneObject> tick;
    engine::Ref<Velmoran::UI::Label> levelNumber, levelScore, levelTime, description, distance, reward;

    static void Describe(engine::TypeBuilder<MissionButton>& type);

protected:
    void OnDestroy() override;

private:
    void RefreshStars();
    void OnPurchaseSuccess(const std::string& itemID);
    void OnPurchaseFailed(const std::string& itemID);

    std::string levelName;
    int score = 0;
    std::int32_t state = 0;
    int starCount = 0;
};

/// The missions of the selected group, a page per vehicle type in the vehicle order, opening on the page of the
/// garage's vehicle.
class MissionList : public BaseLevelList<MissionButton> {
public:
    /// The page of the garage's vehicle in the vehicle order; unchanged when the order lacks it.
    void SetCurrentElement();
    void Refresh();
    int CurrentActiveElement() const { return currentActiveElement; }

    /// One per page, hung on the page's first element.
    std::vector<engine::Ref<engine::SceneObject>> images;

    static void Describe(engine::TypeBuilder<MissionList>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;
    std::vector<engine::Ref<engine::SceneObject>> CreateElementsForList() override;
    void SetActiveElement() override;
    engine::Ref<engine::SceneObject> CreateElement(const std::string& levelName, MissionButton& element,
                                                   const Scoring::LevelScoreData& record) override;

private:
    int currentActiveElement = -1;
};

} // namespace holdvane
