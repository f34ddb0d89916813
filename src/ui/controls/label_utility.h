#pragma once

#include "engine/core/ref.h"
#include "ui/controls/label.h"

#include <string>

namespace Velmoran::UI {

/// Shows the text as it is, untranslated, on a label that a template may leave unset; an unset one is passed over.
inline void SetText(const engine::Ref<Label>& label, std::string text) {
    if (label)
        label->SetTextDirectly(std::move(text));
}

} // namespace Velmoran::UI
