#pragma once

#include "framework/namespaces.h"
#include "framework/util/smart_property.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velmoran {

/// Flags kept in saved data, 31 to a signed 32-bit word (bit 31 is never used, so that no word turns negative):
/// flag i is bit i mod 31 of word i / 31, and count flags take count / 31 + 1 words. Main thread only.
class SmartBoolArray {
public:
    using Words = std::shared_ptr<std::vector<std::int32_t>>;
    /// Words compare by identity, so that every set is a change that listeners hear.
    using Property = SmartProperty<Words>;

    SmartBoolArray(int count, std::string id, std::string container, bool forceClear = false) {
        NewArray(count, std::move(id), std::move(container), forceClear);
    }

    /// Binds to the saved property `id` of that data container; stored words are kept as far as they fit, and
    /// `forceClear` zeroes them. A count below 1 or an empty id logs an error and leaves the array unbound.
    void NewArray(int count, std::string id, std::string container, bool forceClear = false);

    /// Sets the flag and saves. A bad index logs an error and changes nothing.
    void SetValue(int index, bool value);
    /// False, with an error in the log, for a bad index.
    bool GetValue(int index) const;
    /// Clears every flag, saving after each.
    void Clear();
    /// True for no flags.
    bool AreAllTrue() const;
    bool AreAllFalse() const;

    int Count() const { return count; }
    const std::shared_ptr<Property>& GetProperty() const { return masks; }

    static constexpr int bitsPerWord = 31;

private:
    bool InRange(int index) const;

    std::shared_ptr<Property> masks;
    int count = 0;
    std::string id;
    /// The words are the data service's stored property, saved on each change.
    bool kept = false;
};

} // namespace Velmoran
