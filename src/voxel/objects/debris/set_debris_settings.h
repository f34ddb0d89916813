#pragma once

#include "engine/scene/component.h"
#include "foundation/util/object_reference.h"

namespace holdvane {

/// Lets a scene force its own debris density: when enabled, the device settings take the debris row of
/// `performance` whatever the device's class.
class SetDebrisSettings : public engine::Component {
public:
    Velmoran::DevicePerformanceClass performance = Velmoran::DevicePerformanceClass::Slow;

    static void Describe(engine::TypeBuilder<SetDebrisSettings>& type);

protected:
    void OnEnable() override;
};

} // namespace holdvane
