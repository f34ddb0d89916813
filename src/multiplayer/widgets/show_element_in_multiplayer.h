#pragma once

#include "menus/conditions/show_element_with_condition.h"

#include <cstdint>

namespace holdvane {

class GameManager;

/// While the session's connection status is `status` (0 not connected, 1 in the lobby, 2 in a room, 3 in a match,
/// 4 pinging); tested when created and enabled.
class ShowElementInMultiplayer : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    std::int32_t status = 0;

    static void Describe(engine::TypeBuilder<ShowElementInMultiplayer>& type);
};

/// While the player's car is viewed as `cameraType` says; it follows every change of view once a match exists, and
/// stays hidden without camera settings.
class ShowElementWithCameraTypeMultiplayer : public ShowElementWithConditionFullfiled {
public:
    bool IsConditionFullfiled() override;

    /// 0 from outside, 1 from the cabin.
    std::int32_t cameraType = 0;

    static void Describe(engine::TypeBuilder<ShowElementWithCameraTypeMultiplayer>& type);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Init();
    void HandleCameraPositionChanged();

    bool following = false;
};

} // namespace holdvane
