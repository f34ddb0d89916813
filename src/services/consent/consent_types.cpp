/*
 * Makes the consent types known to the engine's type registry in two calls, first those that name
 * no provider, then the Usercentrics ones, whose namespace is opened inside the function.
 */
#include "engine/reflect/type_builder.h"
#include "services/consent/consent_service.h"
#include "services/consent/usercentrics_consent_view.h"

namespace Velmoran::Privacy {

// Empty on purpose: the interface declares no base, field or attribute for its description.
void Describe(engine::TypeBuilder<IConsentConsumer>&) {}

void RegisterConsentTypes() {
    using namespace Usercentrics;
    engine::TypeRegistry::Add<ConsentType, ConsentStatus, ConsentTypeViewConfiguration, ConsentConfigNode, IConsentView,
                              IConsentConsumer, IConsentService, ConsentService, IAdvertisingIdService,
                              AdvertisingIdService, AndroidAdvertisingIdService, AdvertisingIdentifierConsentView>();
    engine::TypeRegistry::Add<UsercentricsPopupLayout, UsercentricsLoggerLevel, UsercentricsConfigNode,
                              UsercentricsNativeProxyWrapper, AndroidUsercentricsNativeProxyWrapper,
                              UsercentricsConsentView>();
}

} // namespace Velmoran::Privacy
