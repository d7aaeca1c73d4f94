// Internal calls of VorlaEngine.Renderer and VorlaEngine.MaterialPropertyBlock. A block's
// first field holds its native property sheet (one reference); a null block or one without
// a sheet throws System.NullReferenceException "GetRef".
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/textures/Texture.h"

namespace {

Renderer& SelfRenderer(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<Renderer>(self);
}

int32_t Renderer_get_enabled(ScriptingObjectPtr self)
{
    return SelfRenderer(self).GetEnabled() ? 1 : 0;
}

void Renderer_set_enabled(ScriptingObjectPtr self, int32_t value)
{
    SelfRenderer(self).SetEnabled(ManagedBoolean(value));
}

int32_t Renderer_get_isVisible(ScriptingObjectPtr self)
{
    return SelfRenderer(self).IsVisible() ? 1 : 0;
}

ScriptingObjectPtr Renderer_get_sharedMaterial(ScriptingObjectPtr self)
{
    Renderer& renderer = SelfRenderer(self);
    if (renderer.GetMaterialCount() == 0)
        return nullptr;
    return GetManagedWrapperForInstanceID(renderer.GetMaterial(0));
}

void Renderer_set_sharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Renderer& renderer = SelfRenderer(self);
    renderer.SetSharedMaterial(ManagedObjectGetInstanceID(material));
}

// The world box (centre, then extents) of the first renderer of the renderer's GameObject;
// all zero when it has none.
void Renderer_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* value)
{
    *value = AABB();
    GameObject* gameObject = SelfRenderer(self).GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i) {
        Component* component = gameObject->GetComponentAtIndex(i);
        if (component != nullptr && IsDerivedFrom(component, Renderer::kClassID)) {
            static_cast<Renderer*>(component)->GetWorldAABB(*value);
            return;
        }
    }
}

int32_t Renderer_get_sortingLayerID(ScriptingObjectPtr self)
{
    return SelfRenderer(self).GetSortingLayerID();
}

void Renderer_set_sortingLayerID(ScriptingObjectPtr self, int32_t value)
{
    SelfRenderer(self).SetSortingLayerID(value);
}

int32_t Renderer_get_sortingOrder(ScriptingObjectPtr self)
{
    return SelfRenderer(self).GetSortingOrder();
}

// The order is kept in 16 bits: the argument's low half, as a signed value.
void Renderer_set_sortingOrder(ScriptingObjectPtr self, int32_t value)
{
    SelfRenderer(self).SetSortingOrder(
        static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu)));
}

ShaderPropertySheet*& SheetSlot(ScriptingObjectPtr block)
{
    return *static_cast<ShaderPropertySheet**>(ManagedObjectUnbox(block));
}

ShaderPropertySheet& SheetOrThrow(ScriptingObjectPtr block)
{
    if (block == nullptr || SheetSlot(block) == nullptr)
        ThrowManagedNullReferenceException("GetRef");
    return *SheetSlot(block);
}

void Renderer_SetPropertyBlock(ScriptingObjectPtr self, ScriptingObjectPtr block)
{
    Renderer& renderer = SelfRenderer(self);
    if (block != nullptr && SheetSlot(block) != nullptr) {
        ShaderPropertySheet& sheet = *SheetSlot(block);
        sheet.ComputeHash();
        renderer.SetPropertyBlock(sheet);
    } else {
        renderer.ClearPropertyBlock();
    }
}

void MaterialPropertyBlock_InitBlock(ScriptingObjectPtr self)
{
    if (self == nullptr)
        ThrowManagedNullReferenceException("GetRef");
    SheetSlot(self) = new ShaderPropertySheet(kMemLabelShader);
}

// The slot is cleared with the release, so a second call (an explicit one, then the
// finalizer's) frees nothing.
void MaterialPropertyBlock_DestroyBlock(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    ShaderPropertySheet* sheet = SheetSlot(self);
    SheetSlot(self) = nullptr;
    if (sheet != nullptr)
        sheet->Release();
}

