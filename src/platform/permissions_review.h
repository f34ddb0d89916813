#pragma once

#include "platform/stand_in.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
template <class T>
class TypeBuilder;
}

namespace holdvane::platform {

/// The device's runtime permissions. Answers come on a later frame, by the permission's name.
class IRuntimePermissions {
public:
    using PermissionAnswer = std::function<void(const std::string& permission, bool granted)>;
    virtual ~IRuntimePermissions() = default;

    /// Asks for every permission the application declares; each one is answered.
    virtual void RequestAllPermissions(const std::string& packageName, PermissionAnswer answer) = 0;
    virtual bool IsGranted(const std::string& permission) const = 0;
    virtual void Request(const std::string& permission, PermissionAnswer answer) = 0;

    static IRuntimePermissions& Instance();
};

/// The platform's in-app review flow: `finished` runs once when the flow has ended, whatever the player did.
class IInAppReview {
public:
    virtual ~IInAppReview() = default;
    virtual void RequestAndLaunchReviewFlow(std::function<void()> finished) = 0;

    static IInAppReview& Instance();
};

/// The desktop stand-in of the permissions: the declared ones are "POST_NOTIFICATIONS" and "VIBRATE"; the outcome
/// of a call "Request" grants ("success") or denies ("failure"), and the answers are kept in the data folder.
class DesktopPermissions : public StandIn, public IRuntimePermissions {
public:
    DesktopPermissions() : StandIn("Permissions") {}
    void RequestAllPermissions(const std::string& packageName, PermissionAnswer answer) override;
    bool IsGranted(const std::string& permission) const override;
    void Request(const std::string& permission, PermissionAnswer answer) override;
};

/// The desktop stand-in of the review flow: a canvas window "StandInReviewWindow" with the buttons "Rate" and
/// "NotNow" while windows are shown, else an answer after the answer delay. Each launch ends exactly once.
class DesktopReview : public StandIn, public IInAppReview {
public:
    DesktopReview() : StandIn("Review") {}
    void RequestAndLaunchReviewFlow(std::function<void()> finished) override;

    /// What the window's buttons call: "Rate" or "NotNow". A choice with no flow open does nothing.
    void Choose(const std::string& choice);
    bool FlowOpen() const { return static_cast<bool>(pending); }
    /// The last choice: "Rate", "NotNow" or, without a window, the outcome's name.
    const std::string& LastChoice() const { return lastChoice; }

    /// The window's key.
    static constexpr std::string_view WindowKey = "StandInReviewWindow";
    /// What the window's buttons call.
    static void Rate();
    static void NotNow();
    static void Describe(engine::TypeBuilder<DesktopReview>& type);

    /// A window closed another way (the back button) ends the flow as "Closed".
    void BeginFrame() override;

private:
    void Finish(std::string choice);

    std::function<void()> pending;
    std::string lastChoice;
    bool windowOpen = false;
};

} // namespace holdvane::platform
