#include "Scripting/VorlaEngine/physics/ContactPoint.h"

#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_STRUCT(VorlaEngine::ContactPoint, "VorlaEngine", "ContactPoint", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::ContactPoint V;
    TARNIC_STRUCT_FIELD(b, V, m_Point, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_Normal, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_ThisColliderInstanceID, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_OtherColliderInstanceID, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_Separation, kTarnicFieldPrivate);
})

TARNIC_DEFINE_STRUCT(VorlaEngine::ContactPoint2D, "VorlaEngine", "ContactPoint2D", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::ContactPoint2D V;
    TARNIC_STRUCT_FIELD(b, V, m_Point, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_Normal, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_Collider, kTarnicFieldPrivate);
    TARNIC_STRUCT_FIELD(b, V, m_OtherCollider, kTarnicFieldPrivate);
})
