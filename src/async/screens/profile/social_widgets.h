#pragma once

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
// TODO(async): derive from the drawing animation's element and take its avatar entry once the drawing animation
// exists; until then it is given the entry's picture.
class AvatarPanel : public engine::Component {
public:
    void DisplayValue(std::shared_ptr<engine::Sprite> sprite);

    engine::Ref<engine::Image> avatarImage;

    static void Describe(engine::TypeBuilder<AvatarPanel>& type);
};

} // namespace QORVX
