#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <string>
#include <vector>

namespace holdvane {

class TutorialManager;

/// The player's progress through the first-run tutorial, and the scene's tutorials that lead them through it.
class TutorialHandler : public engine::Component {
public:
    /// True once the first-run tutorial is done. Menus, pad cancelling and the live operations stay locked before
    /// that. The level sequences own the stored flag; before they start it is read as stored, so that what starts
    /// earlier sees a new player as new and a returning one as done.
    static bool TutorialCompleted();

    /// The map's first walk to a level group after the tutorial has been shown; stored with the player's data.
    static bool ChallengesTutorialCompleted2();
    static void SetChallengesTutorialCompleted2(bool value);

    /// A finished tutorial is being played again; the menu clears it each time it comes in.
    static inline bool ReplayTutorial = false;

    /// The scene's handler; null where the scene leads no tutorial.
    static TutorialHandler* Instance() { return instance.Get(); }
    /// With a handler and the tutorial not done: the current tutorial at the step the player has reached.
    static void StartTutorial(int index);
    /// The tutorial of that name at `stepIndex` (0 is its start), its window shown; false when the scene has none
    /// of that name.
    bool StartTutorial(const std::string& name, int stepIndex);

    /// The scene's tutorials, by their names.
    std::vector<engine::Ref<TutorialManager>> tutorials;
    /// The one the first run plays.
    std::string currentTutorial;

    static void Describe(engine::TypeBuilder<TutorialHandler>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<TutorialHandler> instance;
};

} // namespace holdvane
