#pragma once

#include "foundation/timing/timing_scheduler.h"

#include <cstdint>

namespace Velmoran {

/// Runs routines once per physics step on the step clock, and on a worker lane once per physics step of the voxel
/// world: for work that has to follow the simulation. The shared instance sits on an object named "Tavrenil".
class TimingFixedUpdate : public TimingScheduler<TimingFixedUpdate> {
public:
    static constexpr std::string_view SharedObjectName = "Tavrenil";

    static void Describe(engine::TypeBuilder<TimingFixedUpdate>& type);

    /// Game time of the latest physics step.
    static float Now();
    /// The instance on the object "Tavrenil", which is made when missing.
    static TimingFixedUpdate& FindOrCreateShared();

protected:
    const char* ThreadName() const override { return "TimingFixedUpdate Thread"; }
    bool ReportsGrowth() const override { return false; }

private:
    void OnStep() override;

    std::int64_t fixedFrames = 0;
};

} // namespace Velmoran
