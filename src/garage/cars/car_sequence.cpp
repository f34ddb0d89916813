/*
 * Keeps a player's ordered car slots, moves through them as cars are used up, and converts the
 * first four to and from the bytes that peers exchange. An empty string marks a free slot
 * throughout, and Count is a stored tally that CalculateCount has to refresh after slots change.
 * The exchanged form carries names alone, so a sequence built from it starts again at slot 0
 * without configuration data.
 */
#include "garage/cars/car_sequence.h"

#include "engine/reflect/type_builder.h"
#include "garage/cars/car_gameplay_setup.h"
#include "match/game_rules_manager.h"
#include "multiplayer/player_entity.h"

#include <algorithm>

namespace holdvane {

// The field names are separate strings, so renaming a member leaves the described name as it was.
void CarSequenceData::Describe(engine::TypeBuilder<CarSequenceData>& type) {
    type.Field("ID", &CarSequenceData::ID);
    type.Field("Count", &CarSequenceData::Count);
}

void CarSequenceConfig::Describe(engine::TypeBuilder<CarSequenceConfig>& type) {
    type.Base<Velmoran::Config::ConfigNode>();
    type.Field("carSequenceData", &CarSequenceConfig::carSequenceData);
}

void CarSequence::Describe(engine::TypeBuilder<CarSequence>& type) {
    type.Field("data", &CarSequence::data);
    type.Field("Cars", &CarSequence::Cars);
    type.Field("Count", &CarSequence::Count);
    type.Field("CurrentCarIndex", &CarSequence::CurrentCarIndex);
}

std::vector<std::string> CarSequenceConfig::GetAllIDs() const {
    std::vector<std::string> ids;
    for (const CarSequenceData& data : carSequenceData)
        ids.push_back(data.ID);
    return ids;
}

const CarSequenceData* CarSequenceConfig::GetData(const std::string& id) const {
    const auto found = std::ranges::find(carSequenceData, id, &CarSequenceData::ID);
    // The pointer leads into the config's own vector and is valid until that vector changes. With
    // duplicate ids the first record is returned.
    return found == carSequenceData.end() ? nullptr : &*found;
}

NetworkedCarSequence NetworkedCarSequence::Get(const CarSequence& sequence) {
    NetworkedCarSequence networked;
    // A sequence of two cars leaves slots 2 and 3 empty; of six cars the last two are left out.
    for (std::size_t slot = 0; slot < std::min(Slots, sequence.Cars.size()); ++slot)
        networked.Cars[slot] = sequence.Cars[slot];
    return networked;
}

std::array<std::uint8_t, NetworkedCarSequence::Size> NetworkedCarSequence::Encode() const {
    std::array<std::uint8_t, Size> bytes{};
    // Slot n starts at n * 132, so the four texts fill bytes 0 to 527.
    for (std::size_t slot = 0; slot < Slots; ++slot)
        NetworkText::Write(
            std::span<std::uint8_t, NetworkText::Size>(bytes.data() + slot * NetworkText::Size, NetworkText::Size),
            Cars[slot]);
    return bytes;
}

std::optional<NetworkedCarSequence> NetworkedCarSequence::Decode(std::span<const std::uint8_t> bytes) {
    if (bytes.size() != Size)
        return std::nullopt;
    NetworkedCarSequence networked;
    for (std::size_t slot = 0; slot < Slots; ++slot)
        networked.Cars[slot] = NetworkText::Read(std::span<const std::uint8_t, NetworkText::Size>(
            bytes.data() + slot * NetworkText::Size, NetworkText::Size));
    return networked;
}

CarSequence::CarSequence(const NetworkedCarSequence& networked) : Cars(networked.Cars.begin(), networked.Cars.end()) {
    // The list has four entries even when fewer cars were sent, so the cars have to be counted.
    CalculateCount();
}

bool CarSequence::TrySetNextCar(const PlayerEntity& entity) {
    const auto next = static_cast<std::size_t>(CurrentCarIndex) + 1;
    // The sign test guards the conversion above: an index of -1 would wrap round and make next 0.
    // An empty next slot ends the sequence even when a later one holds a car, so {"a", "", "b"}
    // stops after "a".
    if (CurrentCarIndex >= 0 && next < Cars.size() && !Cars[next].empty()) {
        CurrentCarIndex = static_cast<std::int32_t>(next);
        return true;
    }
    const engine::Ref<GameRulesManager> rules = GameRulesManager::Instance();
    // A player whose lives never run out, as in a deathmatch, drives his cars again too: were he out once his
    // sequence ends, his lives would not be unlimited.
    const bool endless =
        (rules && rules->CurrentRules && rules->CurrentRules->IsGameplayEndless()) || entity.unlimitedLives();
    // With a single car this sets index 0 again and still answers true, so the same car is driven
    // once more. When the answer is false the index stays where it was.
    if (endless && entity.IsLocalPlayer() && !Cars.empty() && !Cars.front().empty()) {
        CurrentCarIndex = 0;
        return true;
    }
    return false;
}

// A negative configured count is raised to 0 first, since as an unsigned size it would be
// enormous. The Count member stays 0, because the new slots are empty.
CarSequence::CarSequence(const CarSequenceData& data)
    : data(data), Cars(static_cast<std::size_t>(std::max(data.Count, 0))) {}

void CarSequence::CalculateCount() {
    Count = static_cast<std::int32_t>(std::ranges::count_if(Cars, [](const std::string& car) { return !car.empty(); }));
}

std::string CarSequence::GetCurrentCarName() const {
    if (CurrentCarIndex < 0 || static_cast<std::size_t>(CurrentCarIndex) >= Cars.size())
        return {};
    return Cars[static_cast<std::size_t>(CurrentCarIndex)];
}

void CarSequence::SetCarAsCurrent(const std::string& name) {
    // Testing before decrementing lets the unsigned index reach slot 0 and stop without wrapping.
    // Searching from the back means that "a" in {"a", "b", "a"} selects slot 2.
    for (std::size_t slot = Cars.size(); slot-- > 0;)
        if (Cars[slot] == name) {
            CurrentCarIndex = static_cast<std::int32_t>(slot);
            return;
        }
}

bool CarSequence::Contains(const std::string& carID) const {
    return std::ranges::find(Cars, carID) != Cars.end();
}

// Fills gaps from the left: {"a", "", "b"} takes the car in slot 1. Duplicates are not looked for,
// so a caller that wants a car once asks Contains first.
bool CarSequence::FillFirstEmptySlot(const std::string& carID) {
    const auto empty = std::ranges::find(Cars, std::string());
    if (empty == Cars.end())
        return false;
    *empty = carID;
    CalculateCount();
    return true;
}

} // namespace holdvane
