#pragma once

#include "engine/core/event.h"

#include <cstdint>

namespace Velmoran {

/// A counting lock flag of the main thread: any number of holders raise it, and observers hear when it first becomes
/// locked and when the last holder has let go. Handlers already see the new `Value`.
class Semaphore : public engine::Tracked {
public:
    /// Raised when `Value` leaves 0 through `Raise`.
    engine::Event<> Locked;
    /// Raised when `Value` returns to 0 through `Release`.
    engine::Event<> Unlocked;

    void Raise();
    /// Releasing one that nobody holds is misuse: it is reported and changes nothing.
    void Release();

    /// The number of holders.
    std::int32_t Value() const { return value; }
    /// Stores the number as it is, raising nothing.
    void SetValue(std::int32_t holders) { value = holders; }
    bool IsLocked() const { return value != 0; }
    bool IsUnlocked() const { return value == 0; }

private:
    std::int32_t value = 0;
};

} // namespace Velmoran
