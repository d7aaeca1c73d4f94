// The movement handlers of the stage's general enemy: small step machines on `step` that carry
// the rest of a frame's time into their next step, so motion is the same at any frame length.
#include <cmath>
#include <cstring>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/base/EnemyBehaviour.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/enemies/base/IDirectionalSprite.h"
#include "Game/InGame/enemies/guns/GunPortPattern.h"
#include "Game/InGame/enemies/parts/a/PartsEnemyTypeA.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {

constexpr float kMoveCarry = 1e-5f;
constexpr float kJitterDistance = 10.0f;
constexpr float kJitterLength = 2.5f;

Vector3 MoveLerpUnclamped(Vector3 a, Vector3 b, float t)
{
    return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}

float MoveDistance(Vector3 a, Vector3 b)
{
    const Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

} // namespace

float PartsEnemyTypeA::BrakeDistance(float s, float ease)
{
    if (ease <= 0)
        return 0;
    const float k = kFrame / ease - 1;
    const float k4 = k * k * k * k;
    return k4 == 1 ? 0 : -(s * kFrame) / (k4 - 1);
}

void PartsEnemyTypeA::FillHandlers(Statics& s)
{
    TarnicClass* k = StaticClass();
    s.handlers[kStay] = TarnicNewStaticDelegate<Handler, &MoveStay>(k);
    s.handlers[kPath] = TarnicNewStaticDelegate<Handler, &MovePathHandler>(k);
    s.handlers[kHoming] = TarnicNewStaticDelegate<Handler, &MoveHoming>(k);
    s.handlers[kAdvance] = TarnicNewStaticDelegate<Handler, &MoveAdvance>(k);
    s.handlers[kApproachPause] = TarnicNewStaticDelegate<Handler, &MoveApproachPause>(k);
    s.handlers[kApproachRetreat] = TarnicNewStaticDelegate<Handler, &MoveApproachRetreat>(k);
    s.handlers[kApproach] = TarnicNewStaticDelegate<Handler, &MoveApproach>(k);
    s.handlers[kApproachTurn] = TarnicNewStaticDelegate<Handler, &MoveApproachTurn>(k);
    s.handlers[kDestruction] = TarnicNewStaticDelegate<Handler, &MoveDestruction>(k);
    s.handlers[kStartDelayHandler] = TarnicNewStaticDelegate<Handler, &MoveDelay>(k);
    s.handlers[kCarrierHandler] = TarnicNewStaticDelegate<Handler, &MoveCarrier>(k);
}

void PartsEnemyTypeA::SetPhase(int32_t type, float dt)
{
    step = 0;
    m_Age = 0;
    movementType = type;
    const Statics& s = GetStatics();
    currentHandler = type >= 0 && type < kHandlerCount ? s.handlers[type] : nullptr;
    if (currentHandler)
        currentHandler->Invoke(this, dt);
}

void PartsEnemyTypeA::JitterSprite(bool moving, Vector3 axis)
{
    if (!VorlaEngine::Object::op_Implicit(mainSpriteTransform))
        return;
    mainSpriteTransform->set_localPosition(moving ? axis * kJitterLength : Vector3(0, 0, 0));
}

void PartsEnemyTypeA::MoveDelay(Ref<PartsEnemyTypeA> self, float dt)
{
    PartsEnemyTypeA& e = *self;
    e.startDelay -= dt;
    if (e.startDelay > 0)
        return;
    const Statics& s = GetStatics();
    e.currentHandler = e.movementType >= 0 && e.movementType < kHandlerCount ? s.handlers[e.movementType] : nullptr;
    e.step = 0;
    if (e.startDelay < -kMoveCarry && e.currentHandler)
        e.currentHandler->Invoke(self, -e.startDelay);
}

