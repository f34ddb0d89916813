#include "services/permissions/permissions_services.h"

#include "framework/logging/log.h"
#include "framework/services/application_metadata_service.h"
#include "framework/util/thread_utility.h"
#include "platform/permissions_review.h"
#include "services/push/push_services.h"

namespace holdvane {

using Velmoran::Log;

void AndroidNativePermissionsService::OnInitialize() {
    if (auto* standIn = dynamic_cast<platform::StandIn*>(&platform::IRuntimePermissions::Instance())) {
        const auto settings = PlatformServicesStandInsConfigNode::Current();
        settings->Apply(*standIn, settings->permissions, "permissions");
    }
    // Every permission the application declares is asked once per process, at start.
    engine::Ref<AndroidNativePermissionsService> self(this);
    platform::IRuntimePermissions::Instance().RequestAllPermissions(
        std::string(Velmoran::ApplicationMetadata::ApplicationIdentifier),
        [self](const std::string& permission, bool granted) {
            if (self)
                self->OnAnswer(permission, granted);
        });
}

bool AndroidNativePermissionsService::IsPermissionGranted(const std::string& permissionName) const {
    return platform::IRuntimePermissions::Instance().IsGranted(permissionName);
}

// The request is made on the main thread, whichever thread asks. The service is checked twice,
// since it can go away before the task runs or before the player answers.
void AndroidNativePermissionsService::RequestRuntimePermission(const std::string& permission) {
    engine::Ref<AndroidNativePermissionsService> self(this);
    Velmoran::ThreadUtility::ExecuteOnMainThread([self, permission] {
        if (!self)
            return;
        platform::IRuntimePermissions::Instance().Request(permission, [self](const std::string& name, bool granted) {
            if (self)
                self->OnAnswer(name, granted);
        });
    });
}

// Answers to the requests at start and to single requests both end here, so listeners tell them
// apart only by the permission's name.
void AndroidNativePermissionsService::OnAnswer(const std::string& permission, bool granted) {
    PermissionRequestCompleted.Raise({permission, granted ? PermissionStatus::Granted : PermissionStatus::Denied});
}

void AndroidRateMeService::OnInitialize() {
    if (auto* standIn = dynamic_cast<platform::StandIn*>(&platform::IInAppReview::Instance())) {
        const auto settings = PlatformServicesStandInsConfigNode::Current();
        settings->Apply(*standIn, settings->review, "review");
    }
}

void AndroidRateMeService::LaunchReviewFlow(std::function<void()> callback) {
    if (callback) {
        // One handler per launch, which leaves the event as it runs, so that launches before the first finish each
        // hear it once.
        auto token = std::make_shared<engine::Tracked>();
        // Added before the flow is launched, so a flow that finishes at once is still heard. The
        // handler sits in this service's own event, which is why it can use a plain `this`. The
        // token's address is the key it is removed by.
        ReviewFlowFinished.Add(token.get(), [this, token, callback = std::move(callback)]() mutable {
            // Holds the token through the removal that uses its address.
            auto keep = token;
            ReviewFlowFinished.RemoveAll(keep.get());
            callback();
        });
    }
    Log::InfoFormat("{0}: Launching review flow.", "AndroidRateMeService");
    engine::Ref<AndroidRateMeService> self(this);
    // The platform gives no result here: the event says that the flow has ended, not that a review
    // was written.
    platform::IInAppReview::Instance().RequestAndLaunchReviewFlow([self] {
        if (self)
            self->ReviewFlowFinished.Raise();
    });
}

} // namespace holdvane
