#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "ui/controls/controls.h"

#include <string>

namespace engine {
class RectTransform;
template <class T>
class TypeBuilder;
} // namespace engine

namespace holdvane {

class GameManager;

/// The small HUD button that leads to the pre-match power-up slots: it springs up once the level has loaded and
/// shrinks away at the green lights, for the rest of the match. Never shown online. What a press does is bound on
/// the placed button.
class StartPowerUpsButton : public Velmoran::UI::Button {
public:
    void OnLevelLoaded();
    void OnGreenLights();

    engine::Ref<engine::RectTransform> rect;
    std::string mode;

    static void Describe(engine::TypeBuilder<StartPowerUpsButton>& type);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    engine::Routine Show();
    engine::Routine Hide();

    engine::Ref<GameManager> manager;
    engine::Routine running;
};

} // namespace holdvane
