// Game.RectTarget: an on-screen target described by an integer id and an axis-aligned
// rectangle of a given size centred on its object's world position. Its other members give
// fixed default answers; callers reach them only through dispatch on the component.
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Transform;
}

namespace Game {

class RectTarget : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(RectTarget, VorlaEngine::ScriptBehaviour)
    RectTarget();

    // Caches the transform and stores the id.
    void Init(int32_t id);
    int32_t GetId() { return m_Id; }
    void SetId(int32_t id) { m_Id = id; }
    // Corner at the world position (z dropped) less half the size. Before Init the
    // transform is not cached: System.NullReferenceException.
    VorlaEngine::Rect GetRect();
    // GameConfig's white.
    VorlaEngine::Color GetColor();

    // The fixed answers.
    virtual bool IsLocked() { return false; }
    virtual VorlaEngine::Vector2 GetOffset() { return VorlaEngine::Vector2(0.0f, 0.0f); }
    virtual int32_t GetPriority() { return 0; }
    virtual void OnTargeted() {}
    virtual void OnReleased() {}
    virtual void OnHit() {}
    virtual void OnEnter() {}
    virtual void OnLeave() {}
    virtual void Refresh() {}

    VorlaEngine::Vector2 m_Size;
    Ref<VorlaEngine::Transform> m_Transform;
    int32_t m_Id;
};

} // namespace Game
