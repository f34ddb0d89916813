#pragma once

#include "engine/core/event.h"
#include "engine/core/ordered_map.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Button;
class Image;
class Mask;
class RectTransform;
class SceneObject;
class Slider;
class Transform;
template <class T>
class TypeBuilder;
} // namespace engine
namespace Velmoran::Effects {
class Effect;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

class CollectionCallback;
struct CollectionCallbackData;
class GameplayObjective;
class ICollectionObjective;
class ObjectivesPanel;
class RandomizedObjective;
class SequencedObjective;
enum class CompareResultType : std::int32_t;
enum class GameplayObjectiveState : std::int32_t;

/// One objective on the objectives panel: its title, a row per collection goal, a progress bar, a timer bar, the
/// squares of a sequence's stages, a main or side mark, a reward badge that slides out when the panel is set up and
/// a status colour when the objective ends. The content folds away and back with an eased height.
class ObjectivePanel : public engine::Component {
public:
    enum class Content : std::int32_t { Hide = 0, Show = 1 };

    /// One row per collection goal of the panel's objective.
    class CallBackGUI {
    public:
        CallBackGUI(engine::Ref<engine::SceneObject> row, std::shared_ptr<CollectionCallback> callback,
                    ObjectivePanel* owner);
        void SetResultType();
        void OnProgressUpdated(float progress);
        void SetCallBackStatus(CompareResultType result);
        void RemoveListeners();
        void OnDisplayTextUpdated(std::string text) { SetText(std::move(text)); }
        std::string Text() const;
        void SetText(std::string text);

        engine::Ref<engine::SceneObject> object;
        std::shared_ptr<CollectionCallback> collectionCallback;
        engine::Ref<Velmoran::UI::Label> label;
        engine::Ref<engine::Image> progressUpdatedImage;
        std::shared_ptr<CollectionCallbackData> callbackData;
        engine::Ref<ObjectivePanel> objective;
        engine::Ref<engine::RectTransform> container;
        bool listening = false;
    };

    virtual void Init(engine::Vector2 pos);
    void SetPosition(engine::Vector2 pos);
    void SetTimer();
    void DeactivateTimer();
    void SetSequencedRequired(SequencedObjective& sequence);
    void RefreshSquares(RandomizedObjective* stage);
    void ManageContent(Content content);
    /// Folds an unfolded panel and unfolds a folded one.
    void ManageContent() { ManageContent(contentHidden ? Content::Show : Content::Hide); }
    void RemoveCallbacks();
    void RewardShow(float time);
    void RewardHide();
    void SetToEndScreenPanel();
    void UpdateTime(float value) { time = value; }
    float X() const;
    float Y() const;
    bool IsNegative() const { return isNegative; }
    void SetNegative(bool value);
    bool ContentHidden() const { return contentHidden; }
    /// Forgets a fold without animating, as the owner does when the match gets ready.
    void ResetContent() { contentHidden = false; }
    bool ContentRunning() const { return contentRoutine.IsRunning(); }
    GameplayObjectiveState State() const { return state; }
    const std::vector<std::unique_ptr<CallBackGUI>>& Rows() const { return callbackChilds; }
    float Height() const;

    // Set by the builder.
    std::shared_ptr<GameplayObjective> referencedObjective;
    std::shared_ptr<SequencedObjective> sequencedObjective;
    std::shared_ptr<GameplayObjective> collectionObjective;
    bool isOptional = false;
    bool isDependant = false;
    bool isSequenced = false;
    int TimeLimit = 0;

