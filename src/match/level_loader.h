#pragma once

#include "engine/core/event.h"

#include <string_view>

namespace holdvane {

/// Starts playing the level of the gameplay settings: switches to the gameplay state, or changes the level inside a
/// running match.
class LevelLoader {
public:
    static constexpr std::string_view GameplayStateName = "gameplay";

    /// The callers set the gameplay settings first.
    static void LoadLevel();
    static void ChangeLevelInGame();
    static bool IsGameplayState();

    /// A level was asked for and has not finished loading.
    static bool IsLevelLoading() { return isLevelLoading; }
    static void SetLevelLoading(bool loading) { isLevelLoading = loading; }

    static inline engine::Event<> LevelSelected;

private:
    static inline bool isLevelLoading = false;
};

} // namespace holdvane
