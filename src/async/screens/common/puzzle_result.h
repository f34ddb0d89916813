#pragma once

#include <cstdint>
#include <memory>
#include <utility>

namespace engine {
class Texture;
}

namespace QORVX {

/// One player's outcome of a puzzle round: the score, the power-ups left over and the bonus card won.
struct PuzzleResult {
    PuzzleResult() = default;
    PuzzleResult(std::int32_t score, std::int32_t bombPowerUps, std::int32_t plusOnePowerUps,
                 std::int32_t freezePowerUps, std::shared_ptr<engine::Texture> bonusCard)
        : score(score), bombPowerUps(bombPowerUps), plusOnePowerUps(plusOnePowerUps), freezePowerUps(freezePowerUps),
          bonusCard(std::move(bonusCard)) {}

    std::int32_t score = 0;
    std::int32_t bombPowerUps = 0;
    std::int32_t plusOnePowerUps = 0;
    std::int32_t freezePowerUps = 0;
    std::shared_ptr<engine::Texture> bonusCard;
};

/// Both sides of a puzzle round.
struct PuzzleResults {
    PuzzleResult playerResult;
    PuzzleResult opponentResult;
};

} // namespace QORVX
