#pragma once

#include "framework/util/smart_property.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

namespace Velmoran {
template <class T>
class SmartProperty;
}

namespace holdvane {

/// Whether speeds show in mph, and the numbers that turn the game's units into km/h and km/h into mph. Read once,
/// on first use.
class SpeedUnitSettings {
public:
    /// A flag of the cloud container.
    static constexpr std::string_view mphPropertyKey = "mphSpeedUnit";
    static constexpr float kmhToMph = 0.6213712f;

    static bool IsMphUnit();
    /// The stored flag itself, for the screens that show the unit and follow its changes; null without the data
    /// service. Every reader takes it from here, so that it lives in the one container.
    static std::shared_ptr<Velmoran::SmartProperty<bool>> MphProperty();
    static void SetMphUnit(bool mph);
    /// The remote "UNIT_TO_KM", 2 unless a number arrived.
    static float UnitToKm();
    /// Speed limits in km/h and the mph signs that stand for them.
    static const std::map<std::int32_t, std::int32_t>& SpeedLimitConversionTable();
};

} // namespace holdvane
