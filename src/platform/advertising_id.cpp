#include "platform/advertising_id.h"

#include "engine/math/random.h"
#include "platform/stand_in_settings.h"

namespace holdvane::platform {

IAdvertisingIdPlatform& IAdvertisingIdPlatform::Instance() {
    return engine::Engine::System<DesktopAdvertisingId>();
}

DesktopAdvertisingId::DesktopAdvertisingId() : StandIn("AdvertisingId") {
    const auto node = DesktopStandInsConfigNode::Current();
    node->advertisingId.ApplyTo(*this, "desktopStandIns.advertisingId");
    limitAdTracking = node->limitAdTracking;
}

void DesktopAdvertisingId::FetchAdvertisingIdInfo(IdAnswer answer) {
    std::string id = Kept("advertisingId").value_or("");
    if (id.empty()) {
        engine::Random random;
        // The dashes fall after 8, 12, 16 and 20 hex digits, giving groups of 8, 4, 4, 4 and 12.
        for (int i = 0; i < 36; ++i)
            id += (i == 8 || i == 13 || i == 18 || i == 23) ? '-' : "0123456789abcdef"[random.Range(0, 16)];
        Keep("advertisingId", id);
    }
    // Copied now, so changing the setting before the answer arrives does not affect this call.
    const bool limited = limitAdTracking;
    Answer(
        "FetchAdvertisingIdInfo", [answer, limited, id] { answer(limited, limited ? std::string() : id, {}); },
        [answer] { answer(false, {}, "The advertising id is not available."); });
}

} // namespace holdvane::platform
