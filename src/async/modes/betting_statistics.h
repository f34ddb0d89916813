#pragma once

#include "engine/core/event.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace engine {
struct TypeInfo;
template <class T>
class TypeBuilder;
} // namespace engine

namespace QORVX {

/// The player's record in stake games. The JSON keys are short because the record travels in the player's user data.
struct Stats {
    virtual ~Stats() = default;

    std::int32_t wins = 0;
    /// Games lost.
    std::int32_t loses = 0;
    std::int32_t draws = 0;
    std::int32_t consecutiveWins = 0;
    std::int32_t bestConsecutiveWins = 0;
    std::int32_t consecutiveLoses = 0;

    int matches() const { return wins + loses + draws; }
    /// 0 before the first game.
    float winsPercentageNormalized() const {
        return matches() == 0 ? 0.0f : static_cast<float>(wins) / static_cast<float>(matches());
    }
    /// The coins won in all. A negative sum is kept as that sum plus 2^32 - 1, as the server has always seen it.
    std::int64_t totalWinnings() const { return totalWinningsValue; }
    void SetTotalWinnings(std::int64_t value) { totalWinningsValue = value < 0 ? value + 4294967295LL : value; }

    std::int64_t totalWinningsValue = 0;

    static void Describe(engine::TypeBuilder<Stats>& type);
};

/// Keeps the player's `Stats` in the framework's data container, masked with the installation's byte (`Xor`), and takes
/// over the two older stored forms. Every update reads the stored record afresh and stores it at once.
class BettingStatistics {
public:
    static constexpr std::string_view currentKey = "qorvx_stats_enc";
    /// Each UTF-16 unit of the JSON masked with `LevellingManager::SmallXor`; dropped once the current form is saved.
    static constexpr std::string_view legacyMaskedKey = "qorvx_encrypted_stats";
    /// Plain JSON; read while nothing newer exists, never removed.
    static constexpr std::string_view legacyPlainKey = "qorvx_stats";

    /// Raised after every store.
    static inline engine::Event<> StatsSaved;

    /// The configured record class, or `Stats` when none is configured or the one named does not derive from
    /// `Stats` directly (which is logged).
    static const engine::TypeInfo& statsType();
    /// The stored record, or a new empty one.
    static std::shared_ptr<Stats> GetStats();
    template <class T>
    static std::shared_ptr<T> GetStats() {
        return std::dynamic_pointer_cast<T>(GetStats());
    }
    static void SetStats(const Stats& stats);

    static void Win();
    static void Lose();
    static void Draw(bool breakConsecutive);

    /// The record as the JSON value that the user data carries.
    static std::string ToJson(const Stats& stats);
    /// The record in a JSON text, as `statsType`; none for a text that is no JSON object.
    static std::shared_ptr<Stats> FromJson(std::string_view json);
};

} // namespace QORVX
