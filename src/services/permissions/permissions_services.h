#pragma once

#include "engine/core/event.h"
#include "framework/core/core_service.h"

#include <functional>
#include <string>

namespace holdvane {

enum class PermissionStatus { Granted = 0, Denied = 1 };

struct NativePermission {
    std::string Name;
    PermissionStatus Status = PermissionStatus::Denied;
};

/// The device's runtime permissions: all declared ones are asked once at start.
class INativePermissionsService : public virtual Velmoran::ICoreService {
public:
    engine::Event<const NativePermission&> PermissionRequestCompleted;
    virtual bool IsPermissionGranted(const std::string& permissionName) const = 0;
    virtual void RequestRuntimePermission(const std::string& permission) = 0;
};

/// The platform's in-app review.
class IRateMeService : public virtual Velmoran::ICoreService {
public:
    /// Once for every flow that ends, with or without a callback.
    engine::Event<> ReviewFlowFinished;
    void LaunchReviewFlow() { LaunchReviewFlow(nullptr); }
    /// `callback` runs once, when this launch's flow has finished.
    virtual void LaunchReviewFlow(std::function<void()> callback) = 0;
};

class AndroidNativePermissionsService : public Velmoran::CoreService, public INativePermissionsService {
public:
    bool IsPermissionGranted(const std::string& permissionName) const override;
    void RequestRuntimePermission(const std::string& permission) override;
    static void Describe(engine::TypeBuilder<AndroidNativePermissionsService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override {}

private:
    void OnAnswer(const std::string& permission, bool granted);
};

class AndroidRateMeService : public Velmoran::CoreService, public IRateMeService {
public:
    using IRateMeService::LaunchReviewFlow;
    void LaunchReviewFlow(std::function<void()> callback) override;
    static void Describe(engine::TypeBuilder<AndroidRateMeService>& type);

protected:
    void OnInitialize() override;
    void OnDeinitialize() override {}
};

void Describe(engine::TypeBuilder<INativePermissionsService>& type);
void Describe(engine::TypeBuilder<IRateMeService>& type);

} // namespace holdvane
