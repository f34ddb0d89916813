#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <string>

namespace engine {
class SceneObject;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

/// The race's running lap count under the clock, "Lap 2/3": shown only in a race, once the local car is on the grid,
/// with the lap it drives now (the last one once it has finished). The place beside it is a `CurrentPlacementText`
/// on the same panel, which shows and hides with it.
class LapCounter : public engine::Component {
public:
    /// What shows and hides: the panel's content, below this object.
    engine::Ref<engine::SceneObject> content;
    engine::Ref<Velmoran::UI::Label> label;
    /// The text key of the word for lap.
    std::string lapTranslation = "hud_lap";

    /// The text for a car that has completed `completed` of `total` laps.
    static std::string Format(const std::string& lapWord, int completed, int total);

    static void Describe(engine::TypeBuilder<LapCounter>& type);

private:
    void OnStart() override;
    void OnFrame() override;
    void Show(bool shown);

    int shownCompleted = -1, shownTotal = -1;
    bool shown = true;
};

} // namespace holdvane
