#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <string>

namespace engine {
class PlayerInput;
class PlayerInputManager;
class SceneObject;
class Text;
} // namespace engine

namespace Velmoran {

/// A developer's overlay of the local players: the last button pressed, and each player's scheme and devices, over
/// the lower left of the screen. A HUD command toggles it.
class PlayerControllerUtility : public engine::Component {
public:
    void Toggle();
    bool Shown() const { return overlay.Get() != nullptr; }
    /// "Space / <Keyboard>/space" for the last button pressed; empty before any.
    const std::string& LastInput() const { return lastInput; }
    /// The overlay's lines, top first.
    std::string Lines() const;

    int fontSize = 30; ///< canvas units per row
    engine::Ref<engine::PlayerInputManager> inputs;

    static void Describe(engine::TypeBuilder<PlayerControllerUtility>& type);

private:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;
    void NoteButtons();
    void Draw();

    std::string lastInput;
    engine::Ref<engine::SceneObject> overlay;
    engine::Ref<engine::Text> text;
};

} // namespace Velmoran
