#pragma once

#include <memory>

namespace holdvane {

class CarSequence;

/// The garage's editor of the player's car sequences. The sequence it shows stays readable after the garage has
/// gone, so that a match knows which car the player lined up last.
class CarSequenceUI {
public:
    /// The sequence being edited; before the editor first opened one, the player's first sequence (null when the
    /// player has none).
    static const std::shared_ptr<CarSequence>& CurrentSequence();
    static void SetCurrentSequence(std::shared_ptr<CarSequence> sequence) { currentSequence = std::move(sequence); }

private:
    static inline std::shared_ptr<CarSequence> currentSequence;
};

} // namespace holdvane
