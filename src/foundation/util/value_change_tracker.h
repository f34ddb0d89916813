#pragma once

#include <utility>
#include <vector>

namespace holdvane {

/// A value's history as a list of (time, value) changes, oldest first. It answers correctly only while changes are
/// appended in time order.
template <class T>
class ValueChangeTracker {
public:
    void AddChange(float time, T value) { changes.emplace_back(time, std::move(value)); }

    /// The value of the last change at or before `time`; the type's default before the first change.
    T GetValue(float time) const {
        T value{};
        for (const auto& [at, changed] : changes) {
            if (at > time)
                break;
            value = changed;
        }
        return value;
    }

    /// Forgets every change later than `time`.
    void RemoveToTime(float time) {
        std::erase_if(changes, [time](const std::pair<float, T>& change) { return change.first > time; });
    }

    std::size_t Count() const { return changes.size(); }
    const std::vector<std::pair<float, T>>& Changes() const { return changes; }

private:
    std::vector<std::pair<float, T>> changes;
};

} // namespace holdvane
