#include "Scripting/UI/graphics/VertexHelper.h"

#include <cstring>
#include <type_traits>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/core/ListPool.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"

namespace VorlaEngine::UI {

namespace {
template <class T> void AppendArray(Ref<List<T>> list, Ref<Array<T>> values)
{
    if (!values)
        return;
    for (int32_t i = 0; i < values->GetLength(); ++i)
        list->Add(values[i]);
}
// The streams hold plain values: a copy is one block move into the list's own array.
template <class T> void CopyList(const Ref<List<T>>& to, const Ref<List<T>>& from)
{
    static_assert(std::is_trivially_copyable_v<T>);
    to->Clear();
    const int32_t count = from->get_Count();
    if (count == 0)
        return;
    if (to->get_Capacity() < count)
        to->set_Capacity(count);
    std::memcpy(to->m_Items->Data(), from->m_Items->Data(), sizeof(T) * static_cast<size_t>(count));
    to->m_Size = count;
    ++to->m_Version;
}
} // namespace

VertexHelper::VertexHelper()
{
    m_Positions = ListPool<Vector3>::Get();
    m_Colors = ListPool<Color32>::Get();
    m_Uv0S = ListPool<Vector2>::Get();
    m_Uv1S = ListPool<Vector2>::Get();
    m_Normals = ListPool<Vector3>::Get();
    m_Tangents = ListPool<Vector4>::Get();
    m_Indices = ListPool<int32_t>::Get();
}

VertexHelper::VertexHelper(Ref<Mesh> mesh) : VertexHelper()
{
    ReadMesh(mesh);
}

void VertexHelper::ReadMesh(Ref<Mesh> mesh)
{
    Clear();
    AppendArray(m_Positions, mesh->get_vertices());
    AppendArray(m_Colors, mesh->get_colors32());
    AppendArray(m_Uv0S, mesh->get_uv());
    AppendArray(m_Uv1S, mesh->get_uv2());
    AppendArray(m_Normals, mesh->get_normals());
    AppendArray(m_Tangents, mesh->get_tangents());
    AppendArray(m_Indices, mesh->GetIndices(0));
}

void VertexHelper::CopyFrom(Ref<VertexHelper> other)
{
    CopyList(m_Positions, other->m_Positions);
    CopyList(m_Colors, other->m_Colors);
    CopyList(m_Uv0S, other->m_Uv0S);
    CopyList(m_Uv1S, other->m_Uv1S);
    CopyList(m_Normals, other->m_Normals);
    CopyList(m_Tangents, other->m_Tangents);
    CopyList(m_Indices, other->m_Indices);
}

bool VertexHelper::MeshKeepsStreams() const
{
    const int32_t count = m_Positions->get_Count();
    if (m_Colors->get_Count() != count || m_Uv0S->get_Count() != count || m_Uv1S->get_Count() != count ||
        m_Normals->get_Count() != count || m_Tangents->get_Count() != count)
        return false;
    const int32_t indices = m_Indices->get_Count();
    if (indices % 3 != 0)
        return false;
    const int32_t* index = m_Indices->m_Items ? m_Indices->m_Items->Data() : nullptr;
    for (int32_t i = 0; i < indices; ++i)
        if (index[i] < 0 || index[i] >= count)
            return false;
    return true;
}

VertexHelper::Statics& VertexHelper::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void VertexHelper::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.s_DefaultTangent = Vector4(1.0f, 0.0f, 0.0f, -1.0f);
    s.s_DefaultNormal = Vector3::get_back();
}

void VertexHelper::Clear()
{
    m_Positions->Clear();
    m_Colors->Clear();
    m_Uv0S->Clear();
    m_Uv1S->Clear();
    m_Normals->Clear();
    m_Tangents->Clear();
    m_Indices->Clear();
}

void VertexHelper::ReadVertex(UIVertex& vertex, int32_t i)
{
    vertex.position = m_Positions->get_Item(i);
    vertex.color = m_Colors->get_Item(i);
    vertex.uv0 = m_Uv0S->get_Item(i);
    vertex.uv1 = m_Uv1S->get_Item(i);
    vertex.normal = m_Normals->get_Item(i);
    vertex.tangent = m_Tangents->get_Item(i);
}

void VertexHelper::WriteVertex(UIVertex vertex, int32_t i)
{
    m_Positions->set_Item(i, vertex.position);
    m_Colors->set_Item(i, vertex.color);
    m_Uv0S->set_Item(i, vertex.uv0);
    m_Uv1S->set_Item(i, vertex.uv1);
    m_Normals->set_Item(i, vertex.normal);
    m_Tangents->set_Item(i, vertex.tangent);
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent)
{
    m_Positions->Add(position);
    m_Colors->Add(color);
    m_Uv0S->Add(uv0);
    m_Uv1S->Add(uv1);
    m_Normals->Add(normal);
    m_Tangents->Add(tangent);
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0)
{
    const Statics& s = GetStatics();
    AddVert(position, color, uv0, Vector2::get_zero(), s.s_DefaultNormal, s.s_DefaultTangent);
}

void VertexHelper::AddVert(UIVertex vertex)
{
    AddVert(vertex.position, vertex.color, vertex.uv0, vertex.uv1, vertex.normal, vertex.tangent);
}

void VertexHelper::AddTriangle(int32_t i0, int32_t i1, int32_t i2)
{
    m_Indices->Add(i0);
    m_Indices->Add(i1);
    m_Indices->Add(i2);
}

