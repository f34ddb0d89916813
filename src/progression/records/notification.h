#pragma once

#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/vector.h"
#include "engine/scene/component.h"

#include <deque>
#include <memory>
#include <string>

namespace engine {
class Image;
class RectTransform;
class Sprite;
} // namespace engine
namespace Velmoran::UI {
class HudWindow;
class Label;
} // namespace Velmoran::UI

namespace holdvane {

/// A popup of the HUD that shows queued messages one after the other: each with its title, text and icon, for its
/// own time once the popup has finished showing. Hiding the popup brings on the next message.
class Notification : public engine::Component {
public:
    struct Message {
        std::string title;
        std::string text;
        std::shared_ptr<engine::Sprite> icon;
        float duration = 0; ///< s
    };

    /// Queues a message for the popup; an error without one.
    static void Show(const std::string& title, const std::string& text, std::shared_ptr<engine::Sprite> icon,
                     float duration);
    /// Puts the popup back where it started.
    void SetDefaultPosition();

    std::size_t Queued() const { return queue.size(); }
    bool IsShown() const { return shown; }
    bool IsDisplaying() const { return displaying; }

    engine::Ref<Velmoran::UI::Label> title;
    engine::Ref<Velmoran::UI::Label> textField;
    engine::Ref<engine::Image> icon;

    static inline engine::Ref<Notification> Instance;

    static void Describe(engine::TypeBuilder<Notification>& type);

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    engine::Routine Display();
    void StartDisplay();
    void OnWindowShown() { shown = true; }
    void OnWindowHidden() { shown = false; }
    void OnHiddenShowNext();

    std::deque<Message> queue;
    engine::Ref<Velmoran::UI::HudWindow> window;
    engine::Routine display;
    bool displaying = false;
    bool shown = false;
    engine::Vector2 defaultPos;
    engine::Ref<engine::RectTransform> rect;
};

} // namespace holdvane
