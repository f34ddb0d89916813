#pragma once

#include <random>
#include <string>

namespace QORVX {

/// Small helpers of the framework.
class QORVXUtil {
public:
    static inline int numberOfDigitsInDefaultGuestName = 5;

    /// "Guest_" and random decimal digits, such as "Guest_40718".
    static std::string CreateGuestName() {
        static std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> digit(0, 9);
        std::string name = "Guest_";
        for (int i = 0; i < numberOfDigitsInDefaultGuestName; ++i)
            name += static_cast<char>('0' + digit(random));
        return name;
    }
};

} // namespace QORVX
