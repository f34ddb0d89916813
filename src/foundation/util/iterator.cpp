/*
 * Steps a cursor through integer cells, one per call, with the whole state of the walk in the
 * fields. The Setup overloads end in the one with six bounds, which puts the cursor on the start;
 * SetupSphere goes through it too and then turns on the distance test. Both walks count like an
 * odometer: an inner axis returns to its start as the next one moves on.
 */
#include "foundation/util/iterator.h"

#include "engine/core/log.h"
#include "voxel/objects/zone/modification_zone_manager.h"

#include <cmath>
#include <utility>

namespace Velmoran {

namespace {

// The sign of the limit alone sets the direction: from 0, a limit of -3 visits 0, -1, -2, while a
// start of 5 with a limit of 2 is out of range at once.
int Step(int limit) {
    return limit < 0 ? -1 : 1;
}

bool InRange(int progress, int limit) {
    return limit < 0 ? progress > limit : progress < limit;
}

} // namespace

Iterator::Iterator(int xLimit, int yLimit, int zLimit, bool showProgress)
    : xLimit(xLimit), yLimit(yLimit), zLimit(zLimit), showProgress(showProgress) {}

void Iterator::Setup(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, bool withProgress) {
    xStart = xProgress = fromX;
    yStart = yProgress = fromY;
    zStart = zProgress = fromZ;
    xLimit = toX;
    yLimit = toY;
    zLimit = toZ;
    showProgress = withProgress;
    sphere = false;
}

void Iterator::Setup(int toX, int toY, int toZ, bool withProgress) {
    Setup(0, 0, 0, toX, toY, toZ, withProgress);
}

void Iterator::Setup(bool withProgress) {
    const auto& size = holdvane::ModificationZoneManager::Instance().zoneSizeRotated;
    Setup(0, 0, 0, size[0], size[1], size[2], withProgress);
}

void Iterator::Setup(int size) {
    // Integer halving: sizes 4 and 5 both give -2..1 on each axis, and size 1 gives no cells.
    const int half = size / 2;
    Setup(-half, -half, -half, half, half, half, false);
}

void Iterator::SetupSphere(int toX, int toY, int /*zLimit*/, bool /*showProgress*/) {
    const int radius = std::max(toX, toY) / 2;
    sphereRadius = radius;
    SetupSphere(-radius, -radius, -radius, radius, radius, radius, false);
}

// Leaves sphereRadius as it is, so a caller with its own bounds sets the radius before iterating.
// The flag is set last because Setup clears it.
void Iterator::SetupSphere(int fromX, int fromY, int fromZ, int toX, int toY, int toZ, bool withProgress) {
    engine::LogError("Sphere Setup");
    Setup(fromX, fromY, fromZ, toX, toY, toZ, withProgress);
    sphere = true;
}

bool Iterator::IterateBox(std::array<int, 3>& position) {
    position = {xProgress, yProgress, zProgress};
    // An empty inner range would never wrap the axes outside it.
    if (!InRange(xProgress, xLimit) || yStart == yLimit || zStart == zLimit)
        return false;
    // z has to carry before y is tested, so that both can wrap in one call: with limits (2, 2, 2),
    // (0, 1, 1) is followed by (1, 0, 0).
    zProgress += Step(zLimit);
    if (!InRange(zProgress, zLimit)) {
        yProgress += Step(yLimit);
        zProgress = zStart;
    }
    if (!InRange(yProgress, yLimit)) {
        xProgress += Step(xLimit);
        yProgress = yStart;
    }
    return true;
}

// The outermost axis, y, needs no test here, as an empty range on it ends the loop at once.
bool Iterator::IterateSphere(std::array<int, 3>& position) {
    if (xStart == xLimit || zStart == zLimit)
        return false;
    const double radius = sphereRadius;
    while (InRange(yProgress, yLimit) && InRange(xProgress, xLimit) && InRange(zProgress, zLimit)) {
        const std::array<int, 3> cell{xProgress, yProgress, zProgress};
        // Advancing before the distance test lets the loop get past rejected cells. With radius 2,
        // (-2, -2, -2) is about 3.46 from 0 and is skipped; the first cell given is (0, -2, 0).
        zProgress += Step(zLimit);
        if (!InRange(zProgress, zLimit)) {
            zProgress = zStart;
            xProgress += Step(xLimit);
            if (!InRange(xProgress, xLimit)) {
                xProgress = xStart;
                yProgress += Step(yLimit);
            }
        }
        const double x = cell[0], y = cell[1], z = cell[2];
        if (std::sqrt(x * x + y * y + z * z) <= radius) {
            position = cell;
            return true;
        }
    }
    return false;
}

void Iterator::Reset() {
    xProgress = yProgress = zProgress = 0;
}

void Iterator::InverseX() {
    std::swap(xLimit, xProgress);
}
void Iterator::InverseY() {
    std::swap(yLimit, yProgress);
}
void Iterator::InverseZ() {
    std::swap(zLimit, zProgress);
}

// Negating the limit flips the step as well: -2 up to 2 becomes 2 down to -2, which visits 2, 1,
// 0, -1.
void Iterator::InverseSphereX() {
    xProgress = -xProgress, xStart = -xStart, xLimit = -xLimit;
}
void Iterator::InverseSphereY() {
    yProgress = -yProgress, yStart = -yStart, yLimit = -yLimit;
}
void Iterator::InverseSphereZ() {
    zProgress = -zProgress, zStart = -zStart, zLimit = -zLimit;
}

} // namespace Velmoran