void PartsEnemyTypeA::MoveStay(Ref<PartsEnemyTypeA> self, float dt)
{
    PartsEnemyTypeA& e = *self;
    for (;;) {
        switch (e.step) {
        case 0:
            e.SetState(kEntering);
            e.scaling = e.startScale != 1;
            if (!e.scaling) {
                if (e.anchorMode == 2) {
                    e.timer = 0;
                    e.step = 2;
                } else {
                    e.step = 3;
                }
            } else {
                e.waypoints[0] = Vector3(e.startScale, e.startScale, e.startScale);
                e.waypoints[2] = Vector3(1, 1, 1);
                e.easeTime = e.paceTime * 0.8f;
                e.step = 1;
            }
            return;
        case 1: {
            e.timer += dt;
            if (e.timer < e.easeTime) {
                const float p = Easing::OutQuart(0, 1, e.timer / e.easeTime);
                const Vector3 v = Easing::EvaluateVector3(Easing::kOutQuart, e.waypoints[0], e.waypoints[2], p);
                e.SetLocalScale(v.x, v.y, v.z);
                return;
            }
            e.SetBodyScale(1);
            if (e.anchorMode != 2) {
                e.SetState(kLeaving);
                e.step = 3;
                return;
            }
            dt = e.timer - e.easeTime;
            e.timer = 0;
            e.SetState(kHolding);
            e.step = 2;
            break;
        }
        case 2:
            e.timer += dt;
            if (e.timer >= e.stayTime) {
                e.anchorMode = 1;
                e.SetState(kLeaving);
                e.step = 3;
            }
            return;
        default:
            return;
        }
    }
}

void PartsEnemyTypeA::MoveAdvance(Ref<PartsEnemyTypeA> self, float dt)
{
    PartsEnemyTypeA& e = *self;
    if (e.step == 0) {
        e.SetState(kEntering);
        e.waypoints[2] = e.waypoints[0] + e.facing * e.segmentParams[2];
        e.speed = e.speedFactor * 50;
        e.duration = e.speed > 0 ? e.segmentParams[2] / e.speed : INFINITY;
        e.timer = 0;
        e.step = 1;
        return;
    }
    e.timer += dt;
    if (e.timer < e.duration) {
        e.position = MoveLerpUnclamped(e.waypoints[0], e.waypoints[2], e.timer / e.duration);
        return;
    }
    e.position = e.waypoints[2];
    e.SetPhase(kHoming, e.timer - e.duration);
    e.SetState(kLeaving);
}

void PartsEnemyTypeA::MoveApproach(Ref<PartsEnemyTypeA> self, float dt)
{
    PartsEnemyTypeA& e = *self;
    const Vector3 before = e.previousPosition;
    for (;;) {
        bool again = false;
        switch (e.step) {
        case 0: {
            e.SetState(kEntering);
            e.timer = 0;
            e.speed = e.speedFactor * 50;
            e.waypoints[2] = e.waypoints[0] + e.facing * e.segmentParams[2];
            e.easeTime = e.paceTime * 0.8f * (e.IsWorldEnemy() ? 2 : 1);
            const float cruise = e.segmentParams[2] - BrakeDistance(e.speed, e.easeTime);
            e.segmentParams[1] = cruise > 0 ? cruise : 0;
            // A zero speed gives no cruise: the enemy brakes (in place) from its start.
            e.duration = e.speed > 0 ? e.segmentParams[1] / e.speed : 0;
            if (e.speed <= 0) {
                e.segmentParams[1] = 0;
                e.waypoints[2] = e.waypoints[0];
            }
            e.waypoints[1] = e.waypoints[0] + e.facing * e.segmentParams[1];
            e.scaling = e.startScale != 1;
            if (e.scaling)
                e.SetBodyScale(e.startScale);
            e.step = 1;
            again = true;
            break;
        }
        case 1:
            e.timer += dt;
            if (e.timer < e.duration) {
                e.progress = e.timer / e.duration;
                e.position = MoveLerpUnclamped(e.waypoints[0], e.waypoints[1], e.progress);
                break;
            }
            e.position = e.waypoints[1];
            dt = e.timer - e.duration;
            e.timer = 0;
            e.duration = e.easeTime;
            e.step = 2;
            again = true;
            dt = dt < 0 ? 0 : dt;
            break;
        case 2:
            e.timer += dt;
            if (e.timer < e.duration) {
                e.progress = Easing::OutQuart(0, 1, e.timer / e.duration);
                e.position = Vector3::Lerp(e.waypoints[1], e.waypoints[2], e.progress);
                if (e.scaling)
                    e.SetBodyScale(e.startScale + (1 - e.startScale) * e.progress);
                break;
            }
            e.position = e.waypoints[2];
            if (e.scaling)
                e.SetBodyScale(1);
            dt = e.timer - e.duration;
            e.timer = 0;
            e.SetState(kHolding);
            if (e.movementType == kApproach) {
                if (e.anchorMode != 2) {
                    e.SetState(kLeaving);
                    e.step = 4;
                    e.HasAppeared = true;
                } else {
                    e.step = 3;
                }
                again = dt > kMoveCarry;
            } else {
                e.step = 1;
                const Statics& s = GetStatics();
                e.currentHandler = s.handlers[e.movementType];
                e.currentHandler->Invoke(self, dt);
                return;
            }
            break;
        case 3:
            e.timer += dt;
            if (e.timer >= e.stayTime) {
                e.SetState(kLeaving);
                e.anchorMode = 1;
                e.step = 4;
                e.HasAppeared = true;
            }
            break;
        default:
            break;
        }
        if (!again)
            break;
    }
    // Large world enemies shake their sprite on alternate frames while moving fast.
    if (e.IsWorldEnemy() && e.sizeClass >= 2 && !e.wreck) {
        const bool fast = e.jitterToggle && MoveDistance(e.position, before) > kJitterDistance;
        e.JitterSprite(fast, e.jitterAxis);
        e.jitterToggle = !fast;
    }
}

