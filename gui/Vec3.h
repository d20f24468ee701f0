#pragma once

namespace CorvaneNerith {

// Three components of a view transform (scale or translation); a plain value that copies whole.
template <typename T> struct Vec3
{
    T x {};
    T y {};
    T z {};

    friend bool operator==(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
    friend bool operator!=(const Vec3& a, const Vec3& b) { return !(a == b); }
};

} // namespace CorvaneNerith
