#pragma once

#include "framework/states/state.h"

#include <functional>
#include <vector>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// The app state shown while a connection that the game requires is missing. The connection check marks the app
/// disconnected and leaves what to do once the player is back in the menu; a retry control calls
/// `CheckConnectionAndLoadMenu`, which carries the start-up on to the menu when the connection is back.
class DisconnectedState : public Velmoran::States::State {
public:
    static constexpr std::string_view FailedSound = "OptionFailed";
    /// The window of this state, with its retry and quit buttons.
    static constexpr std::string_view WindowKey = "NoConnection";

    /// Run once, in the order added, when the menu next becomes active.
    static inline std::vector<std::function<void()>> OnReconnected;

    /// A connection check has failed since the last successful retry.
    static bool Disconnected() { return disconnected; }
    /// Connection checks pass without testing for the rest of the run.
    static bool DebugIgnore() { return debugIgnore; }

    static void SetDisconnected() { disconnected = true; }
    /// Runs and forgets the kept reconnect actions.
    static void HandleOnReconnected();
    /// Checks again without a reconnect action: a failure plays the failed sound and stays here, a success goes on
    /// towards the menu.
    static void CheckConnectionAndLoadMenu();
    static void ActivateDebugIgnore();
    /// The check that switches here on failure.
    static bool ValidateConnectionWithAutoUnload();

    /// The windows of the menu cannot stay over this state.
    void BecameActive(Velmoran::States::State* previousActiveState) override;

    static void ResetForRestart();

    static void Describe(engine::TypeBuilder<DisconnectedState>& type);

private:
    static inline bool disconnected = false;
    static inline bool debugIgnore = false;
};

} // namespace holdvane
