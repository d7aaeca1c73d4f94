#include "Scripting/VorlaEngine/rendering/Renderer.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

// The base finalizer runs whether or not the release threw; the exception goes on after it.
void MaterialPropertyBlock::Finalize()
{
    try {
        DestroyBlock();
    } catch (...) {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

void MaterialPropertyBlock::InitBlock()
{
    typedef void (*Native)(MaterialPropertyBlock*);
    TARNIC_ICALL(Native, "VorlaEngine.MaterialPropertyBlock::InitBlock()")(this);
}

void MaterialPropertyBlock::DestroyBlock()
{
    typedef void (*Native)(MaterialPropertyBlock*);
    TARNIC_ICALL(Native, "VorlaEngine.MaterialPropertyBlock::DestroyBlock()")(this);
}

void MaterialPropertyBlock::SetFloat(int32_t nameID, float value)
{
    typedef void (*Native)(MaterialPropertyBlock*, int32_t, float);
    TARNIC_ICALL(Native, "VorlaEngine.MaterialPropertyBlock::SetFloat(System.Int32,System.Single)")
    (this, nameID, value);
}

void MaterialPropertyBlock::SetTexture(int32_t nameID, Ref<Texture> value)
{
    typedef void (*Native)(MaterialPropertyBlock*, int32_t, Texture*);
    TARNIC_ICALL(Native, "VorlaEngine.MaterialPropertyBlock::SetTexture(System.Int32,VorlaEngine.Texture)")
    (this, nameID, value.Get());
}

Ref<Texture> MaterialPropertyBlock::GetTexture(int32_t nameID)
{
    typedef Texture* (*Native)(MaterialPropertyBlock*, int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.MaterialPropertyBlock::GetTexture(System.Int32)")(this, nameID);
}

void MaterialPropertyBlock::INTERNAL_CALL_SetVector(Ref<MaterialPropertyBlock> self, int32_t nameID, Vector4& value)
{
    typedef void (*Native)(MaterialPropertyBlock*, int32_t, Vector4*);
    TARNIC_ICALL(Native, "VorlaEngine.MaterialPropertyBlock::INTERNAL_CALL_SetVector(VorlaEngine.MaterialPropertyBlock,"
                         "System.Int32,VorlaEngine.Vector4&)")
    (self.Get(), nameID, &value);
}

void MaterialPropertyBlock::INTERNAL_CALL_SetColor(Ref<MaterialPropertyBlock> self, int32_t nameID, Color& value)
{
    typedef void (*Native)(MaterialPropertyBlock*, int32_t, Color*);
    TARNIC_ICALL(Native, "VorlaEngine.MaterialPropertyBlock::INTERNAL_CALL_SetColor(VorlaEngine.MaterialPropertyBlock,"
                         "System.Int32,VorlaEngine.Color&)")
    (self.Get(), nameID, &value);
}

bool Renderer::get_enabled()
{
    typedef int32_t (*Native)(Renderer*);
    return TARNIC_ICALL(Native, "VorlaEngine.Renderer::get_enabled()")(this) != 0;
}

void Renderer::set_enabled(bool value)
{
    typedef void (*Native)(Renderer*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Renderer::set_enabled(System.Boolean)")(this, value ? 1 : 0);
}

bool Renderer::get_isVisible()
{
    typedef int32_t (*Native)(Renderer*);
    return TARNIC_ICALL(Native, "VorlaEngine.Renderer::get_isVisible()")(this) != 0;
}

Ref<Material> Renderer::get_sharedMaterial()
{
    typedef Material* (*Native)(Renderer*);
    return TARNIC_ICALL(Native, "VorlaEngine.Renderer::get_sharedMaterial()")(this);
}

void Renderer::set_sharedMaterial(Ref<Material> value)
{
    typedef void (*Native)(Renderer*, Material*);
    TARNIC_ICALL(Native, "VorlaEngine.Renderer::set_sharedMaterial(VorlaEngine.Material)")(this, value.Get());
}

void Renderer::SetPropertyBlock(Ref<MaterialPropertyBlock> properties)
{
    typedef void (*Native)(Renderer*, MaterialPropertyBlock*);
    TARNIC_ICALL(Native, "VorlaEngine.Renderer::SetPropertyBlock(VorlaEngine.MaterialPropertyBlock)")
    (this, properties.Get());
}

int32_t Renderer::get_sortingLayerID()
{
    typedef int32_t (*Native)(Renderer*);
    return TARNIC_ICALL(Native, "VorlaEngine.Renderer::get_sortingLayerID()")(this);
}

void Renderer::set_sortingLayerID(int32_t value)
{
    typedef void (*Native)(Renderer*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Renderer::set_sortingLayerID(System.Int32)")(this, value);
}

int32_t Renderer::get_sortingOrder()
{
    typedef int32_t (*Native)(Renderer*);
    return TARNIC_ICALL(Native, "VorlaEngine.Renderer::get_sortingOrder()")(this);
}

void Renderer::INTERNAL_get_bounds(Bounds& value)
{
    typedef void (*Native)(Renderer*, Bounds*);
    TARNIC_ICALL(Native, "VorlaEngine.Renderer::INTERNAL_get_bounds(VorlaEngine.Bounds&)")(this, &value);
}

void Renderer::set_sortingOrder(int32_t value)
{
    typedef void (*Native)(Renderer*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Renderer::set_sortingOrder(System.Int32)")(this, value);
}

} // namespace VorlaEngine

using VorlaEngine::MaterialPropertyBlock;
using VorlaEngine::Renderer;

TARNIC_DEFINE_CLASS(VorlaEngine::MaterialPropertyBlock, "VorlaEngine", "MaterialPropertyBlock",
                    [](TarnicClassBuilder& b) {
                        b.Field("m_Ptr", &MaterialPropertyBlock::m_Ptr, kTarnicFieldNotSerialized);
                        b.Finalizer();
                    })
TARNIC_DEFINE_CLASS(VorlaEngine::Renderer, "VorlaEngine", "Renderer", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Renderer, get_enabled);
    TARNIC_METHOD(b, Renderer, set_enabled);
    TARNIC_METHOD(b, Renderer, get_sharedMaterial);
    TARNIC_METHOD(b, Renderer, set_sharedMaterial);
    TARNIC_METHOD(b, Renderer, SetPropertyBlock);
    TARNIC_METHOD(b, Renderer, get_bounds);
    TARNIC_METHOD(b, Renderer, get_sortingOrder);
    TARNIC_METHOD(b, Renderer, set_sortingOrder);
})
TARNIC_DEFINE_CLASS(VorlaEngine::MeshRenderer, "VorlaEngine", "MeshRenderer", TarnicNoMembers)