    // Display.
    engine::Ref<Velmoran::UI::Label> objectivesLabel, percent, requiredTimeLabel, requiredLabel, minRequiredSequence,
        endlessIndexLabel, rewardLabel;
    engine::Ref<engine::SceneObject> timer, callbackTemplate, obligatory, side, endlessObj, squaresParent,
        rewardLimitless;
    engine::Ref<engine::Transform> callbackAnchor;
    engine::Ref<engine::Image> status, timerBar, progressBar, percentImage, circle, rewardIco, background;
    engine::Ref<engine::RectTransform> sequencedStatus;
    std::vector<engine::Ref<engine::Image>> squares;
    std::vector<engine::Color> squareStatesColor;
    engine::Color negativeColor{1, 0.3f, 0.25f, 1}, positiveColor{0.3f, 0.9f, 0.4f, 1}, mainColor{1, 1, 1, 1};
    engine::Ref<engine::Mask> mask;
    bool destroying = false;
    float rewardWidth = 90;

    int completedObjectives = 0;
    int allObjectives = 0;
    std::string startTitle;
    float time = 0;

    engine::Event<> ManageContentEnd;
    /// Every main objective that ends.
    static inline engine::Event<GameplayObjective&> ObjectiveEnded;

    static void Describe(engine::TypeBuilder<ObjectivePanel>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    friend class CallBackGUI;
    void SetTitle();
    void InitializeReward(GameplayObjective& objective);
    void OnStatusUpdated(GameplayObjective& objective);
    void DestroyMe(GameplayObjective& objective);
    void OnSequencedCurrentChanged(RandomizedObjective* stage);
    void SequenceUpdated(GameplayObjective& stage);
    void UnFoldSequence();
    void SetSquare(int index, int colour);
    void Leave(GameplayObjective& objective);
    ObjectivesPanel* Owner() const;
    engine::Routine CreateTimer();
    engine::Routine TimerSmoothing();
    engine::Routine ManageContentCor(Content content);
    engine::Routine RewardRoutine(bool show, float time);

    engine::Ref<engine::RectTransform> rect;
    engine::Ref<engine::Button> button;
    float originalSize = 0;
    float fullSize = 0;
    bool contentHidden = false;
    bool isNegative = false;
    bool startSquares = true;
    bool hasID = false;
    bool endless = false;
    GameplayObjectiveState state{};
    std::vector<std::unique_ptr<CallBackGUI>> callbackChilds;
    std::vector<std::weak_ptr<GameplayObjective>> listened;
    engine::Routine contentRoutine, rewardRoutine;
};

void Describe(engine::TypeBuilder<ObjectivePanel::Content>& type);

/// The panel-based presentation of the match's objectives: one `ObjectivePanel` per objective under a main and a
/// side header, a slide-in effect, and folding of every panel at once.
class ObjectivesPanel : public engine::Component {
public:
    /// Builds, keeps, places and forgets the panels of the referee's objectives.
    class ObjectivesGUI {
    public:
        explicit ObjectivesGUI(ObjectivesPanel& mainPanel);
        void InitializePanels(std::vector<std::shared_ptr<GameplayObjective>> list);
        void CreatePanels();
        void Remove(GameplayObjective* objective);
        void Rebuild();
        void RebuildSequence(ObjectivePanel& panel);
        void BuildSequence(const std::vector<std::shared_ptr<GameplayObjective>>& list, ObjectivePanel* panel);
        /// Main panels first, then side panels; hides every panel's timer.
        std::vector<engine::Ref<engine::SceneObject>> GetAllPanels();
        const std::vector<std::shared_ptr<GameplayObjective>>& Objectives() const { return objectives; }
        const engine::OrderedMap<GameplayObjective*, engine::Ref<ObjectivePanel>>& Panels() const { return panels; }
        engine::Vector2 PositionOf(GameplayObjective* objective) const;

        int sideObjectives = 0;
        int mainObjectives = 0;

        /// Raised once the panels were built.
        static inline engine::Event<> PanelsInitialized;

    private:
        ObjectivePanel* NewPanel();
        bool Add(GameplayObjective* key, ObjectivePanel& panel);
        void BuildTimeLimits();
        void BuildCollections();
        void AssignPositions(float x, float y);
        void Relocate(bool destroyingTest);

