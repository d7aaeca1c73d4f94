#include "Game/framework/math/MathUtil.h"

#include <cmath>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/text/SystemMath.h"
#include "Scripting/VorlaEngine/math/Mathf.h"

namespace Game {

using VorlaEngine::Mathf;
using VorlaEngine::Vector3;

float MathUtil::DirectionTo(Vector3 a, Vector3 b, Vector3& direction)
{
    const Vector3 d = b - a;
    const float length = Vector3::Magnitude(d);
    direction = d / length;
    return length;
}

float MathUtil::Normalize(Vector3& v)
{
    const float length = Vector3::Magnitude(v);
    v = v / length;
    return length;
}

float MathUtil::NormalizeXY(Vector3& v)
{
    const float length = LengthXY(v);
    v = Vector3(v.x / length, v.y / length, 0.0f);
    return length;
}

float MathUtil::NormalizeXZ(Vector3& v)
{
    const float length = LengthXZ(v);
    v = Vector3(v.x / length, 0.0f, v.z / length);
    return length;
}

float MathUtil::LengthXY(Vector3 v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

float MathUtil::LengthXZ(Vector3 v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}

float MathUtil::Distance(Vector3 a, Vector3 b)
{
    return Vector3::Magnitude(b - a);
}

float MathUtil::DistanceXY(Vector3 a, Vector3 b)
{
    return LengthXY(b - a);
}

float MathUtil::AngleBetween(Vector3 a, Vector3 b)
{
    return std::acos(Mathf::Clamp(Vector3::Dot(a, b), -1.0f, 1.0f)) * 57.29578f;
}

namespace {

// 1 / e^x for x = omega x dt, by the cubic that the smoothing uses.
float Decay(float omega, float dt)
{
    const float x = omega * dt;
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

} // namespace

void MathUtil::SmoothDamp(float& current, float& velocity, float target, float smoothTime, float dt, float maxSpeed)
{
    if (dt < kMinimumStep)
        return;
    const float omega = 2.0f / smoothTime;
    const float k = Decay(omega, dt);
    const float maxChange = maxSpeed * smoothTime;
    const float change = Mathf::Clamp(current - target, -maxChange, maxChange);
    const float working = current - change;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * k;
    const float output = working + (change + temp) * k;
    if ((target - current > 0.0f) == (output > target))
        velocity = 0.0f;
    current = output;
}

void MathUtil::SmoothDampAngle(float& current, float& velocity, float target, float smoothTime, float dt,
                               float maxSpeed)
{
    if (dt < kMinimumStep)
        return;
    SmoothDamp(current, velocity, current + Mathf::DeltaAngle(current, target), smoothTime, dt, maxSpeed);
}

void MathUtil::SmoothDampVector3(Vector3& current, Vector3& target, Vector3& velocity, float smoothTime, float dt,
                                 float maxSpeed)
{
    if (dt < kMinimumStep)
        return;
    const Vector3 goal = target;
    const float omega = 2.0f / smoothTime;
    const float k = Decay(omega, dt);
    const float maxChange = maxSpeed * smoothTime;
    Vector3 change = current - goal;
    const float changeLength = Vector3::Magnitude(change);
    if (changeLength > maxChange)
        change = change * (maxChange / changeLength);
    target = current - change;
    const Vector3 temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * k;
    const Vector3 output = target + (change + temp) * k;
    if (Vector3::Dot(goal - current, output - goal) > 0.0f)
        velocity = Vector3::get_zero();
    current = output;
}

Vector3 MathUtil::TcbSegment(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float tension, float bias, float s)
{
    const float scale = 0.5f * (1.0f - tension);
    const Vector3 t0 = scale * ((1.0f + bias) * (p1 - p0) + (1.0f - bias) * (p3 - p1));
    const Vector3 t1 = scale * ((1.0f + bias) * (p3 - p1) + (1.0f - bias) * (p2 - p3));
    const float s2 = s * s;
    const float s3 = s2 * s;
    return (2.0f * s3 - 3.0f * s2 + 1.0f) * p0 + (s3 - 2.0f * s2 + s) * t0 + (3.0f * s2 - 2.0f * s3) * p2 +
           (s3 - s2) * t1;
}

Vector3 MathUtil::QuadraticBezier(Vector3 p0, Vector3 p1, Vector3 p2, float t)
{
    const float u = 1.0f - t;
    return (u * u) * p0 + (2.0f * u * t) * p1 + (t * t) * p2;
}

Vector3 MathUtil::CubicBezier(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t)
{
    const float u = 1.0f - t;
    return (u * u * u) * p0 + (3.0f * u * u * t) * p1 + (3.0f * u * t * t) * p2 + (t * t * t) * p3;
}

Ref<Array<Vector3>> MathUtil::CatmullRomPoints(Ref<Array<Vector3>> points)
{
    const int32_t count = points->GetLength();
    if (count < 2)
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(), "A path takes two points or more.");
    Ref<Array<Vector3>> result = Array<Vector3>::New(count + 2);
    for (int32_t i = 0; i < count; ++i)
        result[i + 1] = points[i];
    const bool closed = count > 2 && points[0].x == points[count - 1].x && points[0].y == points[count - 1].y &&
                        points[0].z == points[count - 1].z;
    result[0] = closed ? points[count - 2] : points[0];
    result[count + 1] = closed ? points[1] : points[count - 1];
    return result;
}

namespace {

float RoundTo(float value, int32_t digits)
{
    return static_cast<float>(System::Math::Round(static_cast<double>(value), digits));
}

} // namespace

Vector3 MathUtil::RoundVector3(Vector3 v, int32_t digits)
{
    return Vector3(RoundTo(v.x, digits), RoundTo(v.y, digits), RoundTo(v.z, digits));
}

VorlaEngine::Color MathUtil::RoundColor(VorlaEngine::Color c, int32_t digits)
{
    return VorlaEngine::Color(RoundTo(c.r, digits), RoundTo(c.g, digits), RoundTo(c.b, digits), RoundTo(c.a, digits));
}

Vector3 MathUtil::RoundNormalized(Vector3 v, int32_t digits)
{
    Vector3 rounded = RoundVector3(v, digits);
    Normalize(rounded);
    return rounded;
}

VorlaEngine::Color MathUtil::HsvToRgb(float h, float s, float v)
{
    if (s <= 0.0f)
        return VorlaEngine::Color(v, v, v, 1.0f);
    const float sector = (h - std::floor(h)) * 6.0f;
    const int32_t i = static_cast<int32_t>(sector) % 6;
    const float f = sector - std::floor(sector);
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    switch (i) {
    case 0:
        return VorlaEngine::Color(v, t, p, 1.0f);
    case 1:
        return VorlaEngine::Color(q, v, p, 1.0f);
    case 2:
        return VorlaEngine::Color(p, v, t, 1.0f);
    case 3:
        return VorlaEngine::Color(p, q, v, 1.0f);
    case 4:
        return VorlaEngine::Color(t, p, v, 1.0f);
    default:
        return VorlaEngine::Color(v, p, q, 1.0f);
    }
}

} // namespace Game

using Game::MathUtil;

TARNIC_DEFINE_CLASS(Game::MathUtil, "Game", "MathUtil", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, MathUtil, DirectionTo);
    TARNIC_METHOD(b, MathUtil, Normalize);
    TARNIC_METHOD(b, MathUtil, NormalizeXY);
    TARNIC_METHOD(b, MathUtil, NormalizeXZ);
    TARNIC_METHOD(b, MathUtil, LengthXY);
    TARNIC_METHOD(b, MathUtil, LengthXZ);
    TARNIC_METHOD(b, MathUtil, Distance);
    TARNIC_METHOD(b, MathUtil, DistanceXY);
    TARNIC_METHOD(b, MathUtil, AngleBetween);
    TARNIC_METHOD(b, MathUtil, SmoothDamp);
    TARNIC_METHOD(b, MathUtil, SmoothDampAngle);
    TARNIC_METHOD(b, MathUtil, SmoothDampVector3);
    TARNIC_METHOD(b, MathUtil, TcbSegment);
    TARNIC_METHOD(b, MathUtil, QuadraticBezier);
    TARNIC_METHOD(b, MathUtil, CubicBezier);
    TARNIC_METHOD(b, MathUtil, CatmullRomPoints);
    TARNIC_METHOD(b, MathUtil, RoundVector3);
    TARNIC_METHOD(b, MathUtil, RoundColor);
    TARNIC_METHOD(b, MathUtil, RoundNormalized);
    TARNIC_METHOD(b, MathUtil, HsvToRgb);
})