void PartsEnemyTypeA::MoveApproachRetreat(Ref<PartsEnemyTypeA> self, float dt)
{
    PartsEnemyTypeA& e = *self;
    for (;;) {
        switch (e.step) {
        case 0:
            e.SetState(kEntering);
            e.aimAtPlayer = true;
            e.currentHandler = GetStatics().handlers[kApproach];
            e.currentHandler->Invoke(self, dt);
            return;
        case 1:
            e.timer = 0;
            e.SetState(kHolding);
            e.step = 2;
            break;
        case 2:
            e.timer += dt;
            if (e.timer < 0.5f)
                return;
            dt = e.timer - 0.5f;
            e.timer = 0;
            e.SetState(kLeaving);
            e.duration = 1.2f;
            e.waypoints[0] = e.position;
            e.waypoints[2] = e.waypoints[0] + Vector3(0, 0, e.segmentParams[2]);
            e.step = 3;
            break;
        case 3:
            e.timer += e.speedFactor * dt;
            if (e.timer < 1.2f) {
                e.position = Easing::EvaluateVector3(Easing::kInQuad, e.waypoints[0], e.waypoints[2], e.timer / 1.2f);
                return;
            }
            e.step = 4;
            e.Kill();
            return;
        default:
            return;
        }
    }
}

void PartsEnemyTypeA::MoveApproachPause(Ref<PartsEnemyTypeA> self, float dt)
{
    PartsEnemyTypeA& e = *self;
    for (;;) {
        switch (e.step) {
        case 0:
            e.SetState(kEntering);
            e.aimAtPlayer = true;
            e.waypoints[2] = e.waypoints[0] + e.facing * e.segmentParams[2];
            e.currentHandler = GetStatics().handlers[kApproach];
            e.currentHandler->Invoke(self, dt);
            return;
        case 1:
            e.timer = 0;
            e.SetState(kHolding);
            e.step = 2;
            break;
        case 2:
            e.timer += dt;
            if (e.timer < 0.5f)
                return;
            {
                const float rest = e.timer - 0.5f;
                e.timer = 0;
                e.SetState(kLeaving);
                if (e.anchorMode == 2)
                    e.anchorMode = 1;
                e.SetPhase(kHoming, rest);
            }
            return;
        default:
            return;
        }
    }
}

