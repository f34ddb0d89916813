#pragma once

#include "framework/util/smart_property.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

namespace holdvane {

/// Whether speeds show in mph, and the numbers that turn the game's units into km/h and km/h into mph. Read once,
/// on first use.
class SpeedUnitSettings {
public:
    /// A flag of the cloud container.
    static constexpr std::string_view mphPropertyKey = "mphSpeedUnit";
    static constexpr float kmhToMph = 0.6213712f;

    /// The stored flag itself, for screens that show or change it and widgets that follow it; null without a data
    /// service. Every reader goes through this one, so the flag lives in one container.
    static std::shared_ptr<Velmoran::SmartProperty<bool>> Property();
    static bool IsMphUnit();
    static void SetMphUnit(bool mph);
    /// The remote "UNIT_TO_KM", 2 unless a number arrived.
    static float UnitToKm();
    /// Speed limits in km/h and the mph signs that stand for them.
    static const std::map<std::int32_t, std::int32_t>& SpeedLimitConversionTable();
};

} // namespace holdvane
