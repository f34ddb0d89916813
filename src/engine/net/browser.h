#pragma once

#include <functional>
#include <string_view>

namespace engine {

/// Opens an http, https or mailto address in the user's own browser or mail program, through the desktop's opener
/// and without a shell: the address reaches it as one argument, whatever it holds. False, with an error in the
/// log, for any other address or when the opener cannot be started.
bool OpenInBrowser(std::string_view url);

/// While set, every address that would be opened goes to `opener` instead, after the same check; an empty function
/// ends the interception. For tests, which must see what would open without starting a browser.
void InterceptBrowser(std::function<void(std::string_view)> opener);
bool IsBrowserIntercepted();

} // namespace engine
