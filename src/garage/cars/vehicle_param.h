#pragma once

#include "framework/events/inspector_event.h"

#include <string>

namespace holdvane {

/// A car id that a button hands to its commands: the car of the next match, or the car whose price a menu shows.
class VehicleParam : public Velmoran::Events::EventParameterComponent {
public:
    std::string vehicle;

    static void Describe(engine::TypeBuilder<VehicleParam>& type);
};

} // namespace holdvane
