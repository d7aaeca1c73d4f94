// Game.MathUtil: small vector and smoothing routines of the bosses, bullets, craft and cameras:
// directions and distances in 3D or in two axes, the angle between unit directions, critically
// damped smoothing of a float, an angle and a vector, and a tension/bias Hermite segment.
// Nothing guards against zero lengths: a zero vector gives non-finite components.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game {

class MathUtil final : public System::Object
{
    TARNIC_CLASS(MathUtil, System::Object)
    typedef VorlaEngine::Vector3 Vector3;

    // Smoothing steps shorter than this change nothing.
    static constexpr float kMinimumStep = 1e-05f;

    // direction = the unit vector from a to b; returns the distance.
    static float DirectionTo(Vector3 a, Vector3 b, Vector3& direction);
    static float Normalize(Vector3& v);
    // Normalises (x, y) and clears z; returns the old length of (x, y).
    static float NormalizeXY(Vector3& v);
    // Normalises (x, z) and clears y; returns the old length of (x, z).
    static float NormalizeXZ(Vector3& v);
    static float LengthXY(Vector3 v);
    static float LengthXZ(Vector3 v);
    static float Distance(Vector3 a, Vector3 b);
    static float DistanceXY(Vector3 a, Vector3 b);
    // Degrees between two unit vectors (the dot clamped, so rounding above 1 gives 0).
    static float AngleBetween(Vector3 a, Vector3 b);

    static void SmoothDamp(float& current, float& velocity, float target, float smoothTime, float dt, float maxSpeed);
    // Turns the short way: the target is moved next to current first.
    static void SmoothDampAngle(float& current, float& velocity, float target, float smoothTime, float dt,
                                float maxSpeed);
    // The caller's target is overwritten with the target clamped to maxSpeed x smoothTime.
    static void SmoothDampVector3(Vector3& current, Vector3& target, Vector3& velocity, float smoothTime, float dt,
                                  float maxSpeed);

    // The Hermite segment from p0 (s = 0) to p2 (s = 1); p1 leads after p0, p3 trails before p2.
    static Vector3 TcbSegment(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float tension, float bias, float s);
    static Vector3 QuadraticBezier(Vector3 p0, Vector3 p1, Vector3 p2, float t);
    static Vector3 CubicBezier(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t);
    // The points with one more at each end for a Catmull-Rom walk: copies of the end points'
    // neighbours, or, when the first and last points are the same (a closed path), the points
    // next to the other end. Fewer than two points raise System.ArgumentException.
    static Ref<Array<Vector3>> CatmullRomPoints(Ref<Array<Vector3>> points);

    // Each component rounded to `digits` decimals (halves to even).
    static Vector3 RoundVector3(Vector3 v, int32_t digits);
    static VorlaEngine::Color RoundColor(VorlaEngine::Color c, int32_t digits);
    // Rounded, then normalised.
    static Vector3 RoundNormalized(Vector3 v, int32_t digits);
    // Hue, saturation and value in 0 .. 1 to an opaque colour.
    static VorlaEngine::Color HsvToRgb(float h, float s, float v);
};

} // namespace Game