void PartsEnemyTypeA::MoveApproachTurn(Ref<PartsEnemyTypeA> self, float dt)
{
    PartsEnemyTypeA& e = *self;
    for (;;) {
        switch (e.step) {
        case 0:
            e.SetState(kEntering);
            e.aimAtPlayer = true;
            e.waypoints[2] = e.waypoints[0] + e.facing * e.segmentParams[2];
            e.currentHandler = GetStatics().handlers[kApproach];
            e.currentHandler->Invoke(self, dt);
            return;
        case 1:
            e.timer = 0;
            e.turnRate = e.speedFactor * 430;
            e.SetState(kHolding);
            e.step = 2;
            break;
        case 2: {
            e.timer += dt;
            if (e.timer < 0.5f)
                return;
            dt = e.timer - 0.5f;
            e.timer = 0;
            e.SetState(kLeaving);
            if (e.anchorMode == 2)
                e.anchorMode = 1;
            e.aimAtPlayer = false;
            if (e.hasDirectionAnimator) {
                const Ref<Array<Vector3>>& table = DirectionTable::GetStatics().directions16;
                int32_t frame = e.directionAnimator->get_CurrentFrame();
                if (!table || frame < 0 || frame >= table->GetLength())
                    frame = 0;
                const Vector3 t = table ? table[frame] : Vector3(0, 0, 1);
                e.facing = Vector3(t.x, 0, t.y);
            } else {
                Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
                Vector3 d = e.facing;
                if (players && players->TryGetDirectionToPlayer(d, true, e.position.x, e.position.y, e.position.z))
                    e.facing = d;
            }
            const GameConfig::Statics& config = GameConfig::GetStatics();
            e.turnAxis = e.facing.x > 0 ? config.vectorUp : config.vectorDown;
            e.speed = e.speedFactor * 60;
            e.step = 3;
            break;
        }
        case 3: {
            const float a = Vector3::Angle(e.facing, e.jitterAxis);
            const float m = e.turnRate * dt;
            if (a > m) {
                e.facing = Quaternion::AngleAxis(m, e.turnAxis) * e.facing;
                e.position = e.position + e.facing * e.speed * dt;
                return;
            }
            e.facing = e.jitterAxis;
            e.step = 4;
            dt = e.turnRate > 0 ? (m - a) / e.turnRate : 0;
            break;
        }
        default:
            e.position = e.position + e.facing * e.speed * dt;
            return;
        }
    }
}

void PartsEnemyTypeA::MoveHoming(Ref<PartsEnemyTypeA> self, float dt)
{
    PartsEnemyTypeA& e = *self;
    if (e.step == 0) {
        e.SetState(kEntering);
        MathUtil::NormalizeXZ(e.facing);
        e.speed = e.speedFactor * 50;
        e.turnRate = e.speedFactor * (e.hasDirectionAnimator ? 100 : 40);
        e.step = 1;
        if (dt <= kMoveCarry)
            return;
    }
    if (!(e.HasAppeared && e.HasFlag(kAllOffScreen))) {
        Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
        const Vector3 at = e.m_CachedTransform->get_position();
        Vector3 desired;
        if (players && players->TryGetDirectionToPlayer(desired, true, at.x, at.y, at.z)) {
            const float a = Vector3::Angle(e.facing, desired);
            const float m = e.turnRate * dt;
            e.facing = a > m ? Vector3::Slerp(e.facing, desired, m / a) : desired;
        }
    }
    e.position = e.position + e.facing * e.speed * dt;
}

void PartsEnemyTypeA::PlanPathSegment(int32_t mode, float from, float to)
{
    MovePath* p = dynamic_cast<MovePath*>(path.Get());
    const float length = p ? p->get_Length() : 0;
    timer = 0;
    segmentPhases = 0;
    segmentParams[0] = from;
    segmentParams[1] = segmentParams[2] = to;
    const float r = BrakeDistance(speed, easeTime);
    float span = (to - from) * length;
    if (mode == 0) {
        segmentPhases = 4;
        if (r < span && length > 0) {
            segmentPhases = 5;
            segmentParams[1] = to - r / length;
            span -= r;
        }
    } else {
        segmentPhases = 2;
        if (r < span && length > 0) {
            segmentPhases = 3;
            segmentParams[1] = from + r / length;
            span -= r;
        }
    }
    duration = speed > 0 ? span / speed : 0;
}

