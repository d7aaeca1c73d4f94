#include "Runtime/foundation/math/Quaternion.h"

#include "Runtime/foundation/math/MathUtils.h"
#include "Runtime/foundation/math/Matrix3x3.h"
#include "Runtime/foundation/math/Matrix4x4.h"

Quaternionf Quaternionf::Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    Quaternionf to = b;
    float d = Dot(a, b);
    if (d < 0.0f) {
        to = Quaternionf(-b.x, -b.y, -b.z, -b.w);
        d = -d;
    }
    if (d < 0.95f) {
        const float angle = std::acos(d);
        const float inverseSin = 1.0f / std::sin(angle);
        const float wa = std::sin((1.0f - t) * angle) * inverseSin;
        const float wb = std::sin(t * angle) * inverseSin;
        return Quaternionf(a.x * wa + to.x * wb, a.y * wa + to.y * wb, a.z * wa + to.z * wb, a.w * wa + to.w * wb);
    }
    // Nearly parallel: normalised linear interpolation.
    return Normalize(
        Quaternionf(a.x + (to.x - a.x) * t, a.y + (to.y - a.y) * t, a.z + (to.z - a.z) * t, a.w + (to.w - a.w) * t));
}

Vector3f RotateVectorByQuat(const Quaternionf& q, const Vector3f& v)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3f((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                    (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
                    (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z);
}

namespace {
template <class Matrix> void FillRotation(const Quaternionf& q, Matrix& m)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    m.Get(0, 0) = 1.0f - 2.0f * (y * y + z * z);
    m.Get(1, 0) = 2.0f * (x * y + w * z);
    m.Get(2, 0) = 2.0f * (x * z - w * y);
    m.Get(0, 1) = 2.0f * (x * y - w * z);
    m.Get(1, 1) = 1.0f - 2.0f * (x * x + z * z);
    m.Get(2, 1) = 2.0f * (y * z + w * x);
    m.Get(0, 2) = 2.0f * (x * z + w * y);
    m.Get(1, 2) = 2.0f * (y * z - w * x);
    m.Get(2, 2) = 1.0f - 2.0f * (x * x + y * y);
}
} // namespace

void MatrixFromQuaternion(const Quaternionf& q, Matrix3x3f& m)
{
    FillRotation(q, m);
}

void MatrixFromQuaternion(const Quaternionf& q, Matrix4x4f& m)
{
    m.SetIdentity();
    FillRotation(q, m);
}

Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

Quaternionf EulerToQuaternion(const Vector3f& euler, EulerOrder order)
{
    const Quaternionf qx(std::sin(euler.x * 0.5f), 0.0f, 0.0f, std::cos(euler.x * 0.5f));
    const Quaternionf qy(0.0f, std::sin(euler.y * 0.5f), 0.0f, std::cos(euler.y * 0.5f));
    const Quaternionf qz(0.0f, 0.0f, std::sin(euler.z * 0.5f), std::cos(euler.z * 0.5f));
    switch (order) {
    case kEulerOrderXYZ:
        return qz * qy * qx;
    case kEulerOrderXZY:
        return qy * qz * qx;
    case kEulerOrderYZX:
        return qx * qz * qy;
    case kEulerOrderYXZ:
        return qz * qx * qy;
    case kEulerOrderZYX:
        return qx * qy * qz;
    case kEulerOrderZXY:
    default:
        return qy * qx * qz;
    }
}

namespace {
// Within about 0.1 degree of +-90 degrees for the angle taken by asin.
const float kPoleThreshold = 0.499999f;

Vector3f QuaternionToEulerZXY(const Quaternionf& q)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float b = y * z - x * w;
    Vector3f euler;
    euler.x = std::asin(Clamp(-2.0f * b, -1.0f, 1.0f));
    if (std::fabs(b) < kPoleThreshold) {
        euler.y = std::atan2(2.0f * (x * z + y * w), w * w + z * z - x * x - y * y);
        euler.z = std::atan2(2.0f * (x * y + z * w), w * w + y * y - z * z - x * x);
    } else {
        // The whole rotation about the vertical axis goes into y.
        const float xz = x * x + z * z;
        euler.y = std::atan2(2.0f * xz * y * w, xz * (w * w - y * y));
        euler.z = 0.0f;
    }
    return euler;
}
} // namespace

Vector3f QuaternionToEuler(const Quaternionf& q, EulerOrder order)
{
    if (order == kEulerOrderZXY || order < kEulerOrderXYZ || order > kEulerOrderZYX)
        return QuaternionToEulerZXY(q);

    // Elements of the rotation matrix of q; the angles come from the matrix of each order.
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float m00 = w * w + x * x - y * y - z * z;
    const float m11 = w * w - x * x + y * y - z * z;
    const float m22 = w * w - x * x - y * y + z * z;
    const float m01 = 2.0f * (x * y - w * z), m10 = 2.0f * (x * y + w * z);
    const float m02 = 2.0f * (x * z + w * y), m20 = 2.0f * (x * z - w * y);
    const float m12 = 2.0f * (y * z - w * x), m21 = 2.0f * (y * z + w * x);

    const float sines[6] = {-m20, m10, -m01, m21, 0.0f, m02};
    const float s = sines[order];
    const float angle = std::asin(Clamp(s, -1.0f, 1.0f));
    const bool pole = std::fabs(s) >= 2.0f * kPoleThreshold;
    Vector3f e;
    switch (order) {
    case kEulerOrderXYZ: // Rz * Ry * Rx
        e.y = angle;
        e.x = pole ? 0.0f : std::atan2(m21, m22);
        e.z = pole ? std::atan2(-m01, m11) : std::atan2(m10, m00);
        break;
    case kEulerOrderXZY: // Ry * Rz * Rx
        e.z = angle;
        e.x = pole ? 0.0f : std::atan2(-m12, m11);
        e.y = pole ? std::atan2(m02, m22) : std::atan2(-m20, m00);
        break;
    case kEulerOrderYZX: // Rx * Rz * Ry
        e.z = angle;
        e.x = pole ? 0.0f : std::atan2(m21, m11);
        e.y = pole ? std::atan2(-m20, m22) : std::atan2(m02, m00);
        break;
    case kEulerOrderYXZ: // Rz * Rx * Ry
        e.x = angle;
        e.y = pole ? 0.0f : std::atan2(-m20, m22);
        e.z = pole ? std::atan2(m10, m00) : std::atan2(-m01, m11);
        break;
    default: // kEulerOrderZYX: Rx * Ry * Rz
        e.y = angle;
        e.z = pole ? 0.0f : std::atan2(-m01, m00);
        e.x = pole ? std::atan2(m21, m11) : std::atan2(-m12, m22);
        break;
    }
    return e;
}

Quaternionf Quaternionf::FromToRotation(const Vector3f& from, const Vector3f& to)
{
    const float fromLength = Magnitude(from);
    const float toLength = Magnitude(to);
    if (fromLength < 0.00001f || toLength < 0.00001f)
        return Quaternionf();
    Quaternionf q;
    QuaternionFromMatrix(::FromToRotation(from / fromLength, to / toLength), q);
    return q;
}

bool Quaternionf::LookRotation(const Vector3f& view, const Vector3f& up, Quaternionf& q)
{
    Matrix3x3f m;
    if (!::LookRotation(view, up, m))
        return false;
    QuaternionFromMatrix(m, q);
    return true;
}
