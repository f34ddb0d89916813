#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <string>
#include <vector>

namespace holdvane {

/// A scene's step-by-step tutorial: while it runs the match is not skipped early, and a lost focus stops the clock
/// as well as the sound. It remembers what its steps switched on, so that a reset hides it all again.
class TutorialManager : public engine::Component {
public:
    static inline engine::Ref<TutorialManager> Instance;
    /// Set once a tutorial of this kind has started in this run.
    static inline bool TutorialStarted = false;
    /// Whether a tutorial runs now.
    static bool Running() { return static_cast<bool>(Instance); }

    /// Starts at `step` (0 is the start). On a desktop the match HUD turns to the keyboard's legend first, which
    /// is what the messages talk about.
    void StartAt(int step);
    /// On to the step after the current one.
    void NextStep();
    /// The current step waits for the player to buy an upgrade: the next one bought, of a car or of its wheels,
    /// moves the tutorial on, once.
    void WaitForUpgrade();
    bool WaitsForUpgrade() const { return waitingForUpgrade; }
    /// Lines the tutorial's car up third in the sequence being edited and shows it in the garage's slot for it.
    /// False without a sequence of three places.
    bool AddCarToSequence(const std::string& vehicle);
    /// Back to the start: its messages hidden and every object a step switched on switched off again.
    void ResetTutorial();
    /// A step switches an object on through this, so that a reset can take it back.
    void Activate(engine::Ref<engine::SceneObject> object);
    /// The car sounds stop while the tutorial pauses the match, and come back with it.
    static void Pause();
    static void Resume();

    int Step() const { return step; }

    /// The name the tutorial handler starts it by.
    std::string tutorialName;
    /// The window shown when it starts; empty for none.
    std::string windowKey;

    static void Describe(engine::TypeBuilder<TutorialManager>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void OnUpgradeBought();
    void StopWaitingForUpgrade();

    std::vector<engine::Ref<engine::SceneObject>> activated;
    int step = 0;
    bool waitingForUpgrade = false;
};

} // namespace holdvane
