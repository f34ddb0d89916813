/*
 * Builds and takes apart 4x4 transforms, mostly by handing the arithmetic to glm. Decompose undoes
 * what ComposeMatrix builds, and ViewMatrix places the eye with ComposeMatrix and then inverts
 * that placement. The projections put a perspective term in w, which ProjectPoint divides out
 * again.
 */
#include "engine/math/matrix.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

Matrix4 TranslationMatrix(const Vector3& offset) {
    Matrix4 matrix(1);
    matrix[3] = Vector4(offset, 1);
    return matrix;
}

Matrix4 RotationMatrix(const Quaternion& rotation) {
    return glm::mat4_cast(rotation);
}

Matrix4 ScaleMatrix(const Vector3& scale) {
    return glm::scale(Matrix4(1), scale);
}

Matrix4 Inverse(const Matrix4& matrix) {
    const float determinant = glm::determinant(matrix);
    // glm divides by the determinant without a check, so zero would fill the result with
    // infinities or NaN. The finite test also catches overflow and NaN in the input.
    if (determinant == 0 || !std::isfinite(determinant))
        return Matrix4(1);
    return glm::inverse(matrix);
}

Matrix4 Transpose(const Matrix4& matrix) {
    return glm::transpose(matrix);
}

float Determinant(const Matrix4& matrix) {
    return glm::determinant(matrix);
}

// Compares exactly, so a last row that is off by rounding does not count. Shear passes, since only
// the last row is looked at.
bool IsAffine(const Matrix4& matrix) {
    return matrix[0][3] == 0 && matrix[1][3] == 0 && matrix[2][3] == 0 && matrix[3][3] == 1;
}

Decomposed Decompose(const Matrix4& matrix) {
    Decomposed result;
    result.position = Vector3(matrix[3]);
    glm::mat3 basis(matrix);
    result.scale = {Length(basis[0]), Length(basis[1]), Length(basis[2])};
    // Lengths lose the sign, and a mirrored basis is no rotation that quat_cast could read. Which
    // axis was mirrored cannot be recovered: a scale of (1, -1, 1) comes back as (-1, 1, 1) with a
    // half turn about z.
    if (glm::determinant(basis) < 0)
        result.scale.x = -result.scale.x;
    // Dividing by the signed scale leaves unit axes and also flips a mirrored x back.
    for (int axis = 0; axis < 3; ++axis)
        basis[axis] = result.scale[axis] == 0 ? Vector3(0) : basis[axis] / result.scale[axis];
    // A zero scale leaves an axis undefined: rebuild it from the other two, or give up on the rotation.
    if (basis[0] == Vector3(0) || basis[1] == Vector3(0) || basis[2] == Vector3(0))
        result.rotation = basis[2] != Vector3(0) ? LookRotation(basis[2], basis[1] != Vector3(0) ? basis[1] : Axis::up)
                                                 : Quaternion();
    else
        result.rotation = glm::normalize(glm::quat_cast(basis));
    return result;
}

Matrix4 PerspectiveMatrix(float fieldOfView, float aspect, float near, float far) {
    // glm's left-handed projection looks along +z, as this space does.
    return glm::perspectiveLH_NO(fieldOfView * degreesToRadians, aspect, near, far);
}

Matrix4 OrthographicMatrix(float halfHeight, float aspect, float near, float far) {
    const float halfWidth = halfHeight * aspect;
    return glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, near, far);
}

Matrix4 ViewMatrix(const Vector3& eye, const Vector3& target, const Vector3& up) {
    return Inverse(ComposeMatrix(eye, LookRotation(target - eye, up), Vector3(1)));
}

Vector3 ProjectPoint(const Matrix4& matrix, const Vector3& point) {
    const Vector4 clip = matrix * Vector4(point, 1);
    return Vector3(clip) / clip.w;
}

} // namespace engine
