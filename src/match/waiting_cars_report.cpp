/*
 * Logs an error the first time a car is seen in a state, giving the state as the kind for
 * KindsTold.
 */
#include "match/waiting_cars_report.h"

#include <fmt/format.h>

void WaitingCarsReport::Tell(const std::string& car, int state) {
    if (!seen.emplace(car, state).second)
        return;
    const std::string kind = std::to_string(state);
    told.Tell(
        engine::LogLevel::Error, kind, [&] { return fmt::format("#### CAR FAILED {} // {}", car, state); },
        [&] { return fmt::format("#### CAR FAILED, more cars // {}", state); });
}
