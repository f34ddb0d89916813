#include "garage/cars/car_sequence.h"

#include "engine/reflect/type_builder.h"

#include <algorithm>

namespace holdvane {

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
    for (std::size_t slot = Cars.size(); slot-- > 0;)
        if (Cars[slot] == name) {
            CurrentCarIndex = static_cast<std::int32_t>(slot);
            return;
        }
}

bool CarSequence::Contains(const std::string& carID) const {
    return std::ranges::find(Cars, carID) != Cars.end();
}

bool CarSequence::FillFirstEmptySlot(const std::string& carID) {
    const auto empty = std::ranges::find(Cars, std::string());
    if (empty == Cars.end())
        return false;
    *empty = carID;
    CalculateCount();
    return true;
}

} // namespace holdvane
