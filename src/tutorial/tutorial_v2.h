#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <optional>
#include <string>
#include <vector>

namespace holdvane {

/// The code-driven tutorial of a match: it writes its main message for the tutorial's HUD and may hold the player
/// until a message is confirmed or its time-out has passed. While it waits, the car and the pad's match inputs are
/// held and the match counts as not in play.
class TutorialV2 : public engine::Component {
public:
    static inline engine::Ref<TutorialV2> Instance;

    /// Whether the running tutorial waits for the player; false without one.
    static bool RunningAwaitsConfirm() { return Instance && Instance->IsAwaitingConfirm(); }
    /// Its confirmation flag is set, or the message's time-out (game time) has not passed.
    bool IsAwaitingConfirm() const;

    /// The main message that the tutorial's HUD shows; empty for none.
    static const std::string& MessageMain() { return messageMain; }
    static void SetMessageMain(std::string text);
    static inline engine::Event<const std::string&> MessageMainChanged;

    /// Shows `text` as the main message; with `confirm` the player is held until `Confirm`, and with a
    /// `timeOut` (seconds of game time) until then.
    void ShowMessage(std::string text, bool confirm, float timeOut);
    /// The player has confirmed the message: nothing holds them any more.
    void Confirm();
    /// Lets the player drive or holds the car, for every input of the match.
    static void SetCanDrive(bool canDrive);
    /// Stops the running tutorial: it no longer holds the player, and its message and step objects go.
    void Interrupt();

    /// Objects that belong to the running step; they are switched off when the tutorial is interrupted.
    std::vector<engine::Ref<engine::SceneObject>> stepObjects;

    static void Describe(engine::TypeBuilder<TutorialV2>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static inline std::string messageMain;
    bool awaitingConfirm = false;
    std::optional<double> messageTimeOut; ///< game time until which the message holds the player
};

} // namespace holdvane
