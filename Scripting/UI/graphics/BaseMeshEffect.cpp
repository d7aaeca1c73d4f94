#include "Scripting/UI/graphics/BaseMeshEffect.h"

#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine::UI {

Ref<Graphic> BaseMeshEffect::get_graphic()
{
    if (!m_Graphic)
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

void BaseMeshEffect::OnEnable()
{
    if (Object::op_Implicit(get_graphic()))
        m_Graphic->SetVerticesDirty();
}

void BaseMeshEffect::OnDisable()
{
    if (Object::op_Implicit(get_graphic()))
        m_Graphic->SetVerticesDirty();
}

void BaseMeshEffect::ModifyMesh(Ref<VertexHelper>) {}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::BaseMeshEffect;

TARNIC_DEFINE_CLASS(VorlaEngine::UI::BaseMeshEffect, "VorlaEngine.UI", "BaseMeshEffect", [](TarnicClassBuilder& b) {
    b.Field("m_Graphic", &BaseMeshEffect::m_Graphic, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_METHOD(b, BaseMeshEffect, get_graphic);
    TARNIC_VIRTUAL_METHOD(b, BaseMeshEffect, IsActive);
    TARNIC_VIRTUAL_METHOD(b, BaseMeshEffect, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, BaseMeshEffect, OnDisable);
    TARNIC_VIRTUAL_METHOD(b, BaseMeshEffect, ModifyMesh);
})
