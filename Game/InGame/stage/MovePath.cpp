#include "Game/InGame/stage/MovePath.h"

#include <climits>
#include <cmath>
#include <cstdint>

#include "Game/framework/data/SerializableAttribute.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Mathf.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

MovePath::MovePath()
{
    subdivisions = kDefaultSubdivisions;
}

namespace {

// A bounds-tested read with the test inline: the common case costs a compare, and a null
// array or an index outside it takes the array's own checked path, which raises the error.
template <class T> inline T& Checked(const Ref<Array<T>>& a, int32_t i)
{
    Array<T>* p = a.Get();
    if (p != nullptr && static_cast<uint32_t>(i) < static_cast<uint32_t>(p->GetLength()))
        return p->Data()[i];
    return a[i];
}

// An array index from 64-bit index arithmetic: one outside the 32-bit range becomes -1, which
// the bounds-checked arrays refuse with the index error.
int32_t Index(int64_t i)
{
    return i >= 0 && i <= INT32_MAX ? static_cast<int32_t>(i) : -1;
}

// Truncation toward zero as the platform's float-to-int conversion does it: NaN and values
// outside the 32-bit range give the smallest integer (equal keys make L infinite).
int64_t Truncate(float x)
{
    return x >= -2147483648.0f && x < 2147483648.0f ? static_cast<int64_t>(static_cast<int32_t>(x)) : INT32_MIN;
}

// The angle between chord and tangent in degrees, as the straight test measures it.
float ChordAngle(float cosine)
{
    return std::acos(cosine < -1.0f ? -1.0f : (cosine > 1.0f ? 1.0f : cosine)) * 57.29578f;
}

} // namespace

float MovePath::StraightCosine()
{
    // The smallest cosine whose angle is below kStraightAngle, found once over the floats
    // (the angle falls as the cosine grows): the per-frame test then needs no arc cosine
    // and decides exactly as the angle would. NaN (coincident points) fails it as well.
    static const float threshold = [] {
        float low = 0.99f; // an angle of about 8 degrees: not straight
        float high = 1.0f; // angle 0: straight
        while (std::nextafter(low, high) < high) {
            const float mid = low + (high - low) * 0.5f;
            const float probe = (mid > low && mid < high) ? mid : std::nextafter(low, high);
            if (ChordAngle(probe) < kStraightAngle)
                high = probe;
            else
                low = probe;
        }
        return high;
    }();
    return threshold;
}

float MovePath::Reached(int32_t index, float t)
{
    // Scene data may carry no tag array: a missing one gives no tag rather than an error.
    Ref<System::Object> tag = pointTags ? pointTags[index] : Ref<System::Object>();
    return pointReached->Invoke(this, tag, index, t);
}

void MovePath::Advance(Cursor& cursor, float t)
{
    int32_t seg = cursor.segment;
    int32_t sub = cursor.subIndex;
    float last = cursor.lastT;
    const bool callbacks = callbacksEnabled && pointReached;
    if (seg < 0) {
        seg = 0;
        sub = 0;
        if (callbacks)
            t = Reached(0, t);
    }

    // Segment walk: forward enters every point whose key is reached, backward leaves every
    // point whose key lies beyond t (point 0 is never left).
    if (Checked(points, seg).key < t) {
        while (seg < static_cast<int64_t>(pointCount) - 1 && Checked(points, seg + 1).key <= t) {
            ++seg;
            sub = 0;
            last = 0.0f;
            if (callbacks)
                t = Reached(seg, t);
        }
    } else if (seg >= 1) {
        while (seg >= 1 && Checked(points, seg).key > t) {
            --seg;
            sub = subdivisions;
            last = 1.0f;
        }
    }

    // At the last point the mover holds there, facing along the last sample; the cursor's
    // walk state is left as it was. Index arithmetic runs in 64 bits: a damaged count or
    // subdivision number gives an index outside the arrays, never an overflow.
    const int64_t stride = static_cast<int64_t>(subdivisions) + 1;
    if (seg == static_cast<int64_t>(pointCount) - 1) {
        cursor.position = Checked(points, seg).position;
        cursor.direction = Checked(sampleDirections, Index(stride * seg - 1));
        cursor.rotation = Checked(sampleRotations, Index(stride * seg - 1));
        return;
    }

    const int32_t next = seg + 1;
    const PathPoint& from = Checked(points, seg);
    const PathPoint& to = Checked(points, next);
    const float keyFrom = from.key;
    const float local = (t - keyFrom) / (to.key - keyFrom);
    const int64_t base = seg * stride;

    const Vector3 chord = Vector3::Normalize(to.position - from.position);
    const Vector3 tangent = from.rotation * Vector3(1, 0, 0);
    const float cosine = Vector3::Dot(chord, tangent);

    int64_t i;
    if (cosine >= StraightCosine()) {
        i = base + Truncate(local * static_cast<float>(subdivisions));
        const int64_t lastInterval = static_cast<int64_t>(sampleParams->GetLength()) - 2;
        if (i > lastInterval)
            i = lastInterval;
        sub = 0;
    } else if (last < t) {
        if (sub >= subdivisions) {
            i = base;
        } else {
            i = base + subdivisions - 1;
            int32_t found = subdivisions;
            for (int32_t k = sub < 0 ? 0 : sub; k < subdivisions; ++k) {
                if (Checked(sampleParams, Index(base + k)) <= local &&
                    local <= Checked(sampleParams, Index(base + k + 1))) {
                    i = base + k;
                    found = k;
                    break;
                }
            }
            sub = found;
        }
    } else if (sub < 0) {
        i = base;
    } else {
        i = base;
        int32_t found = -1;
        for (int32_t k = sub; k >= 0; --k) {
            if (Checked(sampleParams, Index(base + k)) <= local &&
                local <= Checked(sampleParams, Index(base + k + 1))) {
                i = base + k;
                found = k;
                break;
            }
        }
        sub = found;
    }

    const int32_t at = Index(i);
    const int32_t after = Index(i + 1);
    const float p0 = Checked(sampleParams, at);
    const float u = (local - p0) / (Checked(sampleParams, after) - p0);
    const Vector3 a = Checked(samplePositions, at);
    cursor.position = a + (Checked(samplePositions, after) - a) * u;
    cursor.direction = Vector3::SlerpUnclamped(Checked(sampleDirections, at), Checked(sampleDirections, after), u);
    cursor.rotation = Quaternion::SlerpUnclamped(Checked(sampleRotations, at), Checked(sampleRotations, after), u);
    cursor.segment = seg;
    cursor.subIndex = sub;
    cursor.lastT = t;
}

