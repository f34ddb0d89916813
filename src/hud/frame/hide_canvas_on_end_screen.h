#pragma once

#include "engine/scene/component.h"

#include <cstdint>
#include <optional>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane {

enum class GameState : std::int32_t;

/// Keeps one match overlay (the HUD, the clock, the minimap) from drawing while the match stands on its end screen, so
/// that the result is read on its own and not through the overlay; the overlay draws again as soon as the match leaves
/// that state, for a restart or the next level. On an object with a canvas it switches the canvas rather than its
/// group's opacity, which the cameras set for their own reasons at the end of a match; a window inside the screens'
/// canvas has its group made clear, and given back the opacity it had.
class HideCanvasOnEndScreen : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<HideCanvasOnEndScreen>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnGameState(GameState state);
    void Cover(bool covered);

    /// The group's opacity before it was made clear; empty while the overlay shows.
    std::optional<float> coveredAlpha;
};

} // namespace holdvane
