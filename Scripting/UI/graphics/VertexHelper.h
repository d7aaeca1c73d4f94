// VorlaEngine.UI.VertexHelper: the scratch buffer in which UI graphics build their meshes:
// six parallel vertex streams (position, colour, two uv sets, normal, tangent) and one index
// list, taken from the list pools and handed back by Dispose. Mesh effects read it as a flat
// triangle list (one record per index) and refill it from one; FillMesh copies it into an
// engine mesh. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/VorlaEngine/text/UIVertex.h"

namespace VorlaEngine {
class Mesh;
}

namespace VorlaEngine::UI {

using System::Collections::Generic::List;

class VertexHelper final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(VertexHelper, System::Object)
    VertexHelper();
    // The mesh's vertex channels and the indices of its submesh 0.
    explicit VertexHelper(Ref<Mesh> mesh);

    // A mesh holds at most this many vertices (indices are not limited).
    static constexpr int32_t kMaxVertices = 64999;

    struct Statics
    {
        Vector4 s_DefaultTangent;
        Vector3 s_DefaultNormal;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    void Clear();
    int32_t get_vertexCount() const { return m_Positions->get_Count(); }
    int32_t get_indexCount() const { return m_Indices->get_Count(); }
    void ReadVertex(UIVertex& vertex, int32_t i);
    void WriteVertex(UIVertex vertex, int32_t i);
    void AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent);
    // uv1 (0, 0), normal (0, 0, -1), tangent (1, 0, 0, -1).
    void AddVert(Vector3 position, Color32 color, Vector2 uv0);
    void AddVert(UIVertex vertex);
    void AddTriangle(int32_t i0, int32_t i1, int32_t i2);
    // Four corners in order around the quad: triangles (0 1 2) and (2 3 0) after the vertices
    // already held. A shorter array raises index-out-of-range after adding what it has.
    void AddQuad(Ref<Array<UIVertex>> verts);
    // The vertices into the streams and the indices, unchanged, after them (either may be null).
    void AddUIVertexStream(Ref<List<UIVertex>> verts, Ref<List<int32_t>> indices);
    // The list read as consecutive triangles.
    void AddUIVertexTriangleStream(Ref<List<UIVertex>> verts);
    // One record per index, in index order, replacing the list's contents.
    void GetUIVertexStream(Ref<List<UIVertex>> stream);
    // Clears the mesh and copies the streams into it; more than kMaxVertices vertices raise
    // an argument exception and leave the mesh empty.
    void FillMesh(Ref<Mesh> mesh);
    // Returns the lists to their pools; the helper is not used again.
    void Dispose();

    // Replaces the streams with a copy of another helper's.
    void CopyFrom(Ref<VertexHelper> other);
    // Replaces the streams with the mesh's (what the mesh constructor reads).
    void ReadMesh(Ref<Mesh> mesh);
    // True when a mesh filled from the streams holds them unchanged: the six vertex streams
    // are of one length and the indices are whole triangles of vertices that exist.
    bool MeshKeepsStreams() const;

    Ref<List<Vector3>> m_Positions;
    Ref<List<Color32>> m_Colors;
    Ref<List<Vector2>> m_Uv0S;
    Ref<List<Vector2>> m_Uv1S;
    Ref<List<Vector3>> m_Normals;
    Ref<List<Vector4>> m_Tangents;
    Ref<List<int32_t>> m_Indices;
};

} // namespace VorlaEngine::UI
