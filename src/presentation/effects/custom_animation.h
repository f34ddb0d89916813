#pragma once

namespace holdvane {

/// A small animation of a component (a scale, a recoil, a puff of particles) that others start and stop.
class ICustomAnimation {
public:
    virtual ~ICustomAnimation() = default;
    virtual void Play() = 0;
    virtual void Stop() = 0;
};

} // namespace holdvane
