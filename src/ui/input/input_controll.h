#pragma once

#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <string>

namespace Velmoran {

/// One source of a driving value: a pedal, a stick, the tilt of the phone. It registers with `PlayerInput` under its
/// name when it is created and whenever it is enabled; the control that registered last under an axis's name feeds
/// that axis.
class InputControll : public engine::Component {
public:
    float Value() const { return value; }
    void SetValue(float newValue) { value = newValue; }
    const std::string& Name() const { return name; }
    /// Its own switch and the one for all controls.
    bool InputEnabled() const { return inputEnabled && InputEnabledGlobal; }
    /// Off also lets go of a held control.
    virtual void SetInputEnabled(bool enabled);

    /// What touch controls do when pressed, released and dragged; nothing here.
    virtual void InputDown() {}
    virtual void InputUp() {}
    virtual void InputVector(engine::Vector2) {}

    /// Empty at creation: the name of the control's object.
    std::string name;
    bool inputEnabled = true;

    /// On while a match lets the player drive.
    static inline bool InputEnabledGlobal = true;

    static void Describe(engine::TypeBuilder<InputControll>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    /// Writes only a real change.
    void Write(float newValue) {
        if (newValue != value)
            value = newValue;
    }

    float value = 0;
};

} // namespace Velmoran
