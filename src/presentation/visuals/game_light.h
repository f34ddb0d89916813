#pragma once

#include "engine/scene/component.h"

namespace engine {
class Light;
}

namespace holdvane {

/// The sun of the scene: the directional light that the match's look dims or brightens.
class GameLight : public engine::Component {
public:
    /// The registered sun's light, or null.
    static engine::Ref<engine::Light> GetLight();

    /// The light on the same object when left empty.
    engine::Ref<engine::Light> directionalLight;

    static void Describe(engine::TypeBuilder<GameLight>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static inline engine::Ref<GameLight> instance;
};

} // namespace holdvane
