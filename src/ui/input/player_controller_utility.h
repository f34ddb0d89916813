#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <string>
#include <vector>

namespace engine {
class PlayerInput;
class PlayerInputManager;
class RectTransform;
class SceneObject;
class Text;
} // namespace engine

namespace Velmoran {

/// A developer's overlay of the local players: the last button pressed, and each player's scheme and devices, in rows
/// from the middle of the screen down. A HUD command toggles it.
class PlayerControllerUtility : public engine::Component {
public:
    void Toggle();
    bool Shown() const { return overlay.Get() != nullptr; }
    /// "Space / <Keyboard>/space" for the last button pressed; empty before any.
    const std::string& LastInput() const { return lastInput; }
    /// The overlay's lines, top first.
    std::string Lines() const;
    /// One line of the overlay and the row it stands on: row 0 is the middle of the screen, the rows below it count
    /// up and the one above it is -1.
    struct Row {
        int index = 0;
        std::string text;
    };
    /// The last input on row -1 (once there is one), the count of controllers on row 0, and each player on every
    /// other row below it, so that a second line of a player's devices has room.
    std::vector<Row> Rows() const;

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
    engine::Ref<engine::RectTransform> box;
    std::vector<engine::Ref<engine::Text>> rowTexts;
};

} // namespace Velmoran
