#include "Scripting/UI/graphics/BaseMeshEffect.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"

namespace VorlaEngine::UI {

Ref<Graphic> BaseMeshEffect::get_graphic()
{
    if (!Object::op_Implicit(m_Graphic))
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

void BaseMeshEffect::MarkGraphicDirty()
{
    if (Object::op_Implicit(get_graphic()))
        m_Graphic->SetVerticesDirty();
}

void BaseMeshEffect::OnEnable()
{
    MarkGraphicDirty();
}

void BaseMeshEffect::OnDisable()
{
    MarkGraphicDirty();
}

void BaseMeshEffect::OnDidApplyAnimationProperties()
{
    MarkGraphicDirty();
}

void BaseMeshEffect::ModifyMesh(Ref<Mesh> mesh)
{
    Ref<VertexHelper> helper = TarnicNew<VertexHelper>(mesh);
    try {
        ModifyMesh(helper);
        helper->FillMesh(mesh);
    } catch (...) {
        helper->Dispose();
        throw;
    }
    helper->Dispose();
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::BaseMeshEffect;
using VorlaEngine::UI::IMeshModifier;
using VorlaEngine::UI::IRenderMaterialModifier;

TARNIC_DEFINE_INTERFACE(VorlaEngine::UI::IMeshModifier, "VorlaEngine.UI", "IMeshModifier", [](TarnicClassBuilder& b) {
    b.VirtualMethod<static_cast<void (IMeshModifier::*)(Ref<VorlaEngine::Mesh>)>(&IMeshModifier::ModifyMesh)>(
        "ModifyMesh");
    b.VirtualMethod<static_cast<void (IMeshModifier::*)(Ref<VorlaEngine::UI::VertexHelper>)>(
        &IMeshModifier::ModifyMesh)>("ModifyMesh");
})
TARNIC_DEFINE_INTERFACE(VorlaEngine::UI::IRenderMaterialModifier, "VorlaEngine.UI", "IRenderMaterialModifier",
                        [](TarnicClassBuilder& b) {
                            TARNIC_VIRTUAL_METHOD(b, IRenderMaterialModifier, GetModifiedMaterial);
                        })
TARNIC_DEFINE_CLASS(VorlaEngine::UI::BaseMeshEffect, "VorlaEngine.UI", "BaseMeshEffect", [](TarnicClassBuilder& b) {
    b.Field("m_Graphic", &BaseMeshEffect::m_Graphic, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_IMPLEMENTS(b, BaseMeshEffect, VorlaEngine::UI::IMeshModifier);
    TARNIC_METHOD(b, BaseMeshEffect, get_graphic);
    TARNIC_VIRTUAL_METHOD(b, BaseMeshEffect, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, BaseMeshEffect, OnDisable);
    TARNIC_VIRTUAL_METHOD(b, BaseMeshEffect, OnDidApplyAnimationProperties);
    b.VirtualMethod<static_cast<void (BaseMeshEffect::*)(Ref<VorlaEngine::Mesh>)>(&BaseMeshEffect::ModifyMesh)>(
        "ModifyMesh");
})
