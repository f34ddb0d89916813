#pragma once

namespace Velmoran::UI {

/// A window that answers the back key itself while it has the focus, in place of the app state's default, which
/// hides the focused window.
class IBackRequestHandler {
public:
    virtual ~IBackRequestHandler() = default;
    virtual void ProcessBackRequest() = 0;
};

} // namespace Velmoran::UI
