#pragma once

#include "async/screens/drawing/drawing_animation.h"
#include "engine/core/ref.h"
#include "engine/scene/component.h"

#include <memory>

namespace engine {
class Image;
class SceneObject;
class Sprite;
} // namespace engine

namespace QORVX {

/// The social-network log-in button: one face while logged out, the other while logged in.
class FbButtonControl : public engine::Component {
public:
    void SetLoggedIn(bool loggedIn);
    void Button();

    engine::Ref<engine::SceneObject> LogIn;
    engine::Ref<engine::SceneObject> LogOut;

    static void Describe(engine::TypeBuilder<FbButtonControl>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
};

/// One avatar of a drawing reel.
class AvatarPanel : public IDrawingElement {
public:
    /// Shows an avatar entry's picture; other entries leave it as it is.
    void DisplayValue(const std::shared_ptr<IDrawableEntry>& value) override;

    engine::Ref<engine::Image> avatarImage;

    static void Describe(engine::TypeBuilder<AvatarPanel>& type);
};

} // namespace QORVX
