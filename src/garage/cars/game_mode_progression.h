#pragma once

#include "foundation/modules/delayed_core_module.h"
#include "match/game_mode_type.h"

#include <memory>
#include <string>

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

/// Keeps some game modes locked until the player owns enough cars. Players who had finished the tutorial before this
/// rule first ran keep every mode unlocked for good.
class GameModeProgression : public Velmoran::DelayedCoreModule {
public:
    static constexpr std::string_view LegacyUnlockKey = "GAME_MODE_LEGACY_UNLOCKED";
    static constexpr std::string_view LegacyCheckedKey = "GAME_MODE_LEGACY_Checked";

    void Initialize() override;
    void Deinitialize() override;

    /// Null before the start.
    static GameModeProgression* Instance() { return instance; }

    bool IsModeLocked(GameModeType mode) const;
    /// Cars still to own; negative when the player owns more than the mode asks.
    int GetRemainingCount(GameModeType mode) const;
    std::string GetRequiredText(GameModeType mode) const;

    /// A positive remote "GAME_MODE_REQUIRED_COUNT_" + the mode's name, else the built-in table (0 for a mode
    /// that it does not hold).
    static int RequiredCount(GameModeType mode);
    static int OwnedCarCount();

    static void Describe(engine::TypeBuilder<GameModeProgression>& type);

private:
    static inline GameModeProgression* instance = nullptr;
    std::shared_ptr<Velmoran::SmartProperty<bool>> legacyChecked;
    std::shared_ptr<Velmoran::SmartProperty<bool>> legacyUnlocked;
};

} // namespace holdvane
