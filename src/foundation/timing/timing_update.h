#pragma once

#include "foundation/timing/timing_scheduler.h"

namespace Velmoran {

/// Runs routines once per frame on the game clock, and on a worker lane once per frame of the voxel world. The
/// shared instance sits on an object named "TimingUpdate"; an object whose routines are to die with it carries an
/// instance of its own.
class TimingUpdate : public TimingScheduler<TimingUpdate> {
public:
    static constexpr std::string_view SharedObjectName = "TimingUpdate";

    static void Describe(engine::TypeBuilder<TimingUpdate>& type);

    /// Game time, which follows the time scale.
    static float Now();
    /// The instance on the active object "TimingUpdate", which is made when missing.
    static TimingUpdate& FindOrCreateShared();

protected:
    const char* ThreadName() const override { return "TimingUpdate Thread"; }
    bool ReportsGrowth() const override { return true; }

private:
    void OnFrame() override;
};

/// The per-frame host of custom level objects while they are previewed.
class TimingEditorUpdate : public TimingUpdate {
public:
    static void Describe(engine::TypeBuilder<TimingEditorUpdate>& type);
};

} // namespace Velmoran
