// Internal calls of VorlaEngine.CanvasRenderer: colour, clipping, materials, textures and
// mesh of the engine renderer. Object arguments arrive as null when null or destroyed.
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Runtime/textures/Texture.h"

namespace {

using UI::CanvasRenderer;

CanvasRenderer& Self(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<CanvasRenderer>(self);
}
void CanvasRenderer_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, const ColorRGBA* color)
{
    Self(self).SetColor(*color);
}
void CanvasRenderer_INTERNAL_CALL_GetColor(ScriptingObjectPtr self, ColorRGBA* value)
{
    *value = Self(self).GetColor();
}
void CanvasRenderer_INTERNAL_CALL_EnableRectClipping(ScriptingObjectPtr self, const Rectf* rect)
{
    Self(self).EnableRectClipping(*rect);
}
void CanvasRenderer_DisableRectClipping(ScriptingObjectPtr self)
{
    Self(self).DisableRectClipping();
}
void CanvasRenderer_set_hasPopInstruction(ScriptingObjectPtr self, int32_t value)
{
    Self(self).SetHasPopInstruction(ManagedBoolean(value));
}
int32_t CanvasRenderer_get_materialCount(ScriptingObjectPtr self)
{
    return Self(self).GetMaterialCount();
}
void CanvasRenderer_set_materialCount(ScriptingObjectPtr self, int32_t value)
{
    Self(self).SetMaterialCount(value);
}
void CanvasRenderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    CanvasRenderer& renderer = Self(self);
    renderer.SetMaterial(ManagedToNativeOrNull<Material>(material), index);
}
void CanvasRenderer_set_popMaterialCount(ScriptingObjectPtr self, int32_t value)
{
    Self(self).SetPopMaterialCount(value);
}
void CanvasRenderer_SetPopMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    CanvasRenderer& renderer = Self(self);
    renderer.SetPopMaterial(ManagedToNativeOrNull<Material>(material), index);
}
void CanvasRenderer_SetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    CanvasRenderer& renderer = Self(self);
    renderer.SetTexture(ManagedToNativeOrNull<Texture>(texture));
}
void CanvasRenderer_SetAlphaTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    CanvasRenderer& renderer = Self(self);
    renderer.SetAlphaTexture(ManagedToNativeOrNull<Texture>(texture));
}
void CanvasRenderer_SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    CanvasRenderer& renderer = Self(self);
    renderer.SetMesh(ManagedToNativeOrNull<Mesh>(mesh));
}
void CanvasRenderer_Clear(ScriptingObjectPtr self)
{
    Self(self).Clear();
}
int32_t CanvasRenderer_get_cull(ScriptingObjectPtr self)
{
    return Self(self).GetCull() ? 1 : 0;
}
void CanvasRenderer_set_cull(ScriptingObjectPtr self, int32_t value)
{
    Self(self).SetCull(ManagedBoolean(value));
}
int32_t CanvasRenderer_get_absoluteDepth(ScriptingObjectPtr self)
{
    return Self(self).GetAbsoluteDepth();
}
int32_t CanvasRenderer_get_hasMoved(ScriptingObjectPtr self)
{
    return Self(self).GetHasMoved() ? 1 : 0;
}

} // namespace

void RegisterCanvasRendererBindings()
{
    RegisterBinding("VorlaEngine.CanvasRenderer::INTERNAL_CALL_SetColor", &CanvasRenderer_INTERNAL_CALL_SetColor);
    RegisterBinding("VorlaEngine.CanvasRenderer::INTERNAL_CALL_GetColor", &CanvasRenderer_INTERNAL_CALL_GetColor);
    RegisterBinding("VorlaEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping",
                    &CanvasRenderer_INTERNAL_CALL_EnableRectClipping);
    RegisterBinding("VorlaEngine.CanvasRenderer::DisableRectClipping", &CanvasRenderer_DisableRectClipping);
    RegisterBinding("VorlaEngine.CanvasRenderer::set_hasPopInstruction", &CanvasRenderer_set_hasPopInstruction);
    RegisterBinding("VorlaEngine.CanvasRenderer::get_materialCount", &CanvasRenderer_get_materialCount);
    RegisterBinding("VorlaEngine.CanvasRenderer::set_materialCount", &CanvasRenderer_set_materialCount);
    RegisterBinding("VorlaEngine.CanvasRenderer::SetMaterial", &CanvasRenderer_SetMaterial);
    RegisterBinding("VorlaEngine.CanvasRenderer::set_popMaterialCount", &CanvasRenderer_set_popMaterialCount);
    RegisterBinding("VorlaEngine.CanvasRenderer::SetPopMaterial", &CanvasRenderer_SetPopMaterial);
    RegisterBinding("VorlaEngine.CanvasRenderer::SetTexture", &CanvasRenderer_SetTexture);
    RegisterBinding("VorlaEngine.CanvasRenderer::SetAlphaTexture", &CanvasRenderer_SetAlphaTexture);
    RegisterBinding("VorlaEngine.CanvasRenderer::SetMesh", &CanvasRenderer_SetMesh);
    RegisterBinding("VorlaEngine.CanvasRenderer::Clear", &CanvasRenderer_Clear);
    RegisterBinding("VorlaEngine.CanvasRenderer::get_cull", &CanvasRenderer_get_cull);
    RegisterBinding("VorlaEngine.CanvasRenderer::set_cull", &CanvasRenderer_set_cull);
    RegisterBinding("VorlaEngine.CanvasRenderer::get_absoluteDepth", &CanvasRenderer_get_absoluteDepth);
    RegisterBinding("VorlaEngine.CanvasRenderer::get_hasMoved", &CanvasRenderer_get_hasMoved);
}
