#pragma once

#include "framework/config/config_node.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace holdvane {

class PlayerEntity;

/// A configured sequence: its id and its number of car slots.
struct CarSequenceData {
    std::string ID;
    std::int32_t Count = 0;
    static void Describe(engine::TypeBuilder<CarSequenceData>& type);
};

class CarSequenceConfig : public Velmoran::Config::ConfigNode {
public:
    static constexpr std::string_view ConfigKey = "holdvane_carSequence";
    std::string Key() const override { return std::string(ConfigKey); }

    std::vector<CarSequenceData> carSequenceData;

    std::vector<std::string> GetAllIDs() const;
    /// Null when no record has the id.
    const CarSequenceData* GetData(const std::string& id) const;

    static void Describe(engine::TypeBuilder<CarSequenceConfig>& type);
};

/// The first four cars of a sequence as peers exchange them: four texts of 132 bytes, 528 bytes in all.
struct NetworkedCarSequence {
    static constexpr std::size_t Slots = 4;
    static constexpr std::size_t Size = 528;

    std::array<std::string, Slots> Cars;

    static NetworkedCarSequence Get(const class CarSequence& sequence);
    std::array<std::uint8_t, Size> Encode() const;
    /// None for a message of another size; texts are read as the car record reads them.
    static std::optional<NetworkedCarSequence> Decode(std::span<const std::uint8_t> bytes);
};

/// The player's ordered cars for a match of a car-sequence mode: the match starts with the first and goes on with the
/// next when one is lost. Stored per sequence and shared, so that changes in place reach the next save.
class CarSequence {
public:
    CarSequence() = default;
    /// All `data.Count` slots empty.
    explicit CarSequence(const CarSequenceData& data);
    /// Four slots, with no configuration record.
    explicit CarSequence(const NetworkedCarSequence& networked);

    /// Counts the slots that hold a car.
    void CalculateCount();
    std::int32_t GetCount() const { return Count; }
    void Reset() { CurrentCarIndex = 0; }
    /// Empty when the current slot is out of range.
    std::string GetCurrentCarName() const;
    std::int32_t GetCurrentCarIndex() const { return CurrentCarIndex; }
    /// The current slot becomes the last slot holding `name`; unchanged when none does.
    void SetCarAsCurrent(const std::string& name);
    /// Moves on to the next slot when it holds a car. Past the last car the local player goes back to the first in
    /// endless rules (free drive or a tutorial group) or with unlimited lives; anyone else has no car left, and the
    /// answer is false.
    bool TrySetNextCar(const PlayerEntity& entity);
    bool Contains(const std::string& carID) const;
    /// Puts the car into the first empty slot; false when there is none.
    bool FillFirstEmptySlot(const std::string& carID);

    CarSequenceData data;
    /// Car ids by slot; an empty text is an empty slot.
    std::vector<std::string> Cars;
    std::int32_t Count = 0;
    std::int32_t CurrentCarIndex = 0;

    static void Describe(engine::TypeBuilder<CarSequence>& type);
};

} // namespace holdvane
