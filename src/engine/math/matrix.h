#pragma once

#include "engine/math/quaternion.h"

namespace engine {

// Matrices are column-major (`matrix[column][row]`) and act on column vectors, so `a * b` applies `b` first.
// `ComposeMatrix` (in quaternion.h) builds translation, rotation and scale in one.

Matrix4 TranslationMatrix(const Vector3& offset);
Matrix4 RotationMatrix(const Quaternion& rotation);
Matrix4 ScaleMatrix(const Vector3& scale);

/// The identity for a matrix that cannot be inverted, such as one with a zero scale.
Matrix4 Inverse(const Matrix4& matrix);
Matrix4 Transpose(const Matrix4& matrix);
float Determinant(const Matrix4& matrix);
/// A matrix of translation, rotation and positive or negative scale, which the last row does not change.
bool IsAffine(const Matrix4& matrix);

/// What `ComposeMatrix` was given, for a matrix without shear. A negative determinant is read as a mirrored x.
struct Decomposed {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1};
};
Decomposed Decompose(const Matrix4& matrix);

/// Maps this space, which looks along +z with y up, to the renderer's clip space: x and y from -1 to 1, and depth
/// from -1 at `near` to 1 at `far`. The field of view is the vertical one, in degrees; `aspect` is width / height.
Matrix4 PerspectiveMatrix(float fieldOfView, float aspect, float near, float far);
/// The same for a box of `halfHeight` metres above and below the view axis.
Matrix4 OrthographicMatrix(float halfHeight, float aspect, float near, float far);
/// From world to view space for an eye at `eye` looking at `target`; y as near to `up` as it can.
Matrix4 ViewMatrix(const Vector3& eye, const Vector3& target, const Vector3& up = Axis::up);

/// Applies the matrix with the division by w; a point at w = 0 comes back as the infinities' direction.
Vector3 ProjectPoint(const Matrix4& matrix, const Vector3& point);

} // namespace engine
