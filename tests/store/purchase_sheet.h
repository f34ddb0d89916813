#pragma once

#include "engine/canvas/text.h"
#include "engine/scene/scene.h"
#include "ui/pools/predefined_windows.h"

namespace holdvane {

/// The store's sheet that a purchase for money shows before it charges, while it is up; null otherwise. A test that
/// buys presses its Buy (`Press(0)`).
inline Velmoran::UI::MessageDialog* PurchaseSheet() {
    for (const auto& dialog : engine::Scenes::FindComponents<Velmoran::UI::MessageDialog>())
        if (dialog && dialog->IsVisible() && dialog->title && dialog->title->GetText() == "Confirm purchase")
            return dialog.Get();
    return nullptr;
}

/// Presses Buy on the sheet where one is up, for a test whose fixture may or may not show the store's windows; true,
/// to be joined to a condition that waits for the purchase.
inline bool ConfirmedPurchase() {
    if (Velmoran::UI::MessageDialog* sheet = PurchaseSheet())
        sheet->Press(0);
    return true;
}

} // namespace holdvane
