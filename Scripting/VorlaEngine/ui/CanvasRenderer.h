// VorlaEngine.CanvasRenderer: the scripts' face of the engine's canvas renderer, the
// component through which a UI graphic hands its mesh, materials and textures to its canvas.
#pragma once

#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/objects/Component.h"
#include "Scripting/VorlaEngine/text/UIVertex.h"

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

    // One list of UI vertices to and from the separate attribute lists (and the identity
    // index list), written in place: a list's array grows only when too short.
    template <class T> using List = System::Collections::Generic::List<T>;
    static void SplitUIVertexStreams(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions, Ref<List<Color32>> colors,
                                     Ref<List<Vector2>> uv0S, Ref<List<Vector2>> uv1S, Ref<List<Vector3>> normals,
                                     Ref<List<Vector4>> tangents, Ref<List<int32_t>> indicies);
    static void SplitUIVertexStreamsWithoutIndices(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions,
                                                   Ref<List<Color32>> colors, Ref<List<Vector2>> uv0S,
                                                   Ref<List<Vector2>> uv1S, Ref<List<Vector3>> normals,
                                                   Ref<List<Vector4>> tangents);
    // The vertex list into the six attribute lists, without indices.
    static void AddUIVertexStream(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions, Ref<List<Color32>> colors,
                                  Ref<List<Vector2>> uv0S, Ref<List<Vector2>> uv1S, Ref<List<Vector3>> normals,
                                  Ref<List<Vector4>> tangents);
    static void CreateUIVertexStream(Ref<List<UIVertex>> verts, Ref<List<Vector3>> positions, Ref<List<Color32>> colors,
                                     Ref<List<Vector2>> uv0S, Ref<List<Vector2>> uv1S, Ref<List<Vector3>> normals,
                                     Ref<List<Vector4>> tangents, Ref<List<int32_t>> indicies);

    static void INTERNAL_CALL_SetColor(Ref<CanvasRenderer> self, Color& color);
    static void INTERNAL_CALL_GetColor(Ref<CanvasRenderer> self, Color& value);
    static void INTERNAL_CALL_EnableRectClipping(Ref<CanvasRenderer> self, Rect& rect);
    static void SplitUIVertexStreamsInternal(Ref<System::Object> verts, Ref<System::Object> positions,
                                             Ref<System::Object> colors, Ref<System::Object> uv0S,
                                             Ref<System::Object> uv1S, Ref<System::Object> normals,
                                             Ref<System::Object> tangents);
    static void SplitIndiciesStreamsInternal(Ref<System::Object> verts, Ref<System::Object> indicies);
    static void CreateUIVertexStreamInternal(Ref<System::Object> verts, Ref<System::Object> positions,
                                             Ref<System::Object> colors, Ref<System::Object> uv0S,
                                             Ref<System::Object> uv1S, Ref<System::Object> normals,
                                             Ref<System::Object> tangents, Ref<System::Object> indicies);
};

} // namespace VorlaEngine
