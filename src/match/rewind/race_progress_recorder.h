#pragma once

#include "engine/core/ref.h"
#include "foundation/properties/property_state_tracker.h"
#include "match/rewind/object_state_recorder.h"

#include <vector>

namespace holdvane {

class NetworkPlayer;

/// The time rewind of a race's progress: the gate that each car driven here is due at and its lap, over time. The
/// cars themselves go back with their bodies; with this their counts go back too, so that a car set back before a
/// gate has to pass it again, and a car set forth again has it counted as before. A finished race stays finished.
class RaceProgressRecorder : public IObjectStateRecorder {
public:
    struct Progress {
        int waypoint = 0; ///< the gate that the car is due at
        int lap = 0;
        bool operator==(const Progress&) const = default;
    };

    class State : public IObjectState {
    public:
        struct Car {
            engine::Ref<NetworkPlayer> player;
            Velmoran::ValueChangeTracker<Progress> changes;
        };
        std::vector<Car> cars;
    };

    IObjectState* ObjectState() override { return &state; }
    float BufferLengthSeconds() const override { return bufferLengthSeconds; }
    void InitObject(float depth) override;
    void StartRewind(float time) override { RecordFrame(time); }
    void StopRewind(float time) override;
    void RecordFrame(float time) override;
    void SetFrame(float time) override;
    void Reset() override { state.cars.clear(); }

private:
    State state;
    float bufferLengthSeconds = 0;
    /// The cars whose progress a rewind under way has changed; their drivers take up the route from there.
    std::vector<engine::Ref<NetworkPlayer>> setBack;
};

} // namespace holdvane