Vector3 MovePath::get_StartPoint()
{
    return points[0].position;
}

Vector3 MovePath::get_EndPoint()
{
    return points[pointCount - 1].position;
}

Vector3 MovePath::get_StartDirection()
{
    return sampleDirections[0];
}

Quaternion MovePath::get_StartRotation()
{
    return sampleRotations[0];
}

Vector3 MovePath::GetPositionAt(float t)
{
    return GetCursorAt(t).position;
}

MovePath::Cursor MovePath::GetCursorAt(float t)
{
    Cursor cursor(-1, 0, 0.0f);
    Advance(cursor, t);
    return cursor;
}

float MovePath::GetPointKey(int32_t i)
{
    return points[i].key;
}

Vector3 MovePath::GetPointPosition(int32_t i)
{
    return points[i].position;
}

float MovePath::GetPointDistance(int32_t i)
{
    return length * points[i].key;
}

} // namespace Game::InGame

using Game::InGame::MovePath;
using Game::InGame::PathPoint;

TARNIC_DEFINE_STRUCT(Game::InGame::PathPoint, "Game.InGame", "PathPoint", [](TarnicClassBuilder& b) {
    // Scene data: the stages store their paths.
    b.TypeAttributes(Game::kSerializableTypeAttribute);
    TARNIC_STRUCT_FIELD(b, PathPoint, position);
    TARNIC_STRUCT_FIELD(b, PathPoint, extra);
    TARNIC_STRUCT_FIELD(b, PathPoint, rotation);
    TARNIC_STRUCT_FIELD(b, PathPoint, key);
})
TARNIC_DEFINE_STRUCT(Game::InGame::MovePath::Cursor, "Game.InGame", "MovePath/Cursor", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, MovePath::Cursor, position);
    TARNIC_STRUCT_FIELD(b, MovePath::Cursor, direction);
    TARNIC_STRUCT_FIELD(b, MovePath::Cursor, rotation);
    TARNIC_STRUCT_FIELD(b, MovePath::Cursor, segment);
    TARNIC_STRUCT_FIELD(b, MovePath::Cursor, subIndex);
    TARNIC_STRUCT_FIELD(b, MovePath::Cursor, lastT);
})
TARNIC_DEFINE_DELEGATE(Game::InGame::MovePath::PointReached, "Game.InGame", "MovePath/PointReached")
TARNIC_DEFINE_CLASS(Game::InGame::MovePath, "Game.InGame", "MovePath", [](TarnicClassBuilder& b) {
    b.Field("points", &MovePath::points);
    b.Field("pointTags", &MovePath::pointTags, kTarnicFieldPublic | kTarnicFieldNotSerialized);
    b.Field("pointReached", &MovePath::pointReached, kTarnicFieldPublic | kTarnicFieldNotSerialized);
    b.Field("subdivisions", &MovePath::subdivisions);
    b.Field("callbacksEnabled", &MovePath::callbacksEnabled);
    b.Field("length", &MovePath::length);
    b.Field("pointCount", &MovePath::pointCount);
    b.Field("sampleParams", &MovePath::sampleParams);
    b.Field("samplePositions", &MovePath::samplePositions);
    b.Field("sampleDirections", &MovePath::sampleDirections);
    b.Field("sampleRotations", &MovePath::sampleRotations);
    TarnicAddConstructor<MovePath>(b);
    TARNIC_METHOD(b, MovePath, get_StartPoint);
    TARNIC_METHOD(b, MovePath, get_EndPoint);
    TARNIC_METHOD(b, MovePath, get_StartDirection);
    TARNIC_METHOD(b, MovePath, get_StartRotation);
    TARNIC_METHOD(b, MovePath, GetPositionAt);
    TARNIC_METHOD(b, MovePath, get_PointCount);
    TARNIC_METHOD(b, MovePath, get_Length);
    TARNIC_METHOD(b, MovePath, GetPointKey);
    TARNIC_METHOD(b, MovePath, GetPointPosition);
    TARNIC_METHOD(b, MovePath, GetPointDistance);
})