bool PartsEnemyTypeA::AdvancePathSegment(float& segmentProgress, float& overshoot, float dt)
{
    timer += dt;
    segmentProgress = overshoot = 0;
    bool moving = false;
    float t = 1;
    if (segmentPhases & 2) {
        if (timer < easeTime) {
            const float p = Easing::InQuart(0, 1, timer / easeTime);
            if (scaling)
                SetBodyScale(1 + p * (endScale - 1));
            t = segmentParams[0] + (segmentParams[1] - segmentParams[0]) * p;
            moving = true;
        } else {
            segmentProgress = 1;
            overshoot = timer - easeTime;
            timer = 0;
            segmentPhases &= ~2;
            t = segmentParams[1];
            if (segmentPhases & 1) {
                segmentParams[0] = segmentParams[1];
                segmentParams[1] = segmentParams[2];
            }
            moving = segmentPhases != 0;
            if (scaling) {
                SetBodyScale(1);
                scaling = false;
            }
        }
    } else if (segmentPhases & 1) {
        if (timer < duration) {
            segmentProgress = timer / duration;
            moving = true;
        } else {
            segmentProgress = 1;
            overshoot = timer - duration;
            timer = 0;
            segmentPhases &= ~1;
            moving = (segmentPhases & 4) != 0;
        }
        t = segmentParams[0] + (segmentParams[1] - segmentParams[0]) * segmentProgress;
    } else if (segmentPhases & 4) {
        if (timer < easeTime) {
            segmentProgress = Easing::OutQuart(0, 1, timer / easeTime);
            if (scaling)
                SetBodyScale(1 + segmentProgress * (endScale - 1));
            moving = true;
        } else {
            segmentProgress = 1;
            overshoot = timer - easeTime;
            timer = 0;
            segmentPhases &= ~4;
            if (scaling)
                SetBodyScale(1);
        }
        t = segmentParams[1] + (segmentParams[2] - segmentParams[1]) * segmentProgress;
    }
    if (MovePath* p = dynamic_cast<MovePath*>(path.Get())) {
        p->Advance(cursor, t);
        position = cursor.position;
        facing = cursor.direction;
    }
    return moving;
}

void PartsEnemyTypeA::MovePathHandler(Ref<PartsEnemyTypeA> self, float dt)
{
    PartsEnemyTypeA& e = *self;
    MovePath* p = dynamic_cast<MovePath*>(e.path.Get());
    const bool world = e.IsWorldEnemy();
    const Vector3 before = e.previousPosition;
    for (;;) {
        float overshoot = 0, segmentProgress = 0;
        switch (e.step) {
        case 0:
            e.SetState(kEntering);
            e.speed = e.speedFactor * 50;
            e.easeTime = e.paceTime * 0.8f * (world ? 2 : 1);
            // A fresh cursor at the first parameter; a field enemy takes its place (a world
            // enemy was placed at its start by its set-up).
            e.cursor.Reset();
            if (p) {
                p->Advance(e.cursor, e.pathParams[0]);
                if (!world)
                    e.position = e.cursor.position;
            }
            e.scaling = e.startScale != 1;
            if (e.scaling)
                e.SetBodyScale(e.startScale);
            if (e.pathParams[0] < e.pathParams[1] && e.pathParams[1] < e.pathParams[2]) {
                e.PlanPathSegment(0, e.pathParams[0], e.pathParams[1]);
                e.step = 1;
            } else {
                e.PlanPathSegment(0, e.pathParams[0], e.pathParams[2]);
                e.step = 3;
            }
            overshoot = dt;
            break;
        case 1: {
            const bool moving = e.AdvancePathSegment(segmentProgress, overshoot, dt);
            if (moving) {
                if (e.scaling)
                    e.SetBodyScale(e.startScale + (1 - e.startScale) * segmentProgress);
                overshoot = 0;
            } else {
                if (e.scaling)
                    e.SetBodyScale(1);
                e.SetState(kHolding);
                e.step = 2;
            }
            break;
        }
        case 2:
            e.position = e.cursor.position;
            if (e.HasFlag(kAnyBusy))
                break;
            e.scaling = e.endScale != 1;
            e.SetState(kLeaving);
            e.PlanPathSegment(1, e.pathParams[1], e.pathParams[2]);
            e.step = 3; // the hold took this frame; the exit starts on the next
            break;
        case 3:
            if (!e.AdvancePathSegment(segmentProgress, overshoot, dt)) {
                e.waypoints[2] = e.position;
                if (e.anchorMode == 2) {
                    e.timer = 0;
                    e.step = 4;
                } else {
                    e.step = 5;
                    e.HasAppeared = true;
                }
            } else {
                overshoot = 0;
            }
            break;
        case 4:
            e.position = e.waypoints[2];
            e.timer += dt;
            if (e.timer >= e.stayTime) {
                e.anchorMode = 1;
                e.step = 5;
                e.HasAppeared = true;
            }
            break;
        default:
            e.position = e.waypoints[2];
            break;
        }
        if (world) {
            e.position.y += 0.1f;
            if (e.sizeClass >= 2 && !e.wreck)
                e.JitterSprite(MoveDistance(e.position, before) > kJitterDistance, GameConfig::GetStatics().vectorUp);
        } else if (p) {
            e.position = e.position - p->get_StartPoint() + e.waypoints[0];
        }
        if (overshoot <= kMoveCarry)
            return;
        dt = overshoot;
    }
}

