#pragma once

#include "engine/scene/component.h"
#include "presentation/cameras/cabin_elements.h"

#include <memory>

namespace holdvane {

/// Marks its object as a point of interest for the match camera's action focus while it is enabled.
class ActionFocusEntry : public engine::Component {
public:
    float Radius = 5; ///< m
    float Weight = 1;

    /// The registration with the focus while enabled; none where no focus runs.
    const std::shared_ptr<ActionFocus::TargetInstance>& Registered() const { return registered; }

    static void Describe(engine::TypeBuilder<ActionFocusEntry>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::shared_ptr<ActionFocus::TargetInstance> registered;
};

} // namespace holdvane
