/*
 * Shows the match's short messages one after another. In the two queued kinds ShowMessage appends,
 * ShowFirst takes the oldest entry, fills the labels and shows the window, and OnHidden clears
 * showing and calls ShowFirst for the next. CustomHUDMessage also times its messages, and can send
 * one to the tutorial's line while the window stays hidden; HideAfter then does the work of
 * OnHidden. The plain popup with autoHide and the white flash hide themselves from OnShown.
 */
#include "hud/windows/popup_hud.h"

#include "engine/reflect/type_builder.h"
#include "engine/scene/scene_object.h"
#include "framework/core/core.h"
#include "tutorial/tutorial_v2.h"
#include "ui/controls/label.h"

namespace holdvane {

namespace {

void ShowLabel(const engine::Ref<Velmoran::UI::Label>& label, bool shown) {
    if (label)
        label->Object().SetActive(shown);
}

} // namespace

void PopupHUD::ShowMessage(const std::string& headerText, const std::string& infoText, bool hideAtOnce) {
    // Set before Show, because OnShown reads it to decide whether to hide again.
    autoHide = hideAtOnce;
    ShowLabel(header, !headerText.empty());
    ShowLabel(info, !infoText.empty());
    if (header)
        header->SetText(headerText);
    if (info)
        info->SetText(infoText);
    Show();
}

void PopupHUD::OnShown() {
    HudWindow::OnShown();
    if (autoHide)
        Hide();
}

void CustomHUDMessage::ShowMessage(const std::string& headerText, const std::string& infoText, int messagePoints,
                                   float displayTime, bool useTextUI) {
    queue.push_back({headerText, infoText, messagePoints, displayTime, useTextUI});
    // A message that arrives while another is up just waits in the queue. The window's own state
    // is not enough to tell: a message on the tutorial's line leaves the window hidden, and
    // showing alone marks it.
    if (!IsVisible() && !IsShowing() && !IsHiding() && !showing)
        ShowFirst();
}

void CustomHUDMessage::ShowFirst() {
    if (queue.empty())
        return;
    // Copied before the erase destroys the entry; Current() and CurrentHeader() read this copy for
    // as long as the message is up.
    current = queue.front();
    queue.erase(queue.begin());
    showing = true;
    ShowLabel(header, true);
    if (header)
        header->SetTextDirectly(current.headerKey);
    const bool hasInfo = !current.infoKey.empty();
    ShowLabel(info, hasInfo);
    // Points appear only beside an information text. The two images below follow the sign of the
    // points even without one.
    ShowLabel(points, hasInfo && current.points != 0);
    if (hasInfo && info)
        info->SetTextDirectly(current.infoKey);
    if (current.points != 0 && points) {
        points->SetTextDirectly(std::to_string(current.points));
        // Zero is already ruled out, so less than 1 means negative: -5 takes the penalty colour
        // and warnImage, 5 the reward colour and goodImage. With 0 both images are off.
        points->SetColor(current.points < 1 ? _penaltyColor : _rewardColor);
    }
    if (warnImage)
        warnImage->SetActive(current.points < 0);
    if (goodImage)
        goodImage->SetActive(current.points > 0);
    currentDisplayTime = current.displayTime;
    isTextUI = current.useTextUI;
    // Were it left set, PopupHUD::OnShown would hide the message at once and its display time
    // would not count.
    autoHide = false;
    if (isTextUI) {
        // The tutorial's own message line says it, for as long as the window would have.
        TutorialV2::SetMessageMain(current.infoKey);
        // The window stays hidden, and its object may be off: the host keeps the time.
        hideTimer.Stop();
        if (Velmoran::Core::EngineHost)
            hideTimer = Velmoran::Core::EngineHost->StartRoutine(HideAfter(currentDisplayTime));
        return;
    }
    Show();
}

void CustomHUDMessage::OnShown() {
    PopupHUD::OnShown();
    hideTimer.Stop();
    // The display time starts when the window has shown, not when Show is called. Any older timer
    // is stopped first, or it could hide this message early.
    hideTimer = StartRoutine(HideAfter(currentDisplayTime));
}

engine::Routine CustomHUDMessage::HideAfter(float seconds) {
    co_await engine::Seconds(seconds);
    // A message in the window ends with Hide, and OnHidden moves the queue on. One on the
    // tutorial's line has no window to hide, so the steps below clear the line, reset showing and
    // start the next.
    if (!isTextUI) {
        Hide();
        co_return;
    }
    TutorialV2::SetMessageMain({});
    showing = false;
    if (!queue.empty())
        ShowFirst();
}

void CustomHUDMessage::OnHidden() {
    PopupHUD::OnHidden();
    showing = false;
    if (!queue.empty())
        ShowFirst();
}

void CustomHUDMessage::ClearQueue() {
    hideTimer.Stop();
    queue.clear();
    // No OnHidden follows for a message on the tutorial's line, so showing is reset here;
    // otherwise later messages would be queued and never started.
    if (isTextUI) {
        TutorialV2::SetMessageMain({});
        showing = false;
    }
}

void CustomHUDMessage::OnDestroy() {
    // The host runs the timer of a tutorial-line message and would carry on after this window is
    // gone, so the timer is stopped before the base is torn down.
    ClearQueue();
    PopupHUD::OnDestroy();
}

// Queues as CustomHUDMessage does, but starts no timer. Unless autoHide is set, someone else has
// to hide the window before the next message can follow.
void ComfortPointMessage::ShowMessage(const std::string& headerKey, const std::string& infoKey, int messagePoints) {
    queue.push_back({headerKey, infoKey, messagePoints});
    if (!IsVisible() && !IsShowing() && !IsHiding() && !showing)
        ShowFirst();
}

void ComfortPointMessage::ShowFirst() {
    if (queue.empty())
        return;
    const Message message = queue.front();
    queue.erase(queue.begin());
    showing = true;
    ShowLabel(header, true);
    if (header)
        header->SetText(message.headerKey);
    const bool hasInfo = !message.infoKey.empty();
    ShowLabel(info, hasInfo);
    ShowLabel(points, hasInfo && message.points != 0);
    if (hasInfo && info)
        info->SetText(message.infoKey);
    if (message.points != 0 && points) {
        points->SetTextDirectly(std::to_string(message.points));
        points->SetColor(message.points < 1 ? _penaltyColor : _rewardColor);
    }
    if (warnImage)
        warnImage->SetActive(message.points < 0);
    if (goodImage)
        goodImage->SetActive(message.points > 0);
    Show();
}

void ComfortPointMessage::OnHidden() {
    PopupHUD::OnHidden();
    showing = false;
    if (!queue.empty())
        ShowFirst();
}

void ComfortPointMessage::OnDestroy() {
    // With the queue empty, an OnHidden raised during the teardown finds no message to show.
    ClearQueue();
    PopupHUD::OnDestroy();
}

void WhiteFlashHUD::OnShown() {
    HudWindow::OnShown();
    Hide();
}

void PopupHUD::Describe(engine::TypeBuilder<PopupHUD>& type) {
    type.Name("Holdvane.UI.PopupHUD");
    type.Base<Velmoran::UI::HudWindow>();
    type.Field("header", &PopupHUD::header);
    type.Field("info", &PopupHUD::info);
    type.Field("autoHide", &PopupHUD::autoHide);
}

void CustomHUDMessage::Describe(engine::TypeBuilder<CustomHUDMessage>& type) {
    type.Name("Holdvane.UI.CustomHUDMessage");
    type.Base<PopupHUD>();
    type.Field("points", &CustomHUDMessage::points);
    type.Field("warnImage", &CustomHUDMessage::warnImage);
    type.Field("goodImage", &CustomHUDMessage::goodImage);
    type.Field("_penaltyColor", &CustomHUDMessage::_penaltyColor);
    type.Field("_rewardColor", &CustomHUDMessage::_rewardColor);
    type.Command("CurrentHeader", &CustomHUDMessage::CurrentHeader);
}

void ComfortPointMessage::Describe(engine::TypeBuilder<ComfortPointMessage>& type) {
    type.Name("Holdvane.UI.ComfortPointMessage");
    type.Base<PopupHUD>();
    type.Field("points", &ComfortPointMessage::points);
    type.Field("warnImage", &ComfortPointMessage::warnImage);
    type.Field("goodImage", &ComfortPointMessage::goodImage);
    type.Field("_penaltyColor", &ComfortPointMessage::_penaltyColor);
    type.Field("_rewardColor", &ComfortPointMessage::_rewardColor);
}

void WhiteFlashHUD::Describe(engine::TypeBuilder<WhiteFlashHUD>& type) {
    type.Name("Holdvane.UI.WhiteFlashHUD");
    type.Base<Velmoran::UI::HudWindow>();
}

} // namespace holdvane
