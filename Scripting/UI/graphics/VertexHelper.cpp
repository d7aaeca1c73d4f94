#include "Scripting/UI/graphics/VertexHelper.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"

namespace VorlaEngine::UI {

VertexHelper::VertexHelper()
{
    m_Vertices = TarnicNew<List<UIVertex>>();
    m_Indices = TarnicNew<List<int32_t>>();
}

void VertexHelper::Clear()
{
    m_Vertices->Clear();
    m_Indices->Clear();
}

void VertexHelper::AddTriangle(int32_t first, int32_t second, int32_t third)
{
    m_Indices->Add(first);
    m_Indices->Add(second);
    m_Indices->Add(third);
}

void VertexHelper::AddUIVertexQuad(Ref<Array<UIVertex>> corners)
{
    if (corners->GetLength() < 4)
        tarnic_raise_argument_out_of_range("verts", "A quad takes four vertices.");
    const int32_t start = get_currentVertCount();
    for (int32_t i = 0; i < 4; ++i)
        AddVert(corners[i]);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexTriangleStream(Ref<List<UIVertex>> vertices)
{
    if (!vertices)
        return;
    const int32_t start = get_currentVertCount();
    const int32_t count = vertices->get_Count();
    for (int32_t i = 0; i < count; ++i)
        AddVert(vertices->get_Item(i));
    for (int32_t i = 0; i + 2 < count; i += 3)
        AddTriangle(start + i, start + i + 1, start + i + 2);
}

void VertexHelper::GetUIVertexStream(Ref<List<UIVertex>> stream)
{
    stream->Clear();
    const int32_t count = m_Indices->get_Count();
    for (int32_t i = 0; i < count; ++i)
        stream->Add(m_Vertices->get_Item(m_Indices->get_Item(i)));
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::VertexHelper;

TARNIC_DEFINE_CLASS(VorlaEngine::UI::VertexHelper, "VorlaEngine.UI", "VertexHelper", [](TarnicClassBuilder& b) {
    b.Field("m_Positions", &VertexHelper::m_Vertices, kTarnicFieldPrivate);
    b.Field("m_Indices", &VertexHelper::m_Indices, kTarnicFieldPrivate);
    TarnicAddConstructor<VertexHelper>(b);
    TARNIC_METHOD(b, VertexHelper, Clear);
    TARNIC_METHOD(b, VertexHelper, get_currentVertCount);
    TARNIC_METHOD(b, VertexHelper, get_currentIndexCount);
    TARNIC_METHOD(b, VertexHelper, AddVert);
    TARNIC_METHOD(b, VertexHelper, AddTriangle);
    TARNIC_METHOD(b, VertexHelper, AddUIVertexQuad);
    TARNIC_METHOD(b, VertexHelper, AddUIVertexTriangleStream);
    TARNIC_METHOD(b, VertexHelper, GetUIVertexStream);
})
