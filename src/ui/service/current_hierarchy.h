#pragma once

#include "ui/service/ui_service.h"

namespace Velmoran::UI {

/// The window hierarchy of the running interface service; null while there is none.
inline Hierarchy* CurrentHierarchy() {
    UIService* ui = UIService::Current();
    return ui ? ui->GetHierarchy() : nullptr;
}

} // namespace Velmoran::UI
