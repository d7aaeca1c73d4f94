#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"

#include <algorithm>

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"

namespace VorlaEngine {

void CanvasRenderer::INTERNAL_CALL_SetColor(Ref<CanvasRenderer> self, Color& color)
{
    typedef void (*Native)(CanvasRenderer*, Color*);
    TARNIC_ICALL(Native,
                 "VorlaEngine.CanvasRenderer::INTERNAL_CALL_SetColor(VorlaEngine.CanvasRenderer,VorlaEngine.Color&)")
    (self.Get(), &color);
}

void CanvasRenderer::INTERNAL_CALL_GetColor(Ref<CanvasRenderer> self, Color& value)
{
    typedef void (*Native)(CanvasRenderer*, Color*);
    TARNIC_ICALL(Native,
                 "VorlaEngine.CanvasRenderer::INTERNAL_CALL_GetColor(VorlaEngine.CanvasRenderer,VorlaEngine.Color&)")
    (self.Get(), &value);
}

void CanvasRenderer::INTERNAL_CALL_EnableRectClipping(Ref<CanvasRenderer> self, Rect& rect)
{
    typedef void (*Native)(CanvasRenderer*, Rect*);
    TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping(VorlaEngine.CanvasRenderer,"
                         "VorlaEngine.Rect&)")
    (self.Get(), &rect);
}

void CanvasRenderer::DisableRectClipping()
{
    typedef void (*Native)(CanvasRenderer*);
    TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::DisableRectClipping()")(this);
}

void CanvasRenderer::set_hasPopInstruction(bool value)
{
    typedef void (*Native)(CanvasRenderer*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)")(this, value ? 1 : 0);
}

int32_t CanvasRenderer::get_materialCount()
{
    typedef int32_t (*Native)(CanvasRenderer*);
    return TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::get_materialCount()")(this);
}

void CanvasRenderer::set_materialCount(int32_t value)
{
    typedef void (*Native)(CanvasRenderer*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::set_materialCount(System.Int32)")(this, value);
}

void CanvasRenderer::SetMaterial(Ref<Material> material, int32_t index)
{
    typedef void (*Native)(CanvasRenderer*, Material*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::SetMaterial(VorlaEngine.Material,System.Int32)")
    (this, material.Get(), index);
}

void CanvasRenderer::SetMaterial(Ref<Material> material, Ref<Texture> texture)
{
    set_materialCount(std::max(1, get_materialCount()));
    SetMaterial(material, 0);
    SetTexture(texture);
}

void CanvasRenderer::set_popMaterialCount(int32_t value)
{
    typedef void (*Native)(CanvasRenderer*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::set_popMaterialCount(System.Int32)")(this, value);
}

void CanvasRenderer::SetPopMaterial(Ref<Material> material, int32_t index)
{
    typedef void (*Native)(CanvasRenderer*, Material*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::SetPopMaterial(VorlaEngine.Material,System.Int32)")
    (this, material.Get(), index);
}

void CanvasRenderer::SetTexture(Ref<Texture> texture)
{
    typedef void (*Native)(CanvasRenderer*, Texture*);
    TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::SetTexture(VorlaEngine.Texture)")(this, texture.Get());
}

void CanvasRenderer::SetAlphaTexture(Ref<Texture> texture)
{
    typedef void (*Native)(CanvasRenderer*, Texture*);
    TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::SetAlphaTexture(VorlaEngine.Texture)")(this, texture.Get());
}

void CanvasRenderer::SetMesh(Ref<Mesh> mesh)
{
    typedef void (*Native)(CanvasRenderer*, Mesh*);
    TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::SetMesh(VorlaEngine.Mesh)")(this, mesh.Get());
}

void CanvasRenderer::Clear()
{
    typedef void (*Native)(CanvasRenderer*);
    TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::Clear()")(this);
}

bool CanvasRenderer::get_cull()
{
    typedef int32_t (*Native)(CanvasRenderer*);
    return TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::get_cull()")(this) != 0;
}

void CanvasRenderer::set_cull(bool value)
{
    typedef void (*Native)(CanvasRenderer*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::set_cull(System.Boolean)")(this, value ? 1 : 0);
}

int32_t CanvasRenderer::get_absoluteDepth()
{
    typedef int32_t (*Native)(CanvasRenderer*);
    return TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::get_absoluteDepth()")(this);
}

bool CanvasRenderer::get_hasMoved()
{
    typedef int32_t (*Native)(CanvasRenderer*);
    return TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::get_hasMoved()")(this) != 0;
}

void CanvasRenderer::SplitUIVertexStreams(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions,
                                          Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S, Ref<List<Vector2>> uv1S,
                                          Ref<List<Vector3>> normals, Ref<List<Vector4>> tangents,
                                          Ref<List<int32_t>> indicies)
{
    SplitUIVertexStreamsInternal(verts, positions, colors, uv0S, uv1S, normals, tangents);
    SplitIndiciesStreamsInternal(verts, indicies);
}

void CanvasRenderer::SplitUIVertexStreamsWithoutIndices(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions,
                                                        Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S,
                                                        Ref<List<Vector2>> uv1S, Ref<List<Vector3>> normals,
                                                        Ref<List<Vector4>> tangents)
{
    SplitUIVertexStreamsInternal(verts, positions, colors, uv0S, uv1S, normals, tangents);
}

void CanvasRenderer::AddUIVertexStream(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions,
                                       Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S, Ref<List<Vector2>> uv1S,
                                       Ref<List<Vector3>> normals, Ref<List<Vector4>> tangents)
{
    SplitUIVertexStreamsInternal(verts, positions, colors, uv0S, uv1S, normals, tangents);
}

void CanvasRenderer::CreateUIVertexStream(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions,
                                          Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S, Ref<List<Vector2>> uv1S,
                                          Ref<List<Vector3>> normals, Ref<List<Vector4>> tangents,
                                          Ref<List<int32_t>> indicies)
{
    CreateUIVertexStreamInternal(verts, positions, colors, uv0S, uv1S, normals, tangents, indicies);
}

void CanvasRenderer::SplitUIVertexStreamsInternal(Ref<System::Object> verts, Ref<System::Object> positions,
                                                  Ref<System::Object> colors, Ref<System::Object> uv0S,
                                                  Ref<System::Object> uv1S, Ref<System::Object> normals,
                                                  Ref<System::Object> tangents)
{
    typedef void (*Native)(System::Object*, System::Object*, System::Object*, System::Object*, System::Object*,
                           System::Object*, System::Object*);
    TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,"
                         "System.Object,System.Object,System.Object,System.Object,System.Object)")
    (verts.Get(), positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(), normals.Get(), tangents.Get());
}

void CanvasRenderer::SplitIndiciesStreamsInternal(Ref<System::Object> verts, Ref<System::Object> indicies)
{
    typedef void (*Native)(System::Object*, System::Object*);
    TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::SplitIndiciesStreamsInternal(System.Object,System.Object)")
    (verts.Get(), indicies.Get());
}

void CanvasRenderer::CreateUIVertexStreamInternal(Ref<System::Object> verts, Ref<System::Object> positions,
                                                  Ref<System::Object> colors, Ref<System::Object> uv0S,
                                                  Ref<System::Object> uv1S, Ref<System::Object> normals,
                                                  Ref<System::Object> tangents, Ref<System::Object> indicies)
{
    typedef void (*Native)(System::Object*, System::Object*, System::Object*, System::Object*, System::Object*,
                           System::Object*, System::Object*, System::Object*);
    TARNIC_ICALL(Native, "VorlaEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,"
                         "System.Object,System.Object,System.Object,System.Object,System.Object,System.Object)")
    (verts.Get(), positions.Get(), colors.Get(), uv0S.Get(), uv1S.Get(), normals.Get(), tangents.Get(), indicies.Get());
}

} // namespace VorlaEngine

TARNIC_DEFINE_CLASS(VorlaEngine::CanvasRenderer, "VorlaEngine", "CanvasRenderer", [](TarnicClassBuilder& b) {
    using VorlaEngine::CanvasRenderer;
    TARNIC_METHOD(b, CanvasRenderer, DisableRectClipping);
    TARNIC_METHOD(b, CanvasRenderer, set_hasPopInstruction);
    TARNIC_METHOD(b, CanvasRenderer, get_materialCount);
    TARNIC_METHOD(b, CanvasRenderer, set_materialCount);
    TARNIC_METHOD(b, CanvasRenderer, set_popMaterialCount);
    TARNIC_METHOD(b, CanvasRenderer, SetPopMaterial);
    TARNIC_METHOD(b, CanvasRenderer, SetTexture);
    TARNIC_METHOD(b, CanvasRenderer, SetAlphaTexture);
    TARNIC_METHOD(b, CanvasRenderer, SetMesh);
    TARNIC_METHOD(b, CanvasRenderer, Clear);
    TARNIC_METHOD(b, CanvasRenderer, get_cull);
    TARNIC_METHOD(b, CanvasRenderer, set_cull);
    TARNIC_METHOD(b, CanvasRenderer, get_absoluteDepth);
    TARNIC_METHOD(b, CanvasRenderer, get_hasMoved);
    TARNIC_METHOD(b, CanvasRenderer, INTERNAL_CALL_SetColor);
    TARNIC_METHOD(b, CanvasRenderer, SetColor);
    TARNIC_METHOD(b, CanvasRenderer, GetColor);
    TARNIC_METHOD(b, CanvasRenderer, INTERNAL_CALL_GetColor);
    TARNIC_METHOD(b, CanvasRenderer, INTERNAL_CALL_EnableRectClipping);
    TARNIC_METHOD(b, CanvasRenderer, SplitUIVertexStreams);
    TARNIC_METHOD(b, CanvasRenderer, SplitUIVertexStreamsWithoutIndices);
    TARNIC_METHOD(b, CanvasRenderer, AddUIVertexStream);
    TARNIC_METHOD(b, CanvasRenderer, CreateUIVertexStream);
    TARNIC_METHOD(b, CanvasRenderer, SplitUIVertexStreamsInternal);
    TARNIC_METHOD(b, CanvasRenderer, SplitIndiciesStreamsInternal);
    TARNIC_METHOD(b, CanvasRenderer, CreateUIVertexStreamInternal);
})
