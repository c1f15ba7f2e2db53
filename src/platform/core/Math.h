// Small vector maths for the game: left-handed, y up, angles in degrees at the
// API and radians inside. Everything is plain data so it can be copied freely.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace bh {

// Scalar helpers the types below build on: Clamp keeps the acos in Vector3::Angle in range,
// Clamp01 limits both Lerps, and the two factors convert between degrees and radians.
struct Mathf {
  static constexpr float PI = 3.14159265358979f;
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  // The lower limit is tested first, and a NaN passes through because both comparisons fail.
  static float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
  static float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
  // t is held to [0, 1], so this never extrapolates: Lerp(2, 6, 1.5) gives 6.
  static float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
  // Rounds halves to the even neighbour, as the block bookkeeping requires.
  static float Round(float v) { return std::nearbyint(v); }
  // Under the default rounding mode 2.5 gives 2 and 3.5 gives 4. For all three conversions the
  // result must fit an int.
  static int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
  // Rounds towards minus infinity, unlike a plain cast: -0.5 gives -1, not 0.
  static int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
  static int CeilToInt(float v) { return static_cast<int>(std::ceil(v)); }
  static float Abs(float v) { return std::fabs(v); }
  // Zero counts as positive, so the result is never 0.
  static float Sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }
  // The floor wraps negative values upwards: Repeat(-30, 360) is -30 + 360 = 330. The clamp
  // catches rounding at the ends, and length must not be 0.
  static float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.0f, length); }
  static bool Approximately(float a, float b) {
    // The tolerance is a millionth of the larger value, so 1000 and 1000.0005 match (limit 0.001).
    // Near zero that would shrink to nothing, so it never falls below about 9.5e-7.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8.0f);
  }
};

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  Vector2 operator*(float s) const { return {x * s, y * s}; }
  Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2 operator-() const { return {-x, -y}; }
  Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  // Compares exactly, component by component; computed values may need Mathf::Approximately
  // instead.
  bool operator==(const Vector2&) const = default;
  float magnitude() const { return std::sqrt(x * x + y * y); }
  float sqrMagnitude() const { return x * x + y * y; }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vector3(float x_, float y_) : x(x_), y(y_), z(0) {}
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 down() { return {0, -1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 back() { return {0, 0, -1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 left() { return {-1, 0, 0}; }
  Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3& operator+=(Vector3 o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  Vector3& operator-=(Vector3 o) {
    x -= o.x;
    y -= o.y;
    z -= o.z;
    return *this;
  }
  Vector3& operator*=(float s) {
    x *= s;
    y *= s;
    z *= s;
    return *this;
  }
  bool operator==(const Vector3&) const = default;
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  // Saves the square root when only comparing, but the limit must be squared too: a length of 5
  // gives 25.
  float sqrMagnitude() const { return x * x + y * y + z * z; }
  Vector3 normalized() const {
    float m = magnitude();
    // A vector of length 1e-5 or less becomes zero instead of being divided by almost nothing.
    // LookRotation tests for that zero to spot a missing or parallel direction.
    return m > 1e-5f ? *this / m : Vector3{};
  }
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Swapping the arguments flips the sign. Cross(up, forward) is right, the order LookRotation
  // relies on.
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    t = Mathf::Clamp01(t);
    return a + (b - a) * t;
  }
  // Angle in degrees between two directions.
  static float Angle(Vector3 from, Vector3 to) {
    float d = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (d < 1e-15f) return 0.0f;
    // Rounding can push the cosine of parallel vectors just past 1, where acos gives NaN, hence
    // the clamp. (1, 0, 0) and (0, 2, 0) give 0 / 2 and so 90 degrees.
    return std::acos(Mathf::Clamp(Dot(from, to) / d, -1.0f, 1.0f)) * Mathf::Rad2Deg;
  }
  // Normalises a, then makes b perpendicular to it and normalises b.
  static void OrthoNormalize(Vector3& a, Vector3& b) {
    // a must be unit length before the projection is taken. With a = (0, 0, 2) and b = (1, 0, 1),
    // a becomes (0, 0, 1) and b loses its z part, leaving (1, 0, 0). A b parallel to a ends up
    // zero.
    a = a.normalized();
    b = (b - a * Dot(a, b)).normalized();
  }
};
inline Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector3Int {
  int x = 0, y = 0, z = 0;
  constexpr Vector3Int() = default;
  constexpr Vector3Int(int x_, int y_, int z_) : x(x_), y(y_), z(z_) {}
  Vector3Int operator+(Vector3Int o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3Int operator-(Vector3Int o) const { return {x - o.x, y - o.y, z - o.z}; }
  bool operator==(const Vector3Int&) const = default;
  // Exact up to 16777216 in size; beyond that a float skips some whole numbers.
  Vector3 ToVector3() const { return {float(x), float(y), float(z)}; }
};

// Alpha defaults to opaque, so a default Color is black, not clear; clear() must be asked for.
struct Color {
  float r = 0, g = 0, b = 0, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  bool operator==(const Color32&) const = default;
};

// A rotation, identity by default. Turning vectors and measuring angles assume unit length, which
// the constructor does not enforce; Normalized() restores it.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
  bool operator==(const Quaternion&) const = default;

  // a * b turns by b first and then by a, so the order of factors matters; Euler depends on it.
  Quaternion operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Applies the equivalent rotation matrix, which holds for unit length only. For 90 degrees about
  // up, y and w are about 0.7071, so wy is 1 and forward (0, 0, 1) turns to right (1, 0, 0).
  Vector3 operator*(Vector3 v) const {
    float x2 = x * 2, y2 = y * 2, z2 = z * 2;
    float xx = x * x2, yy = y * y2, zz = z * z2, xy = x * y2, xz = x * z2, yz = y * z2;
    float wx = w * x2, wy = w * y2, wz = w * z2;
    return {(1 - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
            (xy + wz) * v.x + (1 - (xx + zz)) * v.y + (yz - wx) * v.z,
            (xz - wy) * v.x + (yz + wx) * v.y + (1 - (xx + yy)) * v.z};
  }
  Quaternion Inverse() const {
    // Dividing by the squared length also inverts a quaternion that is not unit: w = 2 gives 2 / 4
    // = 0.5. An all-zero one gives identity.
    float n = x * x + y * y + z * z + w * w;
    if (n <= 0) return identity();
    return {-x / n, -y / n, -z / n, w / n};
  }
  Quaternion Normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < 1e-12f) return identity();
    return {x / n, y / n, z / n, w / n};
  }
  static Quaternion AngleAxis(float degrees, Vector3 axis) {
    Vector3 a = axis.normalized();
    // A quaternion holds half the angle: 90 degrees about up gives (0, 0.7071, 0, 0.7071). The
    // axis must be longer than 1e-5, or normalized() makes it zero.
    float h = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  // Euler angles in degrees, applied z first, then x, then y (roll, pitch, yaw).
  static Quaternion Euler(float ex, float ey, float ez) {
    return AngleAxis(ey, Vector3::up()) * AngleAxis(ex, Vector3::right()) * AngleAxis(ez, Vector3::forward());
  }
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  // Inverse of Euler(); each angle in [0, 360).
  Vector3 eulerAngles() const;
  static float Angle(Quaternion a, Quaternion b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    d = std::min(d, 1.0f);
    // acos is coarse close to 1, so differences below about 0.16 degrees report as 0.
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * Mathf::Rad2Deg;
  }
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
};

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Ray() = default;
  // Normalising here makes GetPoint's distance a true length: direction (0, 0, 5) at distance 2
  // moves 2 along z, not 10. Writing to direction directly skips this.
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// An axis-aligned box kept as centre and half size; the constructor takes the full size.
// FromMinMax of (0, 0, 0) and (4, 2, 2) gives centre and extents both (2, 1, 1).
struct Bounds {
  Vector3 center;
  Vector3 extents;
  Bounds() = default;
  Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}
  Vector3 size() const { return extents * 2.0f; }
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  static Bounds FromMinMax(Vector3 mn, Vector3 mx) { return Bounds((mn + mx) * 0.5f, mx - mn); }
  bool Contains(Vector3 p) const {
    Vector3 a = min(), b = max();
    return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
  }
  bool Intersects(const Bounds& o) const {
    Vector3 a = min(), b = max(), c = o.min(), d = o.max();
    // Boxes that only touch count as intersecting: 0 to 1 and 1 to 2 on x overlap at 1.
    return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
  }
  // The box only grows. A default Bounds is a point at the origin, so start from the first point,
  // or the origin stays inside.
  void Encapsulate(Vector3 p) {
    Vector3 a = min(), b = max();
    a = {std::min(a.x, p.x), std::min(a.y, p.y), std::min(a.z, p.z)};
    b = {std::max(b.x, p.x), std::max(b.y, p.y), std::max(b.z, p.z)};
    *this = FromMinMax(a, b);
  }
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  // The far edges are left out, so rectangles side by side never share a point: with x = 0 and
  // width = 10, x = 10 belongs to the next one. Zero width or height contains nothing.
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

}  // namespace bh
