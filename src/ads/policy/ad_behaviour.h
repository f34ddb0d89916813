#pragma once

#include "framework/util/semaphore.h"

namespace holdvane {

/// The one fullscreen-ad lock: held from the request of an interstitial or a rewarded video until its result, so
/// that one fullscreen ad shows at a time. Banners hide while it is held.
class AdBehaviour {
public:
    static Velmoran::Semaphore& DisplayRestrictions() {
        static Velmoran::Semaphore lock;
        return lock;
    }
};

} // namespace holdvane