void MaterialPropertyBlock_SetFloat(ScriptingObjectPtr self, int32_t nameID, float value)
{
    SheetOrThrow(self).SetFloat(nameID, 0, value);
}

void MaterialPropertyBlock_INTERNAL_CALL_SetVector(ScriptingObjectPtr self, int32_t nameID, const Vector4f* value)
{
    SheetOrThrow(self).SetVector(nameID, *value, 0);
}

void MaterialPropertyBlock_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, int32_t nameID, const Vector4f* value)
{
    SheetOrThrow(self).SetVector(nameID, *value, kShaderPropFlagColor);
}

// The texture is tested before the block.
void MaterialPropertyBlock_SetTexture(ScriptingObjectPtr self, int32_t nameID, ScriptingObjectPtr texture)
{
    Texture* native = static_cast<Texture*>(ManagedObjectGetNativePtr(texture));
    if (native == nullptr)
        ThrowManagedArgumentException("texture is null");
    ShaderPropertySheet& sheet = SheetOrThrow(self);
    sheet.FindOrAddTexture(nameID);
    sheet.SetTexture(nameID, native);
}

ScriptingObjectPtr MaterialPropertyBlock_GetTexture(ScriptingObjectPtr self, int32_t nameID)
{
    ShaderPropertySheet& sheet = SheetOrThrow(self);
    const int32_t offset = sheet.FindTexture(nameID);
    if (offset < 0)
        return nullptr;
    const TextureID id = sheet.GetTextureRecordAt(offset).textureId;
    return id != 0 ? GetManagedWrapper(Texture::FindTextureByID(id)) : nullptr;
}

} // namespace

void RegisterMaterialPropertyBlockBindings()
{
    RegisterBinding("VorlaEngine.MaterialPropertyBlock::InitBlock", &MaterialPropertyBlock_InitBlock);
    RegisterBinding("VorlaEngine.MaterialPropertyBlock::DestroyBlock", &MaterialPropertyBlock_DestroyBlock);
    RegisterBinding("VorlaEngine.MaterialPropertyBlock::SetFloat", &MaterialPropertyBlock_SetFloat);
    RegisterBinding("VorlaEngine.MaterialPropertyBlock::INTERNAL_CALL_SetVector",
                    &MaterialPropertyBlock_INTERNAL_CALL_SetVector);
    RegisterBinding("VorlaEngine.MaterialPropertyBlock::INTERNAL_CALL_SetColor",
                    &MaterialPropertyBlock_INTERNAL_CALL_SetColor);
    RegisterBinding("VorlaEngine.MaterialPropertyBlock::SetTexture", &MaterialPropertyBlock_SetTexture);
    RegisterBinding("VorlaEngine.MaterialPropertyBlock::GetTexture", &MaterialPropertyBlock_GetTexture);
}

void RegisterRendererBindings()
{
    RegisterBinding("VorlaEngine.Renderer::get_enabled", &Renderer_get_enabled);
    RegisterBinding("VorlaEngine.Renderer::set_enabled", &Renderer_set_enabled);
    RegisterBinding("VorlaEngine.Renderer::get_isVisible", &Renderer_get_isVisible);
    RegisterBinding("VorlaEngine.Renderer::get_sharedMaterial", &Renderer_get_sharedMaterial);
    RegisterBinding("VorlaEngine.Renderer::set_sharedMaterial", &Renderer_set_sharedMaterial);
    RegisterBinding("VorlaEngine.Renderer::SetPropertyBlock", &Renderer_SetPropertyBlock);
    RegisterBinding("VorlaEngine.Renderer::INTERNAL_get_bounds", &Renderer_INTERNAL_get_bounds);
    RegisterBinding("VorlaEngine.Renderer::get_sortingLayerID", &Renderer_get_sortingLayerID);
    RegisterBinding("VorlaEngine.Renderer::set_sortingLayerID", &Renderer_set_sortingLayerID);
    RegisterBinding("VorlaEngine.Renderer::get_sortingOrder", &Renderer_get_sortingOrder);
    RegisterBinding("VorlaEngine.Renderer::set_sortingOrder", &Renderer_set_sortingOrder);
}
