#pragma once

namespace holdvane {

/// Starts the level that `GameplaySettings` describes.
class LevelLoader {
public:
    static constexpr const char* gameplayStateName = "gameplay";

    /// True while the app is in the gameplay state.
    static bool IsGameplayState();
};

} // namespace holdvane
