#include "Runtime/foundation/math/Vector3.h"

#include "Runtime/foundation/math/MathUtils.h"
#include "Runtime/foundation/math/Matrix3x3.h"

Vector3f NormalizeWithoutOverflow(const Vector3f& v, float& reciprocalLength)
{
    const float kFlush = 0.00001f;
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::fabs(v[i]) <= kFlush ? 0.0f : v[i];

    // Largest magnitude; ties favour x, then y.
    int largest = 0;
    if (std::fabs(c[1]) > std::fabs(c[largest]))
        largest = 1;
    if (std::fabs(c[2]) > std::fabs(c[largest]))
        largest = 2;

    const float magnitude = std::fabs(c[largest]);
    if (magnitude == 0.0f) {
        reciprocalLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    // Dividing by the largest magnitude keeps every quotient within [-1, 1].
    const int j = (largest + 1) % 3;
    const int k = (largest + 2) % 3;
    const float p = c[j] / magnitude;
    const float q = c[k] / magnitude;
    const float sum = p * p + q * q + 1.0f;
    const float m = static_cast<float>(1.0 / std::sqrt(static_cast<double>(sum)));

    Vector3f result;
    result[largest] = c[largest] < 0.0f ? -m : m;
    result[j] = p * m;
    result[k] = q * m;
    reciprocalLength = m / magnitude;
    return result;
}

Vector3f PerpendicularUnitVector(const Vector3f& n)
{
    if (std::fabs(n.z) > 0.70710677f) {
        const float inverse = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * inverse, n.y * inverse);
    }
    const float inverse = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * inverse, n.x * inverse, 0.0f);
}

Vector3f Vector3f::Slerp(const Vector3f& a, const Vector3f& b, float t)
{
    const float la = Magnitude(a);
    const float lb = Magnitude(b);
    if (la < 0.00001f || lb < 0.00001f)
        return Lerp(a, b, t);

    const float d = Dot(a, b) / (la * lb);
    if (d > 0.99999f)
        return Lerp(a, b, t);

    const Vector3f from = a / la;
    Vector3f axis;
    float angle;
    if (d < -0.99999f) {
        axis = PerpendicularUnitVector(from);
        angle = t * kPI;
    } else {
        axis = Normalize(Cross(a, b));
        angle = std::acos(d) * t;
    }

    Matrix3x3f rotation;
    rotation.SetRotationAboutAxis(axis, angle);
    return rotation.MultiplyVector3(from) * (la + (lb - la) * t);
}
