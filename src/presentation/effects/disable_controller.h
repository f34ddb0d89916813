#pragma once

namespace holdvane {

/// Switches the object it belongs to off in its own way, such as after its disable animation.
class IDisableController {
public:
    virtual ~IDisableController() = default;
    virtual void Disable() = 0;
};

} // namespace holdvane
