#include "foundation/util/array_traversions.h"

#include "foundation/util/math_utils.h"

namespace Velmoran {

namespace {

float Divisor(int size) {
    return static_cast<float>(size > 1 ? size - 1 : size);
}

struct Box {
    int x, y, z;

    Vector3 Normalised(float cx, float cy, float cz) const {
        return {cx / Divisor(x), cy / Divisor(y), cz / Divisor(z)};
    }

    template <class Test>
    std::vector<Vector3> Select(Test test) const {
        std::vector<Vector3> cells;
        for (int cx = 0; cx < x; ++cx)
            for (int cy = 0; cy < y; ++cy)
                for (int cz = 0; cz < z; ++cz)
                    if (test(cx, cy, cz))
                        cells.push_back(
                            Normalised(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cz)));
        return cells;
    }

    template <class Test>
    std::vector<Vector3> SelectOffset(Vector3 offset, Test test) const {
        std::vector<Vector3> cells;
        for (int cx = 0; cx < x; ++cx)
            for (int cy = 0; cy < y; ++cy)
                for (int cz = 0; cz < z; ++cz)
                    if (test(cx, cy, cz))
                        cells.push_back(Normalised(static_cast<float>(cx) + static_cast<float>(cy + cz) * offset.x,
                                                   static_cast<float>(cy) + static_cast<float>(cx + cz) * offset.y,
                                                   static_cast<float>(cz) + static_cast<float>(cx + cy) * offset.z));
        return cells;
    }

    bool OnFace(int cx, int cy, int cz) const {
        const auto face = [](int c, int size) { return (c == 0 || c == size - 1) && size > 2; };
        return face(cx, x) || face(cy, y) || face(cz, z);
    }

    /// Plane d holds the cells of coordinate sum d; y counts up, z down within it.
    template <class Visit>
    void Diagonals(Visit visit) const {
        for (int d = 0; d <= x + y + z - 2; ++d)
            for (int cy = std::max(d - x - z + 1, 0); cy <= std::min(d, y - 1); ++cy)
                for (int cz = std::min(d - cy, z - 1); cz >= std::max(d + 1 - x - cy, 0); --cz)
                    visit(d, d - cy - cz, cy, cz);
    }
};

} // namespace

std::vector<Vector3> ArrayTraversions::Basic(int x, int y, int z) {
    return Box{x, y, z}.Select([](int, int, int) { return true; });
}

std::vector<Vector3> ArrayTraversions::BasicOffset(int x, int y, int z, float xOffset, float yOffset, float zOffset) {
    return Box{x, y, z}.SelectOffset({xOffset, yOffset, zOffset}, [](int, int, int) { return true; });
}

std::vector<Vector3> ArrayTraversions::BoundingBox(int x, int y, int z) {
    const Box box{x, y, z};
    return box.Select([&](int cx, int cy, int cz) { return box.OnFace(cx, cy, cz); });
}

std::vector<Vector3> ArrayTraversions::BoundingBoxOffset(int x, int y, int z, float xOffset, float yOffset,
                                                         float zOffset) {
    const Box box{x, y, z};
    return box.SelectOffset({xOffset, yOffset, zOffset},
                            [&](int cx, int cy, int cz) { return box.OnFace(cx, cy, cz); });
}

std::vector<Vector3> ArrayTraversions::Cross(int x, int y, int z) {
    const bool wideX = x > 2, wideY = y > 2, wideZ = z > 2;
    return Box{x, y, z}.Select([&](int cx, int cy, int cz) {
        return ((cx == cy || cx == y - cy - 1) && wideX == wideY) ||
               ((cx == cz || cx == z - cz - 1) && wideX == wideZ) || ((cz == cy || cz == y - cy - 1) && wideZ == wideY);
    });
}

std::vector<Vector3> ArrayTraversions::Diagonal(int x, int y, int z) {
    return DiagonalOffset(x, y, z, 0, 0, 0);
}

std::vector<Vector3> ArrayTraversions::DiagonalOffset(int x, int y, int z, float xOffset, float yOffset,
                                                      float zOffset) {
    const Box box{x, y, z};
    std::vector<Vector3> cells;
    box.Diagonals([&](int d, int cx, int cy, int cz) {
        const float shift = static_cast<float>(d);
        cells.push_back(box.Normalised(static_cast<float>(cx) + shift * xOffset,
                                       static_cast<float>(cy) + shift * yOffset,
                                       static_cast<float>(cz) + shift * zOffset));
    });
    return cells;
}

std::vector<Vector3> ArrayTraversions::PoT(int x, int y, int z) {
    return Box{x, y, z}.Select([](int cx, int cy, int cz) { return MathUtils::IsPowerOfTwo(cx + cy + cz); });
}

std::vector<Vector3> ArrayTraversions::PoTI(int x, int y, int z) {
    return Box{x, y, z}.Select([](int cx, int cy, int cz) {
        return MathUtils::IsPowerOfTwo(cx) && MathUtils::IsPowerOfTwo(cy) && MathUtils::IsPowerOfTwo(cz);
    });
}

std::vector<Vector3> ArrayTraversions::Odd(int x, int y, int z) {
    return Box{x, y, z}.Select([](int cx, int cy, int cz) { return (cx + cy + cz) % 2 == 0; });
}

std::vector<Vector3> ArrayTraversions::Even(int x, int y, int z) {
    return Box{x, y, z}.Select([](int cx, int cy, int cz) { return (cx + cy + cz) % 2 != 0; });
}

std::vector<Vector3> ArrayTraversions::ZigZag2d(int n) {
    std::vector<Vector3> cells;
    const std::size_t total = n > 0 ? static_cast<std::size_t>(n) * static_cast<std::size_t>(n) : 0;
    int i = 0, j = 0;
    bool up = true;
    while (cells.size() < total) {
        const std::size_t before = cells.size();
        while (i >= 0 && j >= 0 && i < n && j < n && cells.size() < total) {
            cells.emplace_back(i, 0, j);
            i += up ? -1 : 1;
            j += up ? 1 : -1;
        }
        if (cells.size() == before)
            break; // no walk may come back empty; stop rather than spin
        if (up) {
            if (j >= n)
                i += 2, j = n - 1;
            else if (i < 0)
                i = 0;
        } else {
            if (i >= n)
                j += 2, i = n - 1;
            else if (j < 0)
                j = 0;
        }
        up = !up;
    }
    return cells;
}

} // namespace Velmoran