void PartsEnemyTypeA::MoveCarrier(Ref<PartsEnemyTypeA> self, float)
{
    PartsEnemyTypeA& e = *self;
    switch (e.step) {
    case 0:
        e.state = 0;
        e.childrenLeft = e.childCount;
        e.m_Age = e.childInterval + e.childDelay;
        e.step = 1;
        return;
    case 1:
        while (e.childrenLeft > 0 && e.m_Age > e.childInterval) {
            e.m_Age -= e.childInterval;
            e.SpawnChild(e.m_Age);
            e.childrenLeft -= 1;
            if (e.childrenLeft <= 0) {
                e.step = 2;
                break;
            }
        }
        if (e.childrenLeft <= 0)
            e.step = 2;
        return;
    default:
        e.Kill();
        return;
    }
}

void PartsEnemyTypeA::SpawnChild(float overshoot)
{
    const InGameSystem::Statics& s = InGameSystem::GetStatics();
    if (s.control && s.control->get_ClockRunning())
        return;
    if (!s.enemyPool)
        return;
    int32_t kind;
    std::memcpy(&kind, carrierRecord->Data() + 116, 4);
    const Vector3 at = get_transform()->get_position();
    Ref<Actor> actor;
    if (!s.enemyPool->Spawn(kind, actor, at.x, at.y, at.z) || !actor)
        return;
    childrenLaunched += 1;
    PartsEnemyTypeA* child = dynamic_cast<PartsEnemyTypeA*>(actor.Get());
    if (child == nullptr)
        return;
    child->ApplyEntry(carrierRecord, 0);
    child->StartMovement(carrierRecord, 0, path);
    if (child->IsWorldEnemy() && s.control && s.control->stageRoot)
        child->SetLocalRotation(s.control->stageRoot->get_localRotation());
    int32_t entries;
    std::memcpy(&entries, carrierRecord->Data() + 160, 4);
    const int32_t headers = gunHeaders ? gunHeaders->GetLength() / kPartEntrySize : 0;
    const int32_t patternBytes = kMaxPatterns * GunPortPattern::kSize;
    for (int32_t i = 0; childGunEntry && i < entries && i < headers; ++i) {
        // One gun's header and its patterns, laid out as a stored part entry.
        const Ref<Array<uint8_t>>& entry = childGunEntry;
        std::memcpy(entry->Data(), gunHeaders->Data() + i * kPartEntrySize, kPartEntrySize);
        std::memcpy(entry->Data() + kPartEntrySize, gunPatterns->Data() + i * patternBytes, patternBytes);
        child->SetupGun(i, !child->HasFlag(kGunsOff), entry, 0);
    }
    child->StepMovement(overshoot);
}

} // namespace Game::InGame
