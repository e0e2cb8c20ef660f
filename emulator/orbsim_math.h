// Small vector, matrix and quaternion helpers for the sensor model.
#ifndef ORBSIM_MATH_H
#define ORBSIM_MATH_H

#include <cmath>

namespace orbsim {

constexpr double kPi = 3.14159265358979323846;
inline double deg2rad(double d) { return d * kPi / 180.0; }
inline double rad2deg(double r) { return r * 180.0 / kPi; }

struct Vec3 {
    double x = 0, y = 0, z = 0;
    // Index 0 gives x, 1 gives y, and any other index, including a negative or out-of-range one,
    // gives z.
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double &operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(double s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }
inline double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Row-major 3 x 3 matrix: m[row][column].
struct Mat3 {
    // A default-constructed Mat3 is the identity; transpose and the products overwrite every
    // element, and Mat3{} also stands for "no rotation" where callers need one.
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

inline Mat3 operator*(const Mat3 &a, const Mat3 &b)
{
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            // Element (i, j) is row i of a times column j of b, so (a * b) * v applies b first and
            // a second.
            for (int k = 0; k < 3; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

inline Vec3 operator*(const Mat3 &a, Vec3 v)
{
    return {a.m[0][0] * v.x + a.m[0][1] * v.y + a.m[0][2] * v.z,
            a.m[1][0] * v.x + a.m[1][1] * v.y + a.m[1][2] * v.z,
            a.m[2][0] * v.x + a.m[2][1] * v.y + a.m[2][2] * v.z};
}

inline Mat3 transpose(const Mat3 &a)
{
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[j][i];
    return r;
}

inline double determinant(const Mat3 &a)
{
    const auto &m = a.m;
    // Cofactor expansion along the first row: a proper rotation gives 1 and a reflection gives -1.
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// Quaternion w + xi + yj + zk, w the scalar part.
struct Quat {
    double w = 1, x = 0, y = 0, z = 0;
};

inline Quat operator*(Quat a, Quat b)
{
    // Hamilton product, which is not commutative: a * b and b * a differ unless the two rotations
    // share an axis.
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
            a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

inline Quat normalized(Quat q)
{
    double n = std::sqrt(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z);
    // A zero quaternion has no direction, so it becomes the identity rather than being divided by
    // zero.
    if (n == 0) return Quat{};
    return {q.w / n, q.x / n, q.y / n, q.z / n};
}

// The rotation matrix of a unit quaternion (standard formula).
inline Mat3 quatToMat(Quat q)
{
    Mat3 r;
    double w = q.w, x = q.x, y = q.y, z = q.z;
    r.m[0][0] = 1 - 2 * (y * y + z * z);
    r.m[0][1] = 2 * (x * y - w * z);
    r.m[0][2] = 2 * (x * z + w * y);
    r.m[1][0] = 2 * (x * y + w * z);
    r.m[1][1] = 1 - 2 * (x * x + z * z);
    r.m[1][2] = 2 * (y * z - w * x);
    r.m[2][0] = 2 * (x * z - w * y);
    r.m[2][1] = 2 * (y * z + w * x);
    r.m[2][2] = 1 - 2 * (x * x + y * y);
    return r;
}

// The unit quaternion of a rotation matrix, scalar part not negative.
inline Quat matToQuat(const Mat3 &a)
{
    const auto &m = a.m;
    Quat q;
    // The trace branch is used when w is the largest component; otherwise the largest diagonal
    // element picks the pivot, which keeps s well away from zero. Example: the identity has tr =
    // 3, so s = 4 and q = (1, 0, 0, 0).
    double tr = m[0][0] + m[1][1] + m[2][2];
    if (tr > 0) {
        double s = std::sqrt(tr + 1.0) * 2;
        q = {0.25 * s, (m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s, (m[1][0] - m[0][1]) / s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        double s = std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]) * 2;
        q = {(m[2][1] - m[1][2]) / s, 0.25 * s, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s};
    } else if (m[1][1] > m[2][2]) {
        double s = std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]) * 2;
        q = {(m[0][2] - m[2][0]) / s, (m[0][1] + m[1][0]) / s, 0.25 * s, (m[1][2] + m[2][1]) / s};
    } else {
        double s = std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]) * 2;
        q = {(m[1][0] - m[0][1]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, 0.25 * s};
    }
    q = normalized(q);
    // q and -q are the same rotation; flipping to w >= 0 gives one answer per matrix, so results
    // can be compared word by word.
    if (q.w < 0) q = {-q.w, -q.x, -q.y, -q.z};
    return q;
}

// Euler angles in radians: roll about x, pitch about y, yaw about z.
struct Euler {
    double roll = 0, pitch = 0, yaw = 0;
};

// Earth-to-sensor matrix C of an attitude: v_sensor = C * v_earth, where the
// sensor is reached from the earth frame by yaw, then pitch, then roll
// (C = (Rz(yaw) * Ry(pitch) * Rx(roll))^T).
inline Mat3 eulerToMat(Euler e)
{
    double cr = std::cos(e.roll), sr = std::sin(e.roll);
    double cp = std::cos(e.pitch), sp = std::sin(e.pitch);
    double cy = std::cos(e.yaw), sy = std::sin(e.yaw);
    Mat3 c;
    // Example: all three angles 0 give the identity; yaw 90 degrees alone gives m[0][1] = 1 and
    // m[1][0] = -1, so the earth x axis appears as sensor -y.
    c.m[0][0] = cp * cy;
    c.m[0][1] = cp * sy;
    c.m[0][2] = -sp;
    c.m[1][0] = sr * sp * cy - cr * sy;
    c.m[1][1] = sr * sp * sy + cr * cy;
    c.m[1][2] = sr * cp;
    c.m[2][0] = cr * sp * cy + sr * sy;
    c.m[2][1] = cr * sp * sy - sr * cy;
    c.m[2][2] = cr * cp;
    return c;
}

inline Euler matToEuler(const Mat3 &c)
{
    Euler e;
    // Reads back eulerToMat: m[1][2] = sin(roll)cos(pitch) and m[2][2] = cos(roll)cos(pitch), so
    // atan2 recovers roll while cos(pitch) is positive.
    e.roll = std::atan2(c.m[1][2], c.m[2][2]);
    double s = -c.m[0][2];
    // Rounding can push -m[0][2] slightly past 1, and asin would then return NaN.
    if (s > 1) s = 1;
    if (s < -1) s = -1;
    e.pitch = std::asin(s);
    // m[0][1] = cos(pitch)sin(yaw) and m[0][0] = cos(pitch)cos(yaw); at pitch of plus or minus 90
    // degrees both are near zero, so roll and yaw are no longer separable.
    e.yaw = std::atan2(c.m[0][1], c.m[0][0]);
    return e;
}

} // namespace orbsim

#endif
