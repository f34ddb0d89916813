#pragma once

namespace holdvane {

/// What a recorder keeps of its object's past; each recorder has its own kind.
class IObjectState {
public:
    virtual ~IObjectState() = default;
};

/// One sample of a ring of samples; a time of -1 marks an empty one.
class IFrameRecord {
public:
    virtual ~IFrameRecord() = default;
    virtual float FrameTime() const = 0;
    virtual void SetFrameTime(float time) = 0;
};

/// Keeps one object's past for the time rewind and shows the object as it was at a chosen moment. All times are
/// seconds of the match clock.
class IObjectStateRecorder {
public:
    virtual ~IObjectStateRecorder() = default;
    virtual IObjectState* ObjectState() = 0;
    virtual float BufferLengthSeconds() const = 0;
    /// Called on registration with the depth of the recording.
    virtual void InitObject(float bufferLengthSeconds) = 0;
    /// Rewinding begins at `time`, the newest moment that can be shown.
    virtual void StartRewind(float time) = 0;
    /// Play goes on from `time`; what was recorded after it is the abandoned future.
    virtual void StopRewind(float time) = 0;
    /// Every frame while the match records.
    virtual void RecordFrame(float time) = 0;
    /// Shows the object as it was at `time`.
    virtual void SetFrame(float time) = 0;
    /// At each level load.
    virtual void Reset() = 0;
};

} // namespace holdvane
