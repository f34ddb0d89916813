#pragma once

#include "engine/scene/component.h"

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

/// Sends its object back to its pool a while after each time it is enabled; an object outside any pool is switched
/// off instead. For short-lived effects taken from a pool.
class RecycleAfterTime : public engine::Component {
public:
    /// s of game time from enabling.
    float timeout = 1;

    static void Describe(engine::TypeBuilder<RecycleAfterTime>& type);

protected:
    void OnEnable() override;

private:
    void OnLateFrame() override;

    float endTime = 0;
};

} // namespace holdvane
