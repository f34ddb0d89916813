#pragma once

#include "engine/canvas/event_system.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {
class Image;
class RectTransform;
class SceneObject;
template <class T>
class TypeBuilder;
} // namespace engine
namespace Velmoran::UI {
class Label;
}
namespace holdvane::Scoring {
struct LevelScoreData;
enum class LevelState;
} // namespace holdvane::Scoring

namespace holdvane {

class ScrollRectSnap;

/// What a button of a level list does when pressed.
class ILevelButton {
public:
    virtual ~ILevelButton() = default;
    virtual void LoadLevel() = 0;
};

/// A level name's number: "level7" is 7; -1 when what is left after taking out every "level" is no number.
int LevelIdOfName(const std::string& name);

/// The page a level list opens on: that of the level before the first locked one after the first, or page 0 when no
/// level after the first is locked.
int PageOfFirstLocked(const std::vector<std::shared_ptr<Scoring::LevelScoreData>>& records, int elementsPerPage);

/// One level of a `LevelList`: its number, best score and time, stars and a background by state. A locked level
/// looks and plays like an unlocked one; a press loads it.
class LevelButton : public engine::Component,
                    public ILevelButton,
                    public engine::IPointerClickHandler,
                    public engine::IPointerDownHandler {
public:
    Scoring::LevelState State() const;
    /// Also shows the background of the state.
    void SetState(Scoring::LevelState value);
    const std::string& LevelName() const { return levelName; }
    void SetLevelName(const std::string& value);
    void SetTime(float seconds);
    int Score() const { return score; }
    void SetScore(int value);
    int StarCount() const { return starCount; }
    /// Shows the one star object of the count; none for 0.
    void SetStarCount(int value);

    void LoadLevel() override;
    void SetVehicleType(int vehicle) { vehicleType = vehicle; }
    /// Greys the backgrounds when this level asks for a later vehicle kind than the one given.
    void UpdateVehicleType(const std::string& currentVehicle);
    void ChangeInAppHAndlersAttachment(bool attach);

    void OnPointerClick(engine::PointerEventData& data) override;
    void OnPointerDown(engine::PointerEventData&) override {}

    /// One per star count 1, 2 and 3.
    std::vector<engine::Ref<engine::SceneObject>> stars{3};
    /// 1 the normal background, 2 the gold one; 0 never shows.
    std::vector<engine::Ref<engine::Image>> backGrounds{3};
    engine::Ref<engine::SceneObject> lockedState;
    engine::Ref<Velmoran::UI::Label> levelNumber, levelNumberSmall, levelScore, levelTime;
    std::string levelGroup;
    int levelID = -1;
    int vehicleType = 0;

    static void Describe(engine::TypeBuilder<LevelButton>& type);

protected:
    void OnDestroy() override;

private:
    void RefreshBackgrounds();
    void RefreshStars();
    void OnPurchaseSuccess(const std::string& itemID);
    void OnPurchaseFailed(const std::string& itemID);

    std::string levelName;
    int score = 0;
    int starCount = 0;
    std::int32_t state = 0;
};

/// The paged list of the levels of one level group, for the selected difficulty and vehicle: a pool of buttons
/// spread over pages, filled from the stored records each time its window is about to show, and paged to the first
/// locked level.
class LevelList : public engine::Component {
public:
    /// Builds the pool on the first call, then fills it.
    void InitList();
    void ReloadList() { InitList(); }
    /// Grows the pool size to the largest group of any difficulty and vehicle, then fills the list.
    void UpdateList();
    void UpdateAllLevelData();
    /// The buttons in use, as long as the group's level list; empty when the group has no levels or records.
    const std::vector<engine::Ref<LevelButton>>& CurrentButtons() const { return currentButtons; }
    const std::vector<engine::Ref<engine::SceneObject>>& Pages() const { return listPages; }
    const std::string& LevelGroup() const { return levelGroup; }

    engine::Ref<engine::SceneObject> listElement;
    engine::Ref<engine::SceneObject> pageElement;
    engine::Ref<ScrollRectSnap> scrollRectSnap;
    /// Whose content holds the pages.
    engine::Ref<engine::RectTransform> scroll;
    engine::Ref<Velmoran::UI::Label> levelGroupName;
    int elementsPerPage = 10;
    int maxElementCount = 180;

    static void Describe(engine::TypeBuilder<LevelList>& type);

private:
    void Init();
    void InstantiateElementPool();
    void CreateElementsForList();
    void CreateElement(const std::string& name, LevelButton& button, const Scoring::LevelScoreData& record);
    void SetActiveElement();
    void LoadLevelData(const std::string& group, const std::string& difficulty, const std::string& vehicle);

