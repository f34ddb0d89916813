#pragma once

#include <memory>

namespace holdvane {

class LootCrate;
class LootCrateItem;

/// The state of one crate's presentation on the opening stage: which reward shows, how fast, and whether the player
/// skipped it. A skip grants every reward not granted yet, so that however a presentation ends the crate is paid
/// out in full exactly once.
class LootCrateController {
public:
    LootCrateController(std::shared_ptr<LootCrate> crate, float displaySpeed);

    /// The reward after the current one, when there is one.
    bool TryGetNextItem(std::shared_ptr<LootCrateItem>& item) const;
    /// The reward before the current one, when there is one.
    bool TryGetPreviousItem(std::shared_ptr<LootCrateItem>& item) const;
    /// Grants what is still owed, clears the reward visuals and disposes of the crate model; once only.
    void SkipOpeningSequence();

    /// Progress per second of every presentation step.
    float displaySpeed = 2.5f;
    std::shared_ptr<LootCrate> crate;
    int CurrentItemIndex = 0;
    /// Only ever goes from false to true.
    bool Skip = false;
};

} // namespace holdvane
