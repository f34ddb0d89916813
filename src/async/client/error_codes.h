#pragma once

#include <string>
#include <string_view>

namespace QORVX {

/// The names of the server's error codes, for the logs.
class ErrorCodes {
public:
    /// "UNKNOWN ERROR CODE" for a code that is not known; codes compare exactly, letter case included.
    static std::string_view GetErrorMessage(std::string_view code);
};

/// The player's presence status as the server knows it.
enum class UserStatus { Busy = 0, Active = 1, Offline = 2, Playing = 3, Waiting = 4 };
/// In lower case, as the status call sends it.
std::string_view UserStatusName(UserStatus status);

} // namespace QORVX