    std::vector<engine::Ref<LevelButton>> listElements;
    std::vector<engine::Ref<engine::SceneObject>> listPages;
    std::vector<engine::Ref<LevelButton>> currentButtons;
    std::vector<std::shared_ptr<Scoring::LevelScoreData>> records;
    std::string levelGroup, gameDifficulty, vehicleType;
    bool init = false;
};

/// The common part of the generic level lists: a pool of elements over pages, built once the game has started,
/// filled from the stored records whenever the selection, an unlock or a match changes them.
class LevelListBase : public engine::Component {
public:
    void InitList();
    /// Grows the pool size to the largest group, then fills the list.
    void UpdateList();
    void UpdateAllLevelData();
    void ReloadList() { Init(); }
    int PoolSize() const { return static_cast<int>(listObjects.size()); }

    /// Raised at each `InitList`.
    static inline engine::Event<> LevelListInitialized;

    engine::Ref<engine::SceneObject> listElement;
    engine::Ref<engine::SceneObject> pageElement;
    engine::Ref<ScrollRectSnap> scrollRectSnap;
    engine::Ref<engine::RectTransform> scroll;
    int elementsPerPage = 10;
    int maxElementCount = 0;

protected:
    void OnStart() override;
    void OnDestroy() override;

    void Init();
    /// The element objects that got a level, as long as the group's level list; empty for none.
    virtual std::vector<engine::Ref<engine::SceneObject>> CreateElementsForList();
    virtual void SetActiveElement();
    /// Fills one element of the pool with a level.
    virtual engine::Ref<engine::SceneObject> CreateElementAt(const std::string& levelName, int poolIndex,
                                                             const Scoring::LevelScoreData& record) = 0;
    /// Finds the element of the list's type on a new pool object.
    virtual void AddToPool(engine::SceneObject& element) = 0;

    std::vector<engine::Ref<engine::SceneObject>> listObjects;
    std::vector<std::shared_ptr<Scoring::LevelScoreData>> records;
    std::string levelGroup, gameDifficulty, vehicleType;

private:
    void InstantiateElementPool();
    void Unsubscribe();
    bool listening = false;
};

/// A paged list of level elements of type `T`.
template <class T>
class BaseLevelList : public LevelListBase {
public:
    const std::vector<engine::Ref<T>>& Elements() const { return listElements; }

protected:
    virtual engine::Ref<engine::SceneObject> CreateElement(const std::string& levelName, T& element,
                                                           const Scoring::LevelScoreData& record) = 0;

    engine::Ref<engine::SceneObject> CreateElementAt(const std::string& levelName, int poolIndex,
                                                     const Scoring::LevelScoreData& record) override {
        if (poolIndex < 0 || poolIndex >= static_cast<int>(listElements.size()) || !listElements[poolIndex])
            return {};
        return CreateElement(levelName, *listElements[poolIndex], record);
    }
    void AddToPool(engine::SceneObject& element) override;

    std::vector<engine::Ref<T>> listElements;
};

/// A title and the stars collected over the most there are, as "12/45", with an opacity for cross-fades.
class StarDisplay : public engine::Component {
public:
    std::string TitleKey() const;
    void SetTitleKey(const std::string& key);
    int StarCount() const { return starCount; }
    void SetStarCount(int value);
    int StarMax() const { return starMax; }
    void SetStarMax(int value);
    float Opacity() const { return opacity; }
    /// Clamped to 0..1; fades both labels from their own colours.
    void SetOpacity(float value);
    void ResetColor();
    static engine::Color SetOpacityPercentage(engine::Color colour, float opacity);

    engine::Ref<Velmoran::UI::Label> titleFont, starCountFont;
    engine::Color defaultTitleColor{1, 1, 1, 1}, defaultCountColor{1, 1, 1, 1};

    static void Describe(engine::TypeBuilder<StarDisplay>& type);

protected:
    void OnCreate() override;

private:
    void ShowCount();

    int starCount = 0;
    int starMax = 0;
    float opacity = 1;
};

/// One star display per difficulty of a level group, taking turns by cross-fading.
class AnimatedStarDisplay : public engine::Component {
public:
    const std::vector<engine::Ref<StarDisplay>>& StarLabels() const { return starLabels; }

    engine::Ref<StarDisplay> starDisplay;
    std::string levelGroup;
    float animationTime = 1; ///< s of each fade
    float displayTime = 3;   ///< s each display stays
    int starsPerLevel = 3;

    static void Describe(engine::TypeBuilder<AnimatedStarDisplay>& type);

    /// The stars won on the group's levels at a difficulty, by the car type being driven; 0 before the game has
    /// started, when the records are not read yet.
    static int CollectedStars(const std::string& levelGroup, const std::string& difficulty);

protected:
    void OnStart() override;
    /// Counts the stars again each time the card shows, as a level played since may have won some.
    void OnEnable() override;

private:
    engine::Routine CrossFade();
    engine::Routine Fade(engine::Ref<StarDisplay> label, float target, float time);

    std::vector<engine::Ref<StarDisplay>> starLabels;
    /// The labels that count a difficulty's stars, with that difficulty.
    std::vector<std::pair<engine::Ref<StarDisplay>, std::string>> counted;
};

} // namespace holdvane
