#pragma once

#include "engine/core/event.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"
#include "worldmap/progress/level_config.h"

#include <string>
#include <vector>

namespace engine {
class CanvasGroup;
class Image;
class RectTransform;
class SceneObject;
class Transform;
} // namespace engine
namespace Velmoran::UI {
class HudWindow;
class Label;
} // namespace Velmoran::UI

namespace holdvane {
class ChallengesRectSnap;
}

namespace holdvane::VoxelLevel {

class WorldLevelButton;

/// The menu's frame over the world map: one page per level group in a pager, each with its group's level buttons,
/// the group's title, the page counter and what opens a locked group. Paging drives the map car to the group, and
/// the car's stop checks whether the group can open.
class WorldFrame : public engine::Component {
public:
    static inline engine::Ref<WorldFrame> Instance;
    /// Set when a challenge was launched from the frame; cleared when the menu is entered.
    static inline bool IsChallenge = false;
    /// The levels and best results of the group being loaded.
    static inline std::vector<std::string> levelsName;
    static inline std::vector<float> levelsPercentage;
    /// Raised each time the main menu is entered; the map pieces and the map car initialise on the first.
    static inline engine::Event<> Initialized;

    static void Show();
    static void Hide();
    static void ResetParent();
    static void SetParent(engine::Transform& parent);
    static void SlideInStatic();
    static void SlideOutStatic();
    static void WorldNext();
    static void WorldPrevious();
    /// Opens the group when the player's challenge progress reaches its unlock value; nothing is spent.
    static void CheckUnlockLevelGroup(const LevelGroup& levelGroup);
    /// The check for the group the map car stands on.
    static void CheckUnlockedWorlds();
    static void LoadLevelData(const std::string& levelGroup, const std::string& gameDifficulty,
                              const std::string& vehicleType);
    static void PrepareLevels();
    /// The second tutorial's step on the map: with the pager still on the tutorial's page (the first), input rests
    /// a moment and the pager moves on to the first group of levels.
    static void TutorialV2();
    /// Back in the menu from a challenge chosen here: pages the menu to the challenges page, and tells whether it
    /// did, so that the menu opens there instead of on its first page.
    static bool ReopenChallenges();

    void SlideIn();
    void SlideOut();
    void KillSlide();
    /// `levelNumber` -1 leaves the number as it is.
    void AssignButtonValues(WorldLevelButton& button, int levelNumber, float percent);
    /// The button of that level of that group, if the frame has it.
    void AssignButtonValues(const std::string& groupName, int index, float percent);
    void RaiseUnlockEvent(const LevelGroup& group);
    engine::SceneObject& PopButton();
    void PushButton(engine::SceneObject& button);
    const std::vector<engine::Ref<WorldLevelButton>>& ActiveButtons() const { return activeButtons; }
    /// The buttons of one group, in level order.
    std::vector<engine::Ref<WorldLevelButton>> ButtonsOf(const std::string& groupName) const;
    /// Pages built so far.
    int PageCount() const { return pageCount; }
    bool PagesBuilt() const { return pagesBuilt; }

    engine::Event<const LevelGroup&> LevelGroupUnlocked;
    engine::Event<> OnFrameIn, OnFrameOut, BeginLevelChange;

    engine::Ref<Velmoran::UI::HudWindow> worldPanel;
    engine::Ref<Velmoran::UI::HudWindow> window;
    engine::Ref<ChallengesRectSnap> horizontalRectSnap;
    engine::Ref<ChallengesRectSnap> challengesRectSnap;
    engine::Ref<engine::RectTransform> scrollView;
    engine::Ref<engine::RectTransform> content;
    engine::Ref<engine::RectTransform> frame;
    engine::Ref<engine::Transform> levelButtonsHolder;
    engine::Ref<engine::SceneObject> levelButton;
    engine::Ref<engine::SceneObject> buttonHolderTemplate;
    engine::Ref<Velmoran::UI::Label> groupNameLabel;
    engine::Ref<Velmoran::UI::Label> mapCountLabel;
    engine::Ref<Velmoran::UI::Label> currentMapIndexLabel;
    engine::Ref<Velmoran::UI::Label> currencyNeedAmount;
    engine::Ref<engine::SceneObject> needed;
    engine::Ref<engine::CanvasGroup> neededGroup;
    engine::Ref<engine::Image> frameBck;
    engine::Color unlockedColor{1, 1, 1, 1};
    engine::Color lockedColor{0, 0, 0, 1};
    engine::Ref<engine::SceneObject> worldFrameBck;
    engine::Ref<engine::SceneObject> pauseFrameBck;
    /// The group whose page holds the tutorial's play element instead of level buttons; none when empty.
    std::string tutorialName;
    engine::Ref<engine::SceneObject> playTutorial;
    float minX = -1e9f, maxX = 1e9f; ///< canvas units about the scroll view, where pages show
    float slideSpeed = 20;           ///< canvas units per frame
    engine::Vector3 tutorialFrameSize{800, 400, 0};

    static void Describe(engine::TypeBuilder<WorldFrame>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnFrame() override;

private:
    void OnSnapped(int index);
    void SetCarMovement(int index);
    void SetCurrentLevelGroup(int index);
    void CreatebuttonsOnInit();
    engine::Routine BuildPages();
    void AddButtons(const std::string& groupName);
    void MenuEnter();
    void MenuLeave();
    void OnWorldPanelShown();
    engine::Routine UnlockButtons(std::vector<engine::Ref<WorldLevelButton>> buttons, std::vector<float> results);
    engine::Routine SlideInRoutine();
    engine::Routine SlideOutRoutine();
    static engine::Routine TutorialStep();
    void ShowCounter(int index);

    float height = 0;
    engine::Vector3 outPos{0};
    engine::Ref<engine::Transform> startParent;
    std::vector<engine::Ref<engine::SceneObject>> buttonsSpawn;
    std::vector<engine::Ref<WorldLevelButton>> activeButtons;
    std::string levelGroup;
    std::vector<engine::Ref<engine::CanvasGroup>> pages;
    engine::Routine slide;
    int pageCount = 0;
    bool pagesBuilt = false;
    static inline bool reopenChallenges = false;
    /// Pages that could not be filled are reported once a run.
    static inline std::vector<std::string> reportedPages;
};

} // namespace holdvane::VoxelLevel
