// Game.Actor: the base behaviour of every pooled play-time object (bullets, effects, items,
// enemy parts, bosses, the craft). It keeps the object's id, its cached transform and
// positions and an age, and runs a two-step life: Init once after the object is made, then
// Activate and Deactivate for each use; Tick reports each frame whether it still lives.
// Subclasses implement the five hooks. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/ObjectId.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class GameObject;
class Transform;
} // namespace VorlaEngine

namespace Game {

class Actor : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(Actor, VorlaEngine::ScriptBehaviour)
    Actor();

    // State values: live, released (also after Kill) and gone (its behaviour destroyed, so
    // never used again). Tick treats bits 0 and 1 as dead.
    static constexpr uint8_t kStateLive = 0;
    static constexpr uint8_t kStateReleased = 1;
    static constexpr uint8_t kStateGone = 2;

    struct Statics
    {
        VorlaEngine::Vector3 DefaultScale;
        VorlaEngine::Quaternion DefaultRotation;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    // Ends the life: inactive at once, taken back by the owner's next tick pass.
    virtual void Kill();
    virtual void OnInit() = 0;
    virtual void OnRelease() = 0;
    virtual void OnActivate(int32_t order) = 0;
    virtual void OnDeactivate() = 0;
    // Whether the actor stays alive.
    virtual bool OnUpdate(int32_t index, float dt) = 0;

    void Init(ObjectId id);
    void Activate(int32_t order, float x, float y, float z);
    // Hangs the transform under parent first (x, y, z are then local to it); Deactivate
    // puts it back under HomeParent.
    void ActivateWithParent(int32_t order, Ref<VorlaEngine::Transform> parent, float x, float y, float z);
    void Deactivate();
    void Release();
    // False when dead; a disabled component stays alive and frozen. An actor destroyed before
    // or by its update is gone: nothing of it (caches, transform) is read after that.
    bool Tick(int32_t index, float dt);
    // True once the behaviour is destroyed (with its GameObject or alone; the engine clears
    // the native pointer then); marks it gone.
    bool CheckGone()
    {
        if (GetNativeObjectPtr() != nullptr)
            return false;
        MarkGone();
        return true;
    }

    bool IsActive() { return m_Active; }
    bool IsAttached() { return m_Attached; }
    VorlaEngine::Vector3 GetPosition();
    void SetPosition(float x, float y, float z);
    // Sets the position in the tracked space (world when UseWorldPosition).
    void SetTrackedPosition(float x, float y, float z);
    VorlaEngine::Quaternion GetLocalRotation();
    void SetLocalRotation(VorlaEngine::Quaternion rotation);
    VorlaEngine::Vector3 GetLocalEulerAngles();
    void SetLocalEulerAngles(float x, float y, float z);
    VorlaEngine::Vector3 GetLocalScale();
    void SetLocalScale(float x, float y, float z);
    int32_t GetLayer();
    // A pool that writes its moved objects' transforms together after its walk sets this
    // when it takes the new local position (m_LocalPosition is already current); anything
    // that reads or replaces the transform's pose first catches the transform up.
    void CatchUpTransform()
    {
        if (m_MoveDeferred)
            WriteDeferredMove();
    }

    ObjectId m_Id;
    VorlaEngine::Vector3 m_Position;
    VorlaEngine::Vector3 m_LocalPosition;
    float m_Age;
    Ref<VorlaEngine::GameObject> m_CachedGameObject;
    Ref<VorlaEngine::Transform> m_CachedTransform;
    Ref<VorlaEngine::Transform> m_HomeParent;
    Ref<VorlaEngine::Transform> m_CurrentParent;
    bool m_UseWorldPosition;
    bool m_SyncFromTransform;
    bool m_Attached;
    bool m_Active;
    uint8_t m_State;
    bool m_MoveDeferred;

private:
    void MarkGone();
    void WriteDeferredMove();
    // Both caches from the transform.
    void RefreshCaches();
};

} // namespace Game
