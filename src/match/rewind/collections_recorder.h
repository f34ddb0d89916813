#pragma once

#include "foundation/properties/property_state_tracker.h"
#include "match/rewind/object_state_recorder.h"

#include <string>
#include <string_view>
#include <vector>

namespace holdvane {

/// The time rewind of the counts that a level's own elements keep in the ledger, such as a challenge's gates: the
/// element stands where it stood and counts again when a car passes it once more, so its count goes back with the
/// cars, for every car driven here. Counts of pickups, which a rewind does not bring back, stay as they are.
class CollectionsRecorder : public IObjectStateRecorder {
public:
    class State : public IObjectState {
    public:
        struct Count {
            int carID = -1;
            std::string key;
            Velmoran::ValueChangeTracker<int> changes;
        };
        std::vector<Count> counts;
    };

    /// A level's element is about to count `key` for the car `carID`: from now on that count goes back and forth
    /// with the rewind. Registers the recorder with the match's rewind on first use, when the rewind records.
    void Follow(int carID, std::string_view key);
    /// A level's element takes `key` back itself, as a zone does when a car leaves it: the count then goes with the
    /// element's own state, which the rewind does not bring back, so it is no longer rewound in this level.
    void Leave(std::string_view key);

    IObjectState* ObjectState() override { return &state; }
    float BufferLengthSeconds() const override { return bufferLengthSeconds; }
    void InitObject(float depth) override;
    void StartRewind(float time) override { RecordFrame(time); }
    void StopRewind(float time) override;
    void RecordFrame(float time) override;
    void SetFrame(float time) override;
    void Reset() override;

    /// Leaves the match's rewind, when it joined it.
    void Deregister();

private:
    State state;
    float bufferLengthSeconds = 0;
    std::vector<std::string> left;
    bool registered = false;
};

} // namespace holdvane
