#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

namespace engine {
class Image;
}

namespace holdvane {

/// A braking bar whose width follows a braking value from 0 to 1.
class BrakingMeter : public engine::Component {
public:
    void UpdateBar();

    engine::Ref<engine::Image> brakingBar;
    float currentValue = 0; ///< 0 to 1
    /// Kept for the templates: nothing feeds or smooths the value yet.
    bool smooth = true;
    float smoothTime = 0.15f; ///< s

    static void Describe(engine::TypeBuilder<BrakingMeter>& type);

private:
    void OnFrame() override;
};

} // namespace holdvane
