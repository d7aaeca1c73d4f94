#include "Runtime/physics/2d/Physics2DWorld.h"

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/physics/2d/CollisionListener2D.h"
#include "Runtime/physics/2d/Physics2DManager.h"
#include "Runtime/physics/2d/Physics2DSettings.h"

namespace {

Physics2DWorld* gWorld = nullptr;

void SimulateHook()
{
    if (gWorld != nullptr && gWorld->m_Manager != nullptr)
        gWorld->m_Manager->Simulate();
}

void InterpolateHook()
{
    if (gWorld != nullptr && gWorld->m_Manager != nullptr && IsPlayerRunning())
        gWorld->m_Manager->Interpolate();
}

} // namespace

void Physics2DWorld::Create()
{
    if (gWorld != nullptr)
        return;
    gWorld = VorlaNew<Physics2DWorld>(kMemLabelPhysics);
    gWorld->m_Manager = GetPhysics2DInterface();
    gWorld->m_World = nullptr;
    gWorld->m_GroundBody = nullptr;
    gWorld->m_Listener = VorlaNew<CollisionListener2D>(kMemLabelPhysics);
    gWorld->m_Filter = VorlaNew<ContactFilter2D>(kMemLabelPhysics);
    gWorld->CreateWorld(b2Vec2(0.0f, -9.81f));
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    hooks.physics2DFixedStep = &SimulateHook;
    hooks.physics2DAfterFixedSteps = &InterpolateHook;
}

void Physics2DWorld::CreateWorld(const b2Vec2& gravity)
{
    m_World = VorlaNew<b2World>(kMemLabelPhysics, gravity);
    m_World->SetContactListener(m_Listener);
    m_World->SetContactFilter(m_Filter);
    b2BodyDef ground;
    ground.type = b2_staticBody;
    ground.position.Set(0.0f, 0.0f);
    ground.angle = 0.0f;
    ground.allowSleep = true;
    ground.awake = true;
    ground.fixedRotation = false;
    ground.bullet = false;
    ground.enabled = true;
    ground.gravityScale = 1.0f;
    m_GroundBody = m_World->CreateBody(&ground);
}

void Physics2DWorld::DestroyWorld()
{
    if (m_World == nullptr)
        return;
    m_World->DestroyBody(m_GroundBody);
    m_GroundBody = nullptr;
    VorlaDelete(m_World, kMemLabelPhysics);
    m_World = nullptr;
}

void Physics2DWorld::Destroy()
{
    if (gWorld == nullptr)
        return;
    gWorld->DestroyWorld();
    gWorld->m_Manager = nullptr;
    VorlaDelete(gWorld->m_Listener, kMemLabelPhysics);
    VorlaDelete(gWorld->m_Filter, kMemLabelPhysics);
    PlayerLoopCallbacks& hooks = GetPlayerLoopCallbacks();
    if (hooks.physics2DFixedStep == &SimulateHook)
        hooks.physics2DFixedStep = nullptr;
    if (hooks.physics2DAfterFixedSteps == &InterpolateHook)
        hooks.physics2DAfterFixedSteps = nullptr;
    VorlaDelete(gWorld, kMemLabelPhysics);
    gWorld = nullptr;
}

void Physics2DWorld::ResetIfEmpty()
{
    if (gWorld == nullptr || gWorld->m_World == nullptr)
        return;
    b2World& world = *gWorld->m_World;
    b2Body* ground = gWorld->m_GroundBody;
    if (world.GetBodyCount() != 1 || world.GetJointCount() != 0 || ground->GetFixtureList() != nullptr ||
        ground->GetJointList() != nullptr)
        return;
    Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    const b2Vec2 gravity =
        settings != nullptr ? b2Vec2(settings->m_Gravity.x, settings->m_Gravity.y) : b2Vec2(0.0f, -9.81f);
    gWorld->DestroyWorld();
    gWorld->CreateWorld(gravity);
}

Physics2DWorld* GetPhysics2DWorld()
{
    return gWorld;
}

b2World* GetBox2DWorld()
{
    return gWorld != nullptr ? gWorld->m_World : nullptr;
}

b2Body* GetGroundBody()
{
    return gWorld != nullptr ? gWorld->m_GroundBody : nullptr;
}

CollisionListener2D* GetCollisionListener2D()
{
    return gWorld != nullptr ? gWorld->m_Listener : nullptr;
}

Physics2DManager* GetCurrentPhysics2DManager()
{
    return gWorld != nullptr ? static_cast<Physics2DManager*>(gWorld->m_Manager) : nullptr;
}

void SetPhysics2DWorldManager(IPhysics2D* manager)
{
    if (gWorld != nullptr)
        gWorld->m_Manager = manager;
}
