// SPDX-License-Identifier: MIT
#pragma once

// Three single-precision components; all arithmetic on them stays in single precision.
class Vector3 {
public:
    // Leaves the components unset, like a plain float: every owner assigns all three first.
    Vector3() = default;
    Vector3(float x, float y, float z) : x_(x), y_(y), z_(z) {}

    float& x() { return x_; }
    float& y() { return y_; }
    float& z() { return z_; }

    Vector3 operator*(float s) const { return {x_ * s, y_ * s, z_ * s}; }

    Vector3& operator+=(const Vector3& v) {
        x_ += v.x_;
        y_ += v.y_;
        z_ += v.z_;
        return *this;
    }

private:
    float x_, y_, z_;
};
