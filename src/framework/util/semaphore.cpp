/*
 * Counts holders and raises an event only on the steps between 0 and 1, after the count has
 * changed.
 */
#include "framework/util/semaphore.h"

#include "framework/core/exceptions.h"

#include <stdexcept>

namespace Velmoran {

void Semaphore::Raise() {
    if (value++ == 0)
        Locked.Raise();
}

void Semaphore::Release() {
    if (value == 0) {
        Exceptions::Throw(std::runtime_error("Semaphore exception: Value is 0 when trying to release"));
        return;
    }
    if (--value == 0)
        Unlocked.Raise();
}

} // namespace Velmoran
