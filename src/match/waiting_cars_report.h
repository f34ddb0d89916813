#pragma once

#include "engine/core/kinds_told.h"

#include <set>
#include <string>
#include <utility>

/// What the loading of an online match says of the cars that it still waits to be set up: each car once for each
/// state it waits in, and each state whole only for its first car; further cars in that state take one short line a
/// stretch, so that a peer that sends car after car that never sets up fills no log.
class WaitingCarsReport {
public:
    explicit WaitingCarsReport(double stretchSeconds = 60) : told(stretchSeconds) {}
    /// The car named `car` waits in `state`.
    void Tell(const std::string& car, int state);

private:
    engine::KindsTold told;
    std::set<std::pair<std::string, int>> seen;
};
