// VorlaEngine.CanvasRenderer: the scripts' face of the engine's canvas renderer, the
// component through which a UI graphic hands its mesh, materials and textures to its canvas.
#pragma once

#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/objects/Component.h"

namespace VorlaEngine {

class Material;
class Mesh;
class Texture;

class CanvasRenderer final : public Component
{
    TARNIC_CLASS(CanvasRenderer, Component)

    void SetColor(Color color) { INTERNAL_CALL_SetColor(this, color); }
    Color GetColor()
    {
        Color color;
        INTERNAL_CALL_GetColor(this, color);
        return color;
    }
    void EnableRectClipping(Rect rect) { INTERNAL_CALL_EnableRectClipping(this, rect); }
    void DisableRectClipping();
    void set_hasPopInstruction(bool value);
    int32_t get_materialCount();
    void set_materialCount(int32_t value);
    void SetMaterial(Ref<Material> material, int32_t index);
    // Slot 0 gets the material (at least one slot is kept), then the main texture.
    void SetMaterial(Ref<Material> material, Ref<Texture> texture);
    void set_popMaterialCount(int32_t value);
    void SetPopMaterial(Ref<Material> material, int32_t index);
    void SetTexture(Ref<Texture> texture);
    void SetAlphaTexture(Ref<Texture> texture);
    void SetMesh(Ref<Mesh> mesh);
    void Clear();
    bool get_cull();
    void set_cull(bool value);
    int32_t get_absoluteDepth();
    bool get_hasMoved();

    static void INTERNAL_CALL_SetColor(Ref<CanvasRenderer> self, Color& color);
    static void INTERNAL_CALL_GetColor(Ref<CanvasRenderer> self, Color& value);
    static void INTERNAL_CALL_EnableRectClipping(Ref<CanvasRenderer> self, Rect& rect);
};

} // namespace VorlaEngine
