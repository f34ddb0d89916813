/*
 * Walks a ray through a grid of boxes by comparing, per axis, the ray length to the next boundary
 * and stepping over the nearest one. Plot derives the per-axis values and calls Reset to find the
 * starting cell; Next then advances. The static functions drive one shared plotter whose progress
 * lives in static flags, so a walk begun with GetLine has to be called until it gives false before
 * GetLine accepts a new start.
 */
#include "foundation/util/line_plotter.h"

#include <cmath>

namespace Velmoran {

void LinePlotter::Plot(const Vector3& position, const Vector3& direction, int cells) {
    limit = cells;
    pos = position;
    dir = engine::Normalized(direction);
    for (int axis = 0; axis < 3; ++axis) {
        // An axis that the ray never crosses is given a boundary so far away that it is never chosen.
        if (dir[axis] == 0)
            dir[axis] = 0.00001f;
        delta[axis] = size[axis] / dir[axis];
        sign[axis] = dir[axis] > 0 ? 1.f : -1.f;
    }
    Reset();
}

void LinePlotter::Reset() {
    plotterFinished = false;
    plotted = 0;
    for (int axis = 0; axis < 3; ++axis) {
        index[axis] = std::floor((pos[axis] - off[axis]) / size[axis]);
        const float corner = off[axis] + size[axis] * index[axis];
        // Carries the sign of the direction, which Next multiplies away: from 0.5 in unit cells, a
        // component of -0.8 gives -0.625, a length of 0.625.
        max[axis] = (sign[axis] > 0 ? corner + size[axis] - pos[axis] : pos[axis] - corner) / dir[axis];
    }
}

bool LinePlotter::Next() {
    // The first call only counts, so the starting cell is given before any step.
    if (plotted++ > 0) {
        const float tx = sign.x * max.x, ty = sign.y * max.y, tz = sign.z * max.z;
        // Ties go to x, then z.
        const int axis = tx <= ty && tx <= tz ? 0 : ty >= tz && tx >= tz ? 2 : 1;
        // From (0.5, 0.5) along (0.6, 0.8) in unit cells, y is crossed first at 0.625 and moves on
        // to 1.875, so x at about 0.833 comes next.
        max[axis] += delta[axis];
        index[axis] += sign[axis];
    }
    return limit >= plotted;
}

bool LinePlotter::StepShared(const Vector3& target, std::array<int, 3>& outValue) {
    outValue = {0, 0, 0};
    if (currentPlotter->Next()) {
        const Vector3 cell = currentPlotter->Get();
        outValue = {engine::ToInt(cell.x), engine::ToInt(cell.y), engine::ToInt(cell.z)};
        // The cell that comes near the target still gives true; the flag makes the following call
        // end the walk.
        if (!plotterFinished) {
            plotterFinished = engine::Distance(cell, target) < 1.7f;
            return true;
        }
    }
    plotterActive = false;
    return false;
}

namespace {

LinePlotter& SharedPlotter() {
    static LinePlotter plotter;
    return plotter;
}

} // namespace

bool LinePlotter::GetLine(const Vector3& start, const Vector3& finishAt, const Vector3& cellSize,
                          std::array<int, 3>& outValue) {
    // The start and cell size are used only when no walk is active. Each size must be at least 1,
    // since truncation turns 0.9 into 0 and Reset divides by it.
    if (!plotterActive) {
        plotterActive = true;
        currentPlotter = &SharedPlotter();
        currentPlotter->Offset(0, 0, 0);
        currentPlotter->Size(std::trunc(cellSize.x), std::trunc(cellSize.y), std::trunc(cellSize.z));
        currentPlotter->Plot(start, finishAt - start, 1000);
    }
    return StepShared(finishAt, outValue);
}

void LinePlotter::InitPlotter(const Vector3& start, const Vector3& finishAt) {
    plotterActive = true;
    currentPlotter = &SharedPlotter();
    currentPlotter->Offset(0, 0, 0);
    currentPlotter->Size(1, 1, 1);
    currentPlotter->Plot(start, finishAt - start, engine::ToInt(engine::Distance(start, finishAt)));
    finish = finishAt;
}

// Does not look at plotterActive: after the end it keeps giving false until a walk is prepared
// again.
bool LinePlotter::GetLine(std::array<int, 3>& outValue) {
    if (!currentPlotter)
        return false; // nothing was ever prepared
    return StepShared(finish, outValue);
}

} // namespace Velmoran
