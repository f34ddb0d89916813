#pragma once

namespace QORVX {

/// What a draw can give: its share of the weighted draw.
class IDrawableEntry {
public:
    virtual ~IDrawableEntry() = default;
    virtual float ChanceToDraw() const = 0;
};

} // namespace QORVX
