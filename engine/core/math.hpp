/*
 * Supplies small value types for geometry and colour: vectors, a rectangle, a float colour and a
 * 2D affine transform. They are plain values without shared state. Angles are given in degrees and
 * converted with kDeg2Rad just before the trigonometry. Transforms chain by multiplication with
 * the parent on the left, and inverse leads back from parent to local coordinates. Colour channels
 * may leave the range 0 to 1 during arithmetic; they are clamped only when converted to bytes.
 */
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace engine {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// Nearest int, halves away from zero (as std::lround), inline for the drawing's per-quad pixel maths.
// Values beyond a billion (a degenerate transform) clamp there; NaN gives 0.
inline int roundToInt(float v) {
    // Written as a negated range test so that NaN, which fails both comparisons, also lands here;
    // casting it to int would be undefined.
    if (!(v > -1e9f && v < 1e9f)) return v > 0 ? 1000000000 : (v < 0 ? -1000000000 : 0);
    // The cast truncates toward zero, so a half is first added away from zero: 2.5 becomes 3.0 and
    // gives 3, -2.5 becomes -3.0 and gives -3.
    return static_cast<int>(v < 0 ? v - 0.5f : v + 0.5f);
}

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float sqrLength() const { return x * x + y * y; }
    // Unit vector, or zero for a zero-length vector (never NaN).
    Vec2 normalized() const {
        float l = length();
        return l > 1e-12f ? Vec2{x / l, y / l} : Vec2{};
    }
    static constexpr float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
    static constexpr float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
    static float distance(Vec2 a, Vec2 b) { return (a - b).length(); }
    // t is not clamped, so 1.5 lands half the distance beyond b.
    static constexpr Vec2 lerp(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
    // Reflects `d` off a surface with unit normal `n`.
    static constexpr Vec2 reflect(Vec2 d, Vec2 n) { return d - n * (2.0f * dot(d, n)); }
    Vec2 rotated(float degrees) const {
        float c = std::cos(degrees * kDeg2Rad), s = std::sin(degrees * kDeg2Rad);
        return {x * c - y * s, x * s + y * c};
    }
};
constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}

struct Vec3 {
    float x = 0, y = 0, z = 0;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
    // Converts implicitly, so a Vec2 passed where a Vec3 is expected sets z to 0.
    constexpr Vec3(Vec2 v, float z_ = 0) : x(v.x), y(v.y), z(z_) {}
    constexpr Vec2 xy() const { return {x, y}; }
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr bool operator==(const Vec3&) const = default;
    static constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
};

struct Rect {
    float x = 0, y = 0, w = 0, h = 0;
    // The edges count as inside, so a point on the border shared by two rectangles is in both.
    constexpr bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
    constexpr Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    constexpr bool operator==(const Rect&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static Color lerp(Color a, Color b, float t) {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    // "#RRGGBB" or "#RRGGBBAA"; anything else gives white and ok=false.
    static Color fromHex(std::string_view hex, bool* ok = nullptr);
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    uint8_t r8() const { return to8(r); }
    uint8_t g8() const { return to8(g); }
    uint8_t b8() const { return to8(b); }
    uint8_t a8() const { return to8(a); }

private:
    // Rounded by hand: every drawn quad asks for its colour bytes, and the libm call showed in profiles.
    // NaN reads 0.
    static uint8_t to8(float v) {
        v = v > 0 ? (v < 1 ? v : 1) : 0;
        // Adding half rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128.
        return static_cast<uint8_t>(v * 255.0f + 0.5f);
    }
};

// A 2D affine transform: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static Affine2 trs(Vec2 t, float degrees, Vec2 s) {
        // Most transforms are unrotated and every world position walks them: skip the trigonometry.
        if (degrees == 0) return {s.x, 0, 0, s.y, t.x, t.y};
        float cs = std::cos(degrees * kDeg2Rad), sn = std::sin(degrees * kDeg2Rad);
        // Scales first, then rotates, then moves: with t (10,0), 90 degrees and s (2,1), the point
        // (1,0) goes to (2,0), then (0,2) and finally (10,2).
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }
    constexpr Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Leaves out tx and ty, because directions and offsets do not depend on where the origin is.
    constexpr Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // The right operand acts first: (p * l).apply(v) equals p.apply(l.apply(v)) up to rounding.
    constexpr Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Affine2 inverse() const {
        float det = a * d - b * c;
        // A collapsed transform, such as one with a zero scale, has no inverse; identity is
        // returned instead of dividing by zero.
        if (std::fabs(det) < 1e-20f) return {};
        float id = 1.0f / det;
        Affine2 r{d * id, -b * id, -c * id, a * id, 0, 0};
        // Chosen so that the translation maps back to the origin: scale 2 with tx 10 gives r.a 0.5
        // and r.tx -5, and 10 * 0.5 - 5 = 0.
        r.tx = -(r.a * tx + r.c * ty);
        r.ty = -(r.b * tx + r.d * ty);
        return r;
    }
};

}  // namespace engine
