#pragma once

#include "engine/math/vector.h"
#include "framework/namespaces.h"

#include <array>
#include <optional>

namespace Velmoran {

/// The cells of a grid of boxes that a ray passes through, in the order it meets them, one cell per `Next`.
///
///     LinePlotter plotter;
///     plotter.Plot(start, direction, 10);
///     while (plotter.Next()) Visit(plotter.Get());
class LinePlotter {
public:
    /// Unit cells with a corner at the origin.
    LinePlotter() = default;
    LinePlotter(float offX, float offY, float offZ, float width, float height, float depth)
        : size(width, height, depth), off(offX, offY, offZ) {}

    /// Prepares a walk of `cells` cells from `position` along `direction`, starting with the cell it lies in.
    void Plot(const Vector3& position, const Vector3& direction, int cells);
    /// Starts the prepared walk again.
    void Reset();
    /// Moves on to the next cell; false once the walk has given all its cells.
    bool Next();
    /// Makes the next `Next` give false.
    void End() { plotted = limit + 1; }

    /// The current cell's index, a whole number per axis.
    Vector3 Get() const { return index; }
    /// The current cell's lowest corner in world units.
    Vector3 Actual() const { return index * size + off; }

    Vector3 Size() const { return size; }
    void Size(float width, float height, float depth) { size = {width, height, depth}; }
    Vector3 Offset() const { return off; }
    void Offset(float x, float y, float z) { off = {x, y, z}; }
    Vector3 Position() const { return pos; }
    Vector3 Direction() const { return dir; }
    Vector3 Sign() const { return sign; }
    Vector3 Delta() const { return delta; }
    Vector3 Max() const { return max; }
    int Limit() const { return limit; }
    int Plotted() const { return plotted; }

    // A walk shared by callers that step it one cell per call. It ends with the first cell within 1.7 cells of the
    // finish; the call after that gives false and frees the walk for the next line. Main thread only.

    /// Starts the shared walk on its first call, with cells of `size` cut to whole numbers.
    static bool GetLine(const Vector3& start, const Vector3& finish, const Vector3& size, std::array<int, 3>& outValue);
    /// Starts a shared walk of unit cells, as long as the line, for `GetLine(outValue)`.
    static void InitPlotter(const Vector3& start, const Vector3& finish);
    static bool GetLine(std::array<int, 3>& outValue);

private:
    static bool StepShared(const Vector3& finish, std::array<int, 3>& outValue);

    Vector3 size{1, 1, 1};
    Vector3 off{0, 0, 0};
    Vector3 pos{0, 0, 0};
    Vector3 dir{0, 0, 0};   ///< unit, with no zero component
    Vector3 index{0, 0, 0}; ///< the current cell
    Vector3 delta{0, 0, 0}; ///< ray length across one cell, per axis
    Vector3 sign{0, 0, 0};
    Vector3 max{0, 0, 0}; ///< ray length to the next boundary, per axis
    int limit = 0;
    int plotted = 0;

    static inline LinePlotter* currentPlotter = nullptr;
    static inline bool plotterActive = false;
    static inline bool plotterFinished = false;
    static inline Vector3 finish{0, 0, 0};
};

} // namespace Velmoran
