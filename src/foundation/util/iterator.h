#pragma once

#include "framework/namespaces.h"

#include <array>

namespace Velmoran {

/// A restartable cursor over the integer cells of a box or a ball, as the voxel modifiers walk them. Each axis runs
/// from its start towards its limit (exclusive): upwards for a limit of 0 or more, downwards for a negative one.
///
///     Iterator cells(4, 4, 4);
///     std::array<int, 3> cell;
///     while (cells.Iterate(cell)) ...
class Iterator {
public:
    Iterator() = default;
    explicit Iterator(bool showProgress) : showProgress(showProgress) {}
    Iterator(int xLimit, int yLimit, int zLimit, bool showProgress = false);

    void Setup(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, bool withProgress);
    void Setup(int toX, int toY, int toZ, bool withProgress = false);
    /// From 0 over the rotated size of the modification zone.
    void Setup() { Setup(false); }
    void Setup(bool withProgress);
    /// A cube of `size` cells around 0: size / 2 cells below it and size / 2 − 1 above.
    void Setup(int size);
    /// The ball of radius max(toX, toY) / 2 around 0; toZ is not used.
    void SetupSphere(int toX, int toY, int toZ, bool withProgress);
    /// The cells of that box whose distance from 0 is at most `sphereRadius`.
    void SetupSphere(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, bool withProgress);

    /// Writes the next cell and gives true, or gives false when there are no more. Uses the box or the ball, as set up.
    bool Iterate(std::array<int, 3>& position) { return sphere ? IterateSphere(position) : IterateBox(position); }
    /// z fastest, then y, then x. An empty range on any axis gives no cells.
    bool IterateBox(std::array<int, 3>& position);
    /// z fastest, then x, then y; only cells within `sphereRadius` of 0.
    bool IterateSphere(std::array<int, 3>& position);

    /// Progress back to 0 on every axis, which is the start only for boxes that begin at 0.
    void Reset();
    /// Swap that axis's limit and progress.
    void InverseX();
    void InverseY();
    void InverseZ();
    /// Walk that axis of a ball the other way: its progress, start and limit change sign.
    void InverseSphereX();
    void InverseSphereY();
    void InverseSphereZ();

    bool isIterating = false;
    int xProgress = 0, yProgress = 0, zProgress = 0; ///< the next cell
    int xStart = 0, yStart = 0, zStart = 0;
    int xLimit = 0, yLimit = 0, zLimit = 0; ///< exclusive
    int sphereRadius = 0;
    bool showProgress = false;

private:
    bool sphere = false;
};

} // namespace Velmoran
