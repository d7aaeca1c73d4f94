// VorlaEngine.UI.VertexHelper: the vertex builder a graphic fills when it rebuilds its mesh:
// vertices and triangle indices, read back as a flat triangle list (six vertices a quad) and
// refilled from one, which is how mesh effects edit the mesh.
#pragma once

#include <cstdint>

#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/VorlaEngine/text/UIVertex.h"

namespace VorlaEngine::UI {

using System::Collections::Generic::List;

class VertexHelper final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(VertexHelper, System::Object)
    VertexHelper();

    void Clear();
    int32_t get_currentVertCount() const { return m_Vertices->get_Count(); }
    int32_t get_currentIndexCount() const { return m_Indices->get_Count(); }
    void AddVert(UIVertex vertex) { m_Vertices->Add(vertex); }
    void AddTriangle(int32_t first, int32_t second, int32_t third);
    // Four corners in order around the quad: two triangles (0 1 2, 2 3 0).
    void AddUIVertexQuad(Ref<Array<UIVertex>> corners);
    // Appends the vertices, each three a triangle (a count not a multiple of three leaves the
    // last one or two without a triangle).
    void AddUIVertexTriangleStream(Ref<List<UIVertex>> vertices);
    // The triangles as a flat vertex list, three per triangle, replacing the list's contents.
    void GetUIVertexStream(Ref<List<UIVertex>> stream);

    Ref<List<UIVertex>> m_Vertices;
    Ref<List<int32_t>> m_Indices;
};

} // namespace VorlaEngine::UI
