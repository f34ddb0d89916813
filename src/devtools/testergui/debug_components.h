#pragma once

#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <string>

namespace Velmoran::UI {
class Label;
}

namespace Velmoran::TesterGUI {

/// Shows the player's car's world position on a label, for finding places in a level.
class PlayerCords : public engine::Component {
public:
    engine::Ref<UI::Label> label;
    /// "(x, y, z)" with two decimals.
    static std::string PositionText(float x, float y, float z);
    static void Describe(engine::TypeBuilder<PlayerCords>& type);

protected:
    void OnFrame() override;
};

/// Writes the screen into "Screenshot.png" of the data folder when its object starts.
class Scree : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<Scree>& type);

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    bool pending = false;
};

} // namespace Velmoran::TesterGUI
