/*
 * Shows messages one at a time in a single HUD popup, driven by a queue and the window's Hidden
 * event. `Show` puts a message in the queue and starts the `Display` routine if none is running.
 * The routine shows the window, waits, and hides it again, and that hide starts the routine for
 * the next message. An empty queue ends the chain. `displaying` tells whether a message is being
 * handled, `shown` whether the window has finished appearing.
 */
#include "progression/records/notification.h"

#include "engine/canvas/image.h"
#include "engine/canvas/rect_transform.h"
#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "ui/controls/label.h"
#include "ui/core/window.h"

namespace holdvane {

void Notification::OnCreate() {
    Instance = engine::Ref<Notification>(*this);
    window = GetComponent<Velmoran::UI::HudWindow>();
    queue.clear();
}

void Notification::OnStart() {
    rect = GetComponent<engine::RectTransform>();
    if (rect)
        defaultPos = rect->AnchoredPosition();
    if (!window)
        return;
    window->Shown.Add(this, &Notification::OnWindowShown);
    window->Hidden.Add(this, &Notification::OnWindowHidden);
    // A hidden window's object stays inactive, so the first message may be what starts the popup: that one shows.
    if (!displaying)
        window->HideWithoutTransition();
    // Added after the initial hide above, so that hide cannot start the chain. It also follows
    // `OnWindowHidden`, which resets `shown` for the next message's wait.
    window->Hidden.Add(this, &Notification::OnHiddenShowNext);
}

void Notification::OnHiddenShowNext() {
    // A hide from elsewhere cuts the message on screen short; the routine's own hide comes after it has ended.
    if (displaying)
        display.Stop();
    displaying = false;
    Object().SetActive(true);
    StartDisplay();
}

void Notification::Show(const std::string& title, const std::string& text, std::shared_ptr<engine::Sprite> icon,
                        float duration) {
    // Before `OnCreate` has set the instance there is no queue to hold the message, so it is
    // logged and dropped.
    if (!Instance) {
        engine::LogError("Notifications are not initialized");
        return;
    }
    Notification& popup = *Instance;
    popup.queue.push_back({title, text, std::move(icon), duration});
    popup.Object().SetActive(true);
    if (!popup.displaying)
        popup.StartDisplay();
}

void Notification::StartDisplay() {
    // Set before the routine starts: a `Display` that finds nothing to show sets it back to false,
    // and setting it afterwards could overwrite that.
    displaying = true;
    display = StartRoutine(Display());
}

engine::Routine Notification::Display() {
    // Ends without touching the window, so no further Hidden event follows from here. Without a
    // window the messages stay queued.
    if (queue.empty() || !window) {
        displaying = false;
        co_return;
    }
    // Taken out of the queue before the waits, so `Queued` counts only those still waiting: with
    // three messages and the first on screen it gives 2.
    const Message message = std::move(queue.front());
    queue.pop_front();
    if (textField)
        textField->SetTextDirectly(message.text);
    if (title)
        title->SetTextDirectly(message.title);
    if (icon)
        icon->SetSprite(message.icon);
    window->Show();
    // The message's time starts only when the window has finished showing, so a slow transition
    // does not shorten it.
    while (!shown)
        co_await engine::NextFrame();
    co_await engine::Seconds(message.duration);
    // Cleared before the hide, so that `OnHiddenShowNext` does not stop the routine that is asking
    // for it.
    displaying = false;
    // Once hidden, the popup starts on the next message.
    window->Hide();
}

// Takes itself off `WillHide`, so when bound there it acts for one hide only. Before `OnStart` has
// found the rect there is no position to restore.
void Notification::SetDefaultPosition() {
    if (window)
        window->WillHide.Remove(this, &Notification::SetDefaultPosition);
    if (rect)
        rect->SetAnchoredPosition(defaultPos);
}

void Notification::Describe(engine::TypeBuilder<Notification>& type) {
    type.Name("Holdvane.UI.Notification");
    type.Base<engine::Component>();
    type.Field("title", &Notification::title);
    type.Field("textField", &Notification::textField);
    type.Field("icon", &Notification::icon);
    type.Command("SetDefaultPosition", &Notification::SetDefaultPosition);
    type.Command("Queued", &Notification::Queued);
    type.Command("IsShown", &Notification::IsShown);
}

} // namespace holdvane
