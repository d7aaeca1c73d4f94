// VorlaEngine.Renderer and VorlaEngine.MaterialPropertyBlock: what a renderer draws with
// (its shared material and per-renderer property values), whether it is on, and its place
// in the sorting order. The block owns a native property sheet from its constructor to its
// finalizer.
#pragma once

#include "Scripting/VorlaEngine/math/Bounds.h"
#include "Scripting/VorlaEngine/objects/Component.h"
#include "Scripting/VorlaEngine/rendering/Material.h"

namespace VorlaEngine {

class MaterialPropertyBlock : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(MaterialPropertyBlock, System::Object)
    MaterialPropertyBlock() { InitBlock(); }
    void Finalize() override;

    void SetFloat(Ref<System::String> name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    void SetFloat(int32_t nameID, float value);
    void SetVector(Ref<System::String> name, Vector4 value) { SetVector(Shader::PropertyToID(name), value); }
    void SetVector(int32_t nameID, Vector4 value) { INTERNAL_CALL_SetVector(this, nameID, value); }
    void SetColor(Ref<System::String> name, Color value) { SetColor(Shader::PropertyToID(name), value); }
    void SetColor(int32_t nameID, Color value) { INTERNAL_CALL_SetColor(this, nameID, value); }
    void SetTexture(Ref<System::String> name, Ref<Texture> value) { SetTexture(Shader::PropertyToID(name), value); }
    void SetTexture(int32_t nameID, Ref<Texture> value);
    Ref<Texture> GetTexture(Ref<System::String> name) { return GetTexture(Shader::PropertyToID(name)); }
    Ref<Texture> GetTexture(int32_t nameID);

    void InitBlock();
    // Releases the sheet and forgets it: a second call frees nothing.
    void DestroyBlock();
    static void INTERNAL_CALL_SetVector(Ref<MaterialPropertyBlock> self, int32_t nameID, Vector4& value);
    static void INTERNAL_CALL_SetColor(Ref<MaterialPropertyBlock> self, int32_t nameID, Color& value);

    void* m_Ptr;
};

class Renderer : public Component
{
    TARNIC_CLASS(Renderer, Component)
    bool get_enabled();
    void set_enabled(bool value);
    bool get_isVisible();
    // The world box of the first renderer of the GameObject.
    Bounds get_bounds()
    {
        Bounds value = {};
        INTERNAL_get_bounds(value);
        return value;
    }
    void INTERNAL_get_bounds(Bounds& value);
    // Null when the renderer has no material slot.
    Ref<Material> get_sharedMaterial();
    // Slot 0, made when missing; null leaves the slot empty.
    void set_sharedMaterial(Ref<Material> value);
    // The renderer keeps its own copy; null clears it.
    void SetPropertyBlock(Ref<MaterialPropertyBlock> properties);
    int32_t get_sortingLayerID();
    void set_sortingLayerID(int32_t value);
    // Stored in 16 bits: 40000 reads back as -25536.
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
};

// A renderer drawing the mesh of its GameObject's mesh filter.
class MeshRenderer : public Renderer
{
    TARNIC_CLASS(MeshRenderer, Renderer)
};

} // namespace VorlaEngine
