#pragma once

#include "engine/core/ref.h"
#include "engine/math/color.h"
#include "engine/math/gradient.h"
#include "ui/core/window.h"

#include <string>

namespace engine {
class Image;
}
namespace Velmoran::UI {
class Label;
}

namespace holdvane {

/// A match overlay that counts down to the next multiplayer event, or to the end of the running one, and blinks in
/// its last ten seconds. The schedule is set from outside through the static values.
class MultiplayerEventInfoPopup : public Velmoran::UI::HudWindow {
public:
    /// "m:ss" of whole seconds: 125 gives "2:05".
    static std::string TimeString(int seconds);

    engine::Ref<engine::Image> frame;
    engine::Ref<Velmoran::UI::Label> header;
    engine::Color defaultColor = engine::Color::white;
    engine::Gradient blinkingToNextEvent;
    engine::Gradient blinkingToEventEnd;
    float blinkCycleDuration = 1; ///< s
    std::string timeToNextEventKey = "multiEventStarts";
    std::string timeToEventEndKey = "multiEventEnds";

    static inline bool eventRunning = false;
    static inline float timeToNextEvent = 0; ///< s
    static inline float timeToEventEnd = 0;  ///< s

    /// The colour shown now.
    const engine::Color& CurrentColor() const { return currentColor; }

    static void Describe(engine::TypeBuilder<MultiplayerEventInfoPopup>& type);

protected:
    void OnStart() override;

private:
    void OnFrame() override;
    /// The label changes only when the whole number of seconds does.
    void UpdateTimer(const std::string& key, float seconds);
    engine::Color GetColorFromGradient(const engine::Gradient& gradient, float t);
    void SetColor();

    bool isBlinking = false;
    engine::Color animatedColor{0, 0, 0, 0};
    engine::Color currentColor{0, 0, 0, 0};
    int cachedSeconds = 0;
};

} // namespace holdvane
