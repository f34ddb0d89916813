/*
 * Describes the permission and review services to the reflection system and registers them. The
 * two interfaces carry the `ServiceIdentifyingType` attribute; the Android classes do not, and
 * name their interface as a base beside `CoreService`.
 */
#include "engine/reflect/type_builder.h"
#include "platform/permissions_review.h"
#include "services/permissions/permissions_services.h"
#include "services/services_types.h"

namespace holdvane {

void Describe(engine::TypeBuilder<INativePermissionsService>& type) {
    type.Base<Velmoran::ICoreService>();
    type.Attribute(Velmoran::ServiceIdentifyingType{});
}
void Describe(engine::TypeBuilder<IRateMeService>& type) {
    type.Base<Velmoran::ICoreService>();
    type.Attribute(Velmoran::ServiceIdentifyingType{});
}
void AndroidNativePermissionsService::Describe(engine::TypeBuilder<AndroidNativePermissionsService>& type) {
    type.Base<Velmoran::CoreService, INativePermissionsService>();
}
void AndroidRateMeService::Describe(engine::TypeBuilder<AndroidRateMeService>& type) {
    type.Base<Velmoran::CoreService, IRateMeService>();
}

void RegisterPermissionsTypes() {
    // The desktop review is a platform type rather than one of the services, but it is registered
    // here with them.
    engine::TypeRegistry::Add<platform::DesktopReview>();
    engine::TypeRegistry::Add<INativePermissionsService, IRateMeService, AndroidNativePermissionsService,
                              AndroidRateMeService>();
}

} // namespace holdvane