        engine::OrderedMap<GameplayObjective*, engine::Ref<ObjectivePanel>> panels;
        engine::OrderedMap<GameplayObjective*, engine::Vector2> panelsPositions;
        engine::Ref<engine::SceneObject> panelTemplate;
        engine::Ref<engine::Transform> collectionObjectsParent;
        std::vector<std::shared_ptr<GameplayObjective>> objectives;
        ObjectivesPanel* mainPanel;
        engine::Vector2 currentPosition{0, 0};
    };

    static engine::Ref<ObjectivesPanel> Instance() { return instance; }

    bool HasSideObjectives() const { return hasSideObjectives; }
    bool HasMainObjectives() const { return hasMainObjectives; }
    void SetHasSideObjectives(bool value);
    void SetHasMainObjectives(bool value);
    void SetPanel();
    /// Builds the panels five frames after it starts.
    engine::Routine InitializePanels();
    void StartPanels() { StartRoutine(InitializePanels()); }
    void ManageEveryPanelContent();
    ObjectivesGUI* GUI() const { return objectivesGUI.get(); }
    int PanelCount() const { return objectivesGUI ? static_cast<int>(objectivesGUI->Panels().size()) : 0; }

    engine::Ref<engine::SceneObject> objectivePanel;
    engine::Ref<engine::Transform> collectionObjectivesParent;
    engine::Ref<engine::RectTransform> bottomBackground;
    engine::Ref<engine::SceneObject> sideObjectives;
    engine::Ref<engine::SceneObject> mainObjectives;
    engine::Ref<Velmoran::Effects::Effect> slideEffect;
    /// Builds the panels by itself when the match is ready.
    bool buildOnReady = true;

    static void Describe(engine::TypeBuilder<ObjectivesPanel>& type);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void OnGameReady();

    std::unique_ptr<ObjectivesGUI> objectivesGUI;
    bool hasSideObjectives = false;
    bool hasMainObjectives = false;
    bool hookedProgress = false;
    ObjectivePanel::Content contents = ObjectivePanel::Content::Hide;

    static inline engine::Ref<ObjectivesPanel> instance;
};

/// A text row of one objective with its completed and failed marks.
class ObjectivesPanelEntry : public engine::Component {
public:
    void SetText(const std::string& text);
    virtual void SetStatus(GameplayObjectiveState value);
    virtual void SetCollectionEntries(ICollectionObjective&) {}
    virtual void SetTimeCallback(float, std::function<float()>) {}
    virtual void UpdateTimer() {}
    virtual void InitDisplay() {}

    engine::Ref<Velmoran::UI::Label> displayText;
    engine::Ref<engine::Image> statusBG, statusCompleted, statusFailed;
    std::shared_ptr<GameplayObjective> referencedObjective;

    static void Describe(engine::TypeBuilder<ObjectivesPanelEntry>& type);
};

/// A row of one collection goal: its name and how much of it is collected.
class CollectionObjectiveEntry : public ObjectivesPanelEntry {
public:
    void SetCallbackData(std::shared_ptr<CollectionCallbackData> value);
    void OnProgressUpdated(float progress);
    void OnProgressComplete(CompareResultType result);
    void InitDisplay() override;

    std::shared_ptr<CollectionCallbackData> data;
    engine::Ref<Velmoran::UI::Label> typeText;
    engine::Ref<engine::Image> image;
    std::vector<engine::Color> color{engine::Color32{113, 184, 184, 255}, engine::Color32{180, 186, 86, 255}};

    static void Describe(engine::TypeBuilder<CollectionObjectiveEntry>& type);

protected:
    void OnCreate() override;
};

/// A row with a slider of the time an objective has left.
class UniversalObjectivesPanelEntry : public ObjectivesPanelEntry {
public:
    void SetStatus(GameplayObjectiveState value) override;
    void SetTimeCallback(float duration, std::function<float()> time) override;
    void UpdateTimer() override;
    void ClearMap() {}

    engine::Ref<engine::Slider> timeSlider;
    float objectiveDuration = 0;
    std::function<float()> GetObjectiveTime;

    static void Describe(engine::TypeBuilder<UniversalObjectivesPanelEntry>& type);
};

} // namespace holdvane
