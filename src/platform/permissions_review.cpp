/*
 * Answers permission requests and runs the review flow on the desktop. Permissions are answered
 * from the kept choice or, the first time, by the configured outcome, which is then kept. A review
 * flow is open exactly while `pending` holds a callback; it ends through Choose when its window is
 * used or closed, or through Finish when no window could be shown. Both empty `pending` first,
 * which is what makes each flow end once.
 */
#include "platform/permissions_review.h"

#include "engine/reflect/type_builder.h"
#include "ui/core/window.h"
#include "ui/service/ui_service.h"

#include <array>

namespace holdvane::platform {

namespace {
constexpr std::array<std::string_view, 2> DeclaredPermissions = {"android.permission.POST_NOTIFICATIONS",
                                                                 "android.permission.VIBRATE"};
}

IRuntimePermissions& IRuntimePermissions::Instance() {
    return engine::Engine::System<DesktopPermissions>();
}

IInAppReview& IInAppReview::Instance() {
    return engine::Engine::System<DesktopReview>();
}

void DesktopPermissions::RequestAllPermissions(const std::string& packageName, PermissionAnswer answer) {
    Record("RequestAllPermissions", packageName);
    // The callback runs once per permission, so one call here brings two answers.
    for (const std::string_view permission : DeclaredPermissions)
        Request(std::string(permission), answer);
}

bool DesktopPermissions::IsGranted(const std::string& permission) const {
    // A permission that was never answered has no kept value and counts as not granted.
    return Kept(permission) == "granted";
}

void DesktopPermissions::Request(const std::string& permission, PermissionAnswer answer) {
    // A permission the player answered stays answered, as on the device: it is not asked again.
    if (const auto kept = Kept(permission)) {
        Record("Request", permission + " (answered before)");
        Later([answer, permission, granted = *kept == "granted"] {
            if (answer)
                answer(permission, granted);
        });
        return;
    }
    Answer(
        "Request",
        [this, answer, permission] {
            // Stored before the callback runs, so IsGranted already agrees when the callback asks.
            Keep(permission, "granted");
            if (answer)
                answer(permission, true);
        },
        [this, answer, permission] {
            Keep(permission, "denied");
            if (answer)
                answer(permission, false);
        },
        permission);
}

void DesktopReview::RequestAndLaunchReviewFlow(std::function<void()> finished) {
    if (pending) {
        // The platform shows one review flow at a time; a second launch ends with the open one.
        Record("RequestAndLaunchReviewFlow", "joins the open flow");
        // The callbacks are chained in launch order: the earlier ones run first, then the new one,
        // all at the single end of the open flow.
        auto before = std::move(pending);
        pending = [before = std::move(before), finished = std::move(finished)] {
            before();
            if (finished)
                finished();
        };
        return;
    }
    // An empty callback becomes one that does nothing, because an empty `pending` would mean that
    // no flow is open, and the chain above calls `before` without a check.
    pending = finished ? std::move(finished) : [] {};
    if (WindowsShown()) {
        Record("RequestAndLaunchReviewFlow", "window");
        auto* ui = Velmoran::UI::UIService::Current();
        if (ui && ui->ShowWindow(WindowKey)) {
            windowOpen = true;
            return;
        }
        Warn("the review window cannot be shown; the flow ends unseen");
    }
    Answer(
        "RequestAndLaunchReviewFlow", [this] { Finish(NameOf(OutcomeOf("RequestAndLaunchReviewFlow")).data()); },
        [this] { Finish("failure"); });
}

void DesktopReview::Choose(const std::string& choice) {
    if (!pending)
        return;
    Record("Choose", choice);
    if (auto* ui = Velmoran::UI::UIService::Current(); ui && windowOpen)
        ui->HideWindow(WindowKey);
    // Cleared here so that BeginFrame does not take the hidden window for one the player closed.
    windowOpen = false;
    // The flow ends on a later frame, as the platform's own does, and only once however often a button is pressed.
    auto end = std::exchange(pending, nullptr);
    lastChoice = choice;
    Later([end = std::move(end)] { end(); });
}

void DesktopReview::Finish(std::string choice) {
    if (!pending)
        return;
    lastChoice = std::move(choice);
    // `pending` is emptied before the call, so a callback that launches another review starts a
    // new flow instead of joining the one that is ending.
    std::exchange(pending, nullptr)();
}

void DesktopReview::BeginFrame() {
    StandIn::BeginFrame();
    if (!windowOpen)
        return;
    auto* ui = Velmoran::UI::UIService::Current();
    const auto* window = ui ? ui->GetWindow(WindowKey) : nullptr;
    // Catches a window that went away without a button press. It must be neither showing nor
    // visible, so either state alone keeps the flow open.
    if (!window || (!window->IsShowing() && !window->IsVisible()))
        Choose("Closed");
}

void DesktopReview::Rate() {
    engine::Engine::System<DesktopReview>().Choose("Rate");
}

void DesktopReview::NotNow() {
    engine::Engine::System<DesktopReview>().Choose("NotNow");
}

void DesktopReview::Describe(engine::TypeBuilder<DesktopReview>& type) {
    type.Name("Holdvane.Platform.ReviewStandIn");
    // Registers the static functions under the buttons' names; each one forwards to the engine's
    // DesktopReview.
    type.Command("Rate", &DesktopReview::Rate);
    type.Command("NotNow", &DesktopReview::NotNow);
}

} // namespace holdvane::platform
