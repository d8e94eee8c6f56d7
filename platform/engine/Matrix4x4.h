/*
 * Holds a 4x4 transform as sixteen floats that start out as the identity, so a default-constructed
 * matrix already works as a neutral transform.
 */
#pragma once
// Column-major 4x4 matrix (OpenGL layout): m[col * 4 + row].
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <array>

namespace kw {

struct Matrix4x4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    // Row 1, column 3 is m[13]. The indices are not checked, so both must stay within 0 to 3.
    float& At(int row, int col) { return m[col * 4 + row]; }
    float At(int row, int col) const { return m[col * 4 + row]; }

    static Matrix4x4 Identity() { return {}; }
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
    static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
    static Matrix4x4 Orthographic(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
    Matrix4x4 Inverse() const;
};

} // namespace kw