void VertexHelper::AddQuad(Ref<Array<UIVertex>> verts)
{
    const int32_t start = get_vertexCount();
    for (int32_t i = 0; i < 4; ++i)
        AddVert(verts[i]);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexStream(Ref<List<UIVertex>> verts, Ref<List<int32_t>> indices)
{
    if (verts)
        CanvasRenderer::AddUIVertexStream(verts, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals, m_Tangents);
    if (indices) {
        const int32_t count = indices->get_Count();
        for (int32_t i = 0; i < count; ++i)
            m_Indices->Add(indices->get_Item(i));
    }
}

void VertexHelper::AddUIVertexTriangleStream(Ref<List<UIVertex>> verts)
{
    if (!verts)
        return;
    CanvasRenderer::SplitUIVertexStreams(verts, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals, m_Tangents,
                                         m_Indices);
}

void VertexHelper::GetUIVertexStream(Ref<List<UIVertex>> stream)
{
    if (!stream)
        return;
    CanvasRenderer::CreateUIVertexStream(stream, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Normals, m_Tangents,
                                         m_Indices);
}

void VertexHelper::FillMesh(Ref<Mesh> mesh)
{
    mesh->Clear();
    if (get_vertexCount() > kMaxVertices)
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(),
                                   "VertexHelper: a UI mesh holds at most 64999 vertices");
    mesh->SetVertices(m_Positions);
    mesh->SetColors(m_Colors);
    mesh->SetUVs(0, m_Uv0S);
    mesh->SetUVs(1, m_Uv1S);
    mesh->SetNormals(m_Normals);
    mesh->SetTangents(m_Tangents);
    mesh->SetTriangles(m_Indices, 0);
    mesh->RecalculateBounds();
}

void VertexHelper::Dispose()
{
    ListPool<Vector3>::Release(m_Positions);
    ListPool<Color32>::Release(m_Colors);
    ListPool<Vector2>::Release(m_Uv0S);
    ListPool<Vector2>::Release(m_Uv1S);
    ListPool<Vector3>::Release(m_Normals);
    ListPool<Vector4>::Release(m_Tangents);
    ListPool<int32_t>::Release(m_Indices);
    m_Positions = nullptr;
    m_Colors = nullptr;
    m_Uv0S = nullptr;
    m_Uv1S = nullptr;
    m_Normals = nullptr;
    m_Tangents = nullptr;
    m_Indices = nullptr;
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::VertexHelper;

TARNIC_DEFINE_CLASS(VorlaEngine::UI::VertexHelper, "VorlaEngine.UI", "VertexHelper", [](TarnicClassBuilder& b) {
    b.Field("m_Positions", &VertexHelper::m_Positions, kTarnicFieldPrivate);
    b.Field("m_Colors", &VertexHelper::m_Colors, kTarnicFieldPrivate);
    b.Field("m_Uv0S", &VertexHelper::m_Uv0S, kTarnicFieldPrivate);
    b.Field("m_Uv1S", &VertexHelper::m_Uv1S, kTarnicFieldPrivate);
    b.Field("m_Normals", &VertexHelper::m_Normals, kTarnicFieldPrivate);
    b.Field("m_Tangents", &VertexHelper::m_Tangents, kTarnicFieldPrivate);
    b.Field("m_Indices", &VertexHelper::m_Indices, kTarnicFieldPrivate);
    b.Statics<VertexHelper::Statics>();
    TARNIC_STATIC_FIELD(b, VertexHelper::Statics, s_DefaultTangent, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, VertexHelper::Statics, s_DefaultNormal, kTarnicFieldPrivate);
    b.StaticConstructor(&VertexHelper::StaticConstructor);
    TarnicAddConstructor<VertexHelper>(b);
    TarnicAddConstructor<VertexHelper, Ref<VorlaEngine::Mesh>>(b);
    TARNIC_METHOD(b, VertexHelper, Clear);
    TARNIC_METHOD(b, VertexHelper, get_vertexCount);
    TARNIC_METHOD(b, VertexHelper, get_indexCount);
    TARNIC_METHOD(b, VertexHelper, ReadVertex);
    TARNIC_METHOD(b, VertexHelper, WriteVertex);
    b.Method<static_cast<void (VertexHelper::*)(VorlaEngine::Vector3, VorlaEngine::Color32, VorlaEngine::Vector2,
                                                VorlaEngine::Vector2, VorlaEngine::Vector3, VorlaEngine::Vector4)>(
        &VertexHelper::AddVert)>("AddVert");
    b.Method<static_cast<void (VertexHelper::*)(VorlaEngine::Vector3, VorlaEngine::Color32, VorlaEngine::Vector2)>(
        &VertexHelper::AddVert)>("AddVert");
    b.Method<static_cast<void (VertexHelper::*)(VorlaEngine::UIVertex)>(&VertexHelper::AddVert)>("AddVert");
    TARNIC_METHOD(b, VertexHelper, AddTriangle);
    TARNIC_METHOD(b, VertexHelper, AddQuad);
    TARNIC_METHOD(b, VertexHelper, AddUIVertexStream);
    TARNIC_METHOD(b, VertexHelper, AddUIVertexTriangleStream);
    TARNIC_METHOD(b, VertexHelper, GetUIVertexStream);
    TARNIC_METHOD(b, VertexHelper, FillMesh);
    TARNIC_METHOD(b, VertexHelper, Dispose);
})
