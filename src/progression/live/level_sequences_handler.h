#pragma once

#include "foundation/modules/delayed_core_module.h"
#include "framework/config/config_node.h"
#include "framework/util/authoring_attributes.h"
#include "match/level_groups.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

/// Levels played one after another with no menu between them: the first-run tutorial, or a sequence run at every
/// start. The stage is kept in the configured entry for the whole run of the game.
class LevelSequenceSettings {
public:
    std::string ID;
    std::vector<LevelGroupAndName> levels;
    /// Starts again from the first level after the last, and so is never finished.
    bool IsEndless = false;
    /// The menu follows the last level.
    bool MainAfter = true;
    /// The level being played; -1 before the first.
    std::int32_t CurrentStage = -1;

    /// True while the last level is played, and at once for a finite sequence without levels.
    bool IsSequenceFinished() const { return IsAtLastStep(); }
    bool IsAtLastStep() const;
    /// Moves to the next level and makes it the level of the next match.
    void AdvanceStage();
    /// Loads the next level, or ends the sequence after its last one. True when a level is loading or the menu is
    /// on its way; false when the caller must go on by itself. With `supportAbort`, a change of the chosen level
    /// before the level has loaded makes the loaded match end the sequence (see `ClearTrigger`).
    bool LoadNext(bool supportAbort);

    /// The chosen level changed after the sequence had launched its own.
    static bool AbortExecution() { return abortExecution; }
    static bool AbortExecutionTriggered() { return abortExecutionTriggered; }
    /// Takes the watch off the chosen level; when it fired, the active sequence ends.
    static void ClearTrigger();

    static void Describe(engine::TypeBuilder<LevelSequenceSettings>& type);

private:
    static void ArmWatch();

    static inline bool abortExecution = false;
    static inline bool abortExecutionTriggered = false;
};

class LevelSequencesConfigNode : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_LevelSequencesSettings";
    static constexpr std::string_view DefaultFileName = "LevelSequencesConfig";
    std::string Key() const override { return std::string(ConfigKey); }

    /// Run at every start once the tutorial is done or switched off; empty for none.
    std::string OnLaunchSequence;
    std::string TutorialSequence;
    /// Taken in place of `TutorialSequence` while the second tutorial generation is on.
    std::string TutorialV2Sequence;
    std::vector<std::shared_ptr<LevelSequenceSettings>> sequenceList;

    /// Null when no entry has this id.
    std::shared_ptr<LevelSequenceSettings> GetSequence(std::string_view id) const;
    std::vector<std::string> GetAllIDs() const;

    static void Describe(engine::TypeBuilder<LevelSequencesConfigNode>& type);
};

/// Marks a field whose value is one of the configured level sequences' ids, for the authoring tools.
struct LevelSequenceSelectorAttribute : Velmoran::SelectorAttribute {
    /// The node whose sequences are offered; with none set, the configuration's node is looked up and kept.
    mutable std::shared_ptr<LevelSequencesConfigNode> config;
    /// The sequences' ids in list order; empty while no node is at hand.
    std::vector<std::string> Elements() const;
};

/// Chooses at start-up the level sequence to play before the menu (the tutorial while it is not completed, else the
/// launch sequence, else none) and owns the tutorial's stored progress. Its "Tutorial_Menu_Completed" is the
/// game-wide answer to whether the first-run tutorial is done.
class LevelSequencesHandler : public Velmoran::DelayedCoreModule {
public:
    static constexpr std::string_view GameplayTutorialCompletedKey = "Tutorial_Completed";
    static constexpr std::string_view MenuTutorialCompletedKey = "Tutorial_Menu_Completed";
    static constexpr std::string_view StepIndexKey = "Tutorial_StepIndex";
    static constexpr std::string_view TutorialVariantKey = "Tutorial_Variant";
    /// What skipping the second-generation tutorial pays once, in "ChallengeProgress".
    static constexpr int SkippedTutorialReward = 100;

    ~LevelSequencesHandler() override;

    void Initialize() override;
    void Deinitialize() override;

    static LevelSequencesHandler* Instance() { return instance; }
    static const std::shared_ptr<LevelSequencesConfigNode>& Config() { return config; }
    static const std::shared_ptr<LevelSequenceSettings>& ActiveSequence() { return activeSequence; }
    /// The stored tutorial variant; empty before the start or when none was drawn.
    static std::string TutorialVariant();
    /// Logged, since which sequence runs decides what the player sees before the menu.
    static void SetActiveSequence(std::shared_ptr<LevelSequenceSettings> sequence);
    /// A sequence was chosen at start-up; the menu and the end screen start tutorial steps only while it is set.
    static bool PlayTutorial() { return playTutorial; }

    /// The player skipped the second-generation tutorial in a level: its levels count as done, and a player who
    /// had not finished the menu tutorial either is paid once.
    static void CompletedTutorialV2();
    /// The tutorial from its first level again.
    static void RepeatTutorial();

    bool MenuTutorialCompleted() const;
    std::int32_t StepIndex() const;
    void SetStepIndex(std::int32_t index);

    static void Describe(engine::TypeBuilder<LevelSequencesHandler>& type);

private:
    friend class LevelSequenceSettings;

    static std::string TutorialId();
    void BindProperties();
    /// The tutorial is off, done or unconfigured: the launch sequence, or nothing with both flags set.
    void ChooseWithoutTutorial();

    static inline LevelSequencesHandler* instance = nullptr;
    static inline std::shared_ptr<LevelSequencesConfigNode> config;
    static inline std::shared_ptr<LevelSequenceSettings> activeSequence;
    static inline bool playTutorial = false;

    std::shared_ptr<Velmoran::SmartProperty<bool>> gamePlayTutorialCompleted;
    std::shared_ptr<Velmoran::SmartProperty<bool>> menuTutorialCompleted;
    std::shared_ptr<Velmoran::SmartProperty<std::int32_t>> stepIndex;
    std::shared_ptr<Velmoran::SmartProperty<std::string>> tutorialVariant;
};

} // namespace holdvane
