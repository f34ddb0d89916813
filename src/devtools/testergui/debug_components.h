#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/vector.h"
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

/// Marks the point of the spline last copied in the spline tools that lies nearest to its object, with a big cube.
class DebugSplineTool : public engine::Component {
public:
    float prec = 5; ///< degrees, the search's precision
    engine::Ref<engine::SceneObject> cube;
    static inline engine::Vector3 CurrPosition{0};
    static void Describe(engine::TypeBuilder<DebugSplineTool>& type);

protected:
    void OnStart() override;
    void OnFrame() override;
};

/// A yellow ball of 3 m around its object while it is selected for authoring; nothing while the game runs.
class EditorPointer : public engine::Component {
public:
    static constexpr engine::Color color{1, 235.f / 255, 4.f / 255, 1};
    static constexpr float radius = 3;
    /// Draws the ball for one frame.
    void DrawSelected() const;
    static void Describe(engine::TypeBuilder<EditorPointer>& type);
};

/// Gives its object a small skinned strip for trying out skinning: two triangles, 5 m tall, whose lower edge follows
/// the child "Lower" and whose upper edge follows the child "Upper".
class SkinnedMeshTest : public engine::Component {
public:
    static void Describe(engine::TypeBuilder<SkinnedMeshTest>& type);

protected:
    void OnStart() override;
};

} // namespace Velmoran::TesterGUI
