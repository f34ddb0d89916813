/*
 * Finds the framework's own windows by role among the registered ones, and runs the activity,
 * loading and message windows. The dialog's text-taking Show overloads all end in Present, which
 * fills a copy, or the dialog itself, and then shows it. From there a click reaches Press, and a
 * hide without a click reaches OnHidden. Both report through ButtonPressed and the stored
 * callback, and the shared pressed flag keeps it to one answer. The loading bar follows the state
 * service's progress event.
 */
#include "ui/pools/predefined_windows.h"

#include "engine/canvas/controls.h"
#include "engine/canvas/text.h"
#include "engine/scene/scene_object.h"
#include "framework/localization/localized_text.h"
#include "framework/logging/log.h"
#include "framework/states/state_service.h"
#include "ui/controls/label.h"
#include "ui/core/hierarchy.h"
#include "ui/service/ui_service.h"

namespace Velmoran::UI {

namespace {
// Takes the first window in the hierarchy's order that also implements T, so with several
// candidates the earlier one wins. The search goes by type, not by key.
template <class T>
T* FirstRegistered() {
    UIService* service = UIService::Current();
    Hierarchy* hierarchy = service ? service->GetHierarchy() : nullptr;
    if (!hierarchy)
        return nullptr;
    for (Window* window : hierarchy->GetWindows())
        if (auto* found = dynamic_cast<T*>(window))
            return found;
    return nullptr;
}

/// A label keeps the text as plain, so that a change of language leaves it alone.
void Write(engine::Text* target, const std::string& text) {
    if (auto* label = dynamic_cast<Label*>(target))
        label->SetTextDirectly(text);
    else if (target)
        target->SetText(text);
}

std::string ValueOf(const Localization::LocalizedText& text) {
    Localization::LocalizedText copy(text);
    return copy.Value();
}
} // namespace

// Finder.

ILoadingWindow* PredefinedWindowsFinder::LoadingWindow() const {
    return FirstRegistered<ILoadingWindow>();
}

IMessageDialogWindow* PredefinedWindowsFinder::MessageDialogWindow() const {
    return FirstRegistered<IMessageDialogWindow>();
}

IMessageDialog* PredefinedWindowsFinder::MessageDialog() const {
    return MessageDialogWindow();
}

Window* PredefinedWindowsFinder::ActivityWindow() const {
    return dynamic_cast<Window*>(FirstRegistered<IActivityWindow>());
}

// Activity window.

void ActivityWindow::Describe(engine::TypeBuilder<ActivityWindow>& type) {
    type.Base<ModalWindow>();
}

void ActivityWindow::ProcessBackRequest() {
    Log::Info("ActivityWindow is blocking back requests during an activity.");
}

void ActivityWindow::Show(ShowArgs args) {
    args->SkipQueue = true;
    ModalWindow::Show(std::move(args));
}

// Loading window.

void LoadingWindow::Describe(engine::TypeBuilder<LoadingWindow>& type) {
    type.Base<ModalWindow>();
    type.Field("progressBar", &LoadingWindow::progressBar);
    type.Command("LoadingProgress", &LoadingWindow::LoadingProgress);
}

void LoadingWindow::Initialize() {
    if (const auto states = States::StateService::Current()) {
        // Taking the handler off first keeps a repeated Initialize from subscribing twice, which
        // would run it twice for one change.
        states->ProgressChangedTo.Remove(this, &LoadingWindow::FollowStateProgress);
        states->ProgressChangedTo.Add(this, &LoadingWindow::FollowStateProgress);
    }
}

// Asks anew on each change, so an override can take the bar over for a while; direct calls of
// SetLoadingProgress are not held up.
void LoadingWindow::FollowStateProgress(float progress) {
    if (FollowsStateProgress())
        SetLoadingProgress(progress);
}

void LoadingWindow::SetLoadingProgress(float progress) {
    // Kept even when no bar is set, so LoadingProgress() still answers; the bar is moved without
    // raising its change event.
    loadingProgress = progress;
    if (engine::Slider* bar = progressBar.Get())
        bar->SetValueWithoutNotify(progress);
}

// Message dialog.

void MessageDialog::Describe(engine::TypeBuilder<MessageDialog>& type) {
    type.Base<ModalWindow>();
    type.Field("title", &MessageDialog::title);
    type.Field("message", &MessageDialog::message);
    type.Field("buttons", &MessageDialog::buttons);
    type.Field("buttonLabels", &MessageDialog::buttonLabels);
    type.Command("Press", &MessageDialog::Press);
}

void MessageDialog::Initialize() {
    for (std::size_t index = 0; index < buttons.size(); ++index)
        if (engine::Button* button = buttons[index].Get()) {
            // Old handlers go first, so that one click counts once after a second Initialize. The
            // captured index is the place in buttons, empty entries included.
            button->Clicked.RemoveAll(this);
            button->Clicked.Add(this, [this, index] { Press(static_cast<int>(index)); });
        }
}

MessageDialog& MessageDialog::Present(const std::string& titleText, const std::string& messageText,
                                      const std::vector<std::string>& buttonTexts, PressCallback callback,
                                      int pressOnHide) {
    // A pool origin stays a template and a copy of it is filled; any other dialog shows the texts
    // itself, replacing those it had.
    auto* dialog = IsPoolOrigin() ? dynamic_cast<MessageDialog*>(&GetNewWindowInstance()) : this;
    if (!dialog)
        dialog = this;
    Write(dialog->title.Get(), titleText);
    Write(dialog->message.Get(), messageText);
    for (std::size_t index = 0; index < dialog->buttons.size(); ++index) {
        // With three buttons and two texts, 0 and 1 are switched on and 2 off. Both ways are
        // needed, as a reused copy keeps the state of its last show.
        const bool offered = index < buttonTexts.size();
        if (engine::Button* button = dialog->buttons[index].Get())
            button->Object().SetActive(offered);
        if (offered && index < dialog->buttonLabels.size())
            Write(dialog->buttonLabels[index].Get(), buttonTexts[index]);
    }
    if (buttonTexts.size() > dialog->buttons.size())
        Log::Warning("[ui] The message dialog offers fewer buttons than it was given texts; the rest are left out.");
    // Callback, fallback answer and flag are set before the show, so a reused copy does not answer
    // for its previous question.
    dialog->pressCallback = std::move(callback);
    dialog->buttonToPressWhenHiding = pressOnHide;
    dialog->pressed = false;
    dialog->UIElement::Show();
    return *dialog;
}

std::string MessageDialog::Show(const PredefinedWindows::MessageDialogContent& content, PressCallback callback) {
    std::vector<std::string> buttonTexts;
    for (const Localization::LocalizedText& button : content.buttonsContent)
        buttonTexts.push_back(ValueOf(button));
    // The key is that of the dialog Present filled, which for a pool origin is the copy's and not
    // this object's.
    return Present(ValueOf(content.titleContent), ValueOf(content.textContent), buttonTexts, std::move(callback),
                   content.buttonToPressWhenHiding)
        .Key();
}

void MessageDialog::Show(const PredefinedWindows::MessageDialogContent& content) {
    Show(content, PressCallback{});
}

void MessageDialog::Show(const std::string& titleText, const std::string& messageText,
                         const std::vector<std::string>& buttonTexts) {
    Show(titleText, messageText, buttonTexts, PressCallback{});
}

void MessageDialog::Show(const std::string& titleText, const std::string& messageText,
                         const std::vector<std::string>& buttonTexts, PressCallback callback) {
    // The 0 makes the first button the answer when the dialog is hidden without a press.
    Present(titleText, messageText, buttonTexts, std::move(callback), 0);
}

void MessageDialog::Press(int index) {
    if (pressed || !IsVisible())
        return;
    // Set before anyone is told, so that neither a second click nor the hide below brings a second
    // answer.
    pressed = true;
    PressCallback callback = std::exchange(pressCallback, {});
    ButtonPressed.Raise(index);
    if (callback)
        callback(index);
    UIElement::Hide();
}

void MessageDialog::OnHidden() {
    // Hidden without a press, as by the back key: the chosen button answers, so that nobody waits for ever.
    if (!pressed && buttonToPressWhenHiding >= 0) {
        pressed = true;
        PressCallback callback = std::exchange(pressCallback, {});
        ButtonPressed.Raise(buttonToPressWhenHiding);
        if (callback)
            callback(buttonToPressWhenHiding);
    }
    // With a negative buttonToPressWhenHiding nobody is answered; the callback is dropped here,
    // releasing whatever it captured.
    pressCallback = {};
    ModalWindow::OnHidden();
}

} // namespace Velmoran::UI
