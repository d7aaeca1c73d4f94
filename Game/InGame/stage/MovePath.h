// Game.InGame.MovePath: a pre-sampled curve through authored path points, shared by any number
// of movers (the stage camera, bosses, parts enemies), each keeping its own small Cursor and
// advancing it by a normalised parameter t (0 at the first point, 1 at the last). The sample
// tables are stored with the component; nothing at run time builds or changes them.
//
// Rules: Advance allocates nothing and touches at most a few samples. Every array read is
// bounds-tested (a damaged table raises the index error, never reads outside). Main thread.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game::InGame {

// One authored point. `extra` is stored with the point and not read at run time.
struct PathPoint
{
    TARNIC_STRUCT(PathPoint)
    PathPoint() = default;
    PathPoint(VorlaEngine::Vector3 p, float e, VorlaEngine::Quaternion r, float k)
        : position(p), extra(e), rotation(r), key(k)
    {
    }
    VorlaEngine::Vector3 position;
    float extra;
    // rotation * (1, 0, 0) is the tangent leaving the point.
    VorlaEngine::Quaternion rotation;
    // Distance from the start over the path's length: 0 first, 1 last, non-decreasing.
    float key;
};

class MovePath final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(MovePath, VorlaEngine::ScriptBehaviour)

public:
    typedef VorlaEngine::Vector3 Vector3;
    typedef VorlaEngine::Quaternion Quaternion;

    static constexpr int32_t kDefaultSubdivisions = 4;
    // Below this angle (degrees) between chord and start tangent a segment is straight.
    static constexpr float kStraightAngle = 0.1f;

    // A mover's place on a path: copied by value, changed only by Advance.
    struct Cursor
    {
        TARNIC_STRUCT(Cursor)
        Cursor() { Reset(); }
        Cursor(int32_t seg, int32_t sub, float last)
            : position(0, 0, 0), direction(0, 0, 0), rotation(Quaternion::get_identity()), segment(seg), subIndex(sub),
              lastT(last)
        {
        }
        // Segment -1 (fresh), sub-index 0, last t 0, zero position and direction, identity.
        void Reset() { *this = Cursor(-1, 0, 0.0f); }

        Vector3 position;
        Vector3 direction;
        Quaternion rotation;
        int32_t segment;
        int32_t subIndex;
        float lastT;
    };

    // (path, the point's tag, the point index, current t) -> the t that replaces it.
    class PointReached : public System::DelegateOf<float(Ref<MovePath>, Ref<System::Object>, int32_t, float)>
    {
        TARNIC_DELEGATE(PointReached, float(Ref<MovePath>, Ref<System::Object>, int32_t, float))
    };

    MovePath();

    void Advance(Cursor& cursor, float t);
    Vector3 get_StartPoint();
    Vector3 get_EndPoint();
    Vector3 get_StartDirection();
    Quaternion get_StartRotation();
    // A fresh cursor advanced to t (with callbacks when enabled, as any fresh cursor).
    Vector3 GetPositionAt(float t);
    Cursor GetCursorAt(float t);
    int32_t get_PointCount() const { return pointCount; }
    float get_Length() const { return length; }
    float GetPointKey(int32_t i);
    Vector3 GetPointPosition(int32_t i);
    float GetPointDistance(int32_t i);

    // Fields in declaration order.
    Ref<Array<PathPoint>> points;
    Ref<Array<Ref<System::Object>>> pointTags;
    Ref<PointReached> pointReached;
    int32_t subdivisions;
    bool callbacksEnabled;
    float length;
    int32_t pointCount;
    Ref<Array<float>> sampleParams;
    Ref<Array<Vector3>> samplePositions;
    Ref<Array<Vector3>> sampleDirections;
    Ref<Array<Quaternion>> sampleRotations;

    // The straight test on the cosine between chord and tangent.
    static float StraightCosine();

private:
    float Reached(int32_t index, float t);
};

} // namespace Game::InGame
