#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/scene/component.h"

#include <string>

namespace engine {
class Image;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

/// A button that shows whether the player is logged in to the social network, and logs in or out when pressed.
class MultiplayerFacebook : public engine::Component {
public:
    /// Bound to the button: a login when logged out (the look follows its success), else a logout at once.
    void LoginOrLogOut();
    void SetState(bool loggedIn);

    engine::Ref<engine::Image> buttonImage;
    engine::Ref<Velmoran::UI::Label> label;
    std::string loggedInKey;
    std::string loggedOutKey;
    engine::Color loggedInColor = engine::Color::white;
    engine::Color loggedOutColor = engine::Color::white;

    static void Describe(engine::TypeBuilder<MultiplayerFacebook>& type);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void LoggedIn();
};

} // namespace holdvane
