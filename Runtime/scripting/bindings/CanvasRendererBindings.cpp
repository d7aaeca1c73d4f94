// Internal calls of VorlaEngine.CanvasRenderer: colour, clipping, materials, textures and
// mesh of the engine renderer. Object arguments arrive as null when null or destroyed.
// The three stream conversions translate between one list of 60-byte UI vertices and the
// separate attribute lists, writing into the callers' lists in place.
#include <cstring>
#include <vector>

#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/bindings/TextScriptingClasses.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Runtime/textures/Texture.h"

namespace {

using UI::CanvasRenderer;

CanvasRenderer& SelfCanvasRenderer(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<CanvasRenderer>(self);
}
void CanvasRenderer_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, const ColorRGBA* color)
{
    SelfCanvasRenderer(self).SetColor(*color);
}
void CanvasRenderer_INTERNAL_CALL_GetColor(ScriptingObjectPtr self, ColorRGBA* value)
{
    *value = SelfCanvasRenderer(self).GetColor();
}
void CanvasRenderer_INTERNAL_CALL_EnableRectClipping(ScriptingObjectPtr self, const Rectf* rect)
{
    SelfCanvasRenderer(self).EnableRectClipping(*rect);
}
void CanvasRenderer_DisableRectClipping(ScriptingObjectPtr self)
{
    SelfCanvasRenderer(self).DisableRectClipping();
}
void CanvasRenderer_set_hasPopInstruction(ScriptingObjectPtr self, int32_t value)
{
    SelfCanvasRenderer(self).SetHasPopInstruction(ManagedBoolean(value));
}
int32_t CanvasRenderer_get_materialCount(ScriptingObjectPtr self)
{
    return SelfCanvasRenderer(self).GetMaterialCount();
}
void CanvasRenderer_set_materialCount(ScriptingObjectPtr self, int32_t value)
{
    SelfCanvasRenderer(self).SetMaterialCount(value);
}
void CanvasRenderer_SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    CanvasRenderer& renderer = SelfCanvasRenderer(self);
    renderer.SetMaterial(ManagedToNativeOrNull<Material>(material), index);
}
void CanvasRenderer_set_popMaterialCount(ScriptingObjectPtr self, int32_t value)
{
    SelfCanvasRenderer(self).SetPopMaterialCount(value);
}
void CanvasRenderer_SetPopMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index)
{
    CanvasRenderer& renderer = SelfCanvasRenderer(self);
    renderer.SetPopMaterial(ManagedToNativeOrNull<Material>(material), index);
}
void CanvasRenderer_SetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    CanvasRenderer& renderer = SelfCanvasRenderer(self);
    renderer.SetTexture(ManagedToNativeOrNull<Texture>(texture));
}
void CanvasRenderer_SetAlphaTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture)
{
    CanvasRenderer& renderer = SelfCanvasRenderer(self);
    renderer.SetAlphaTexture(ManagedToNativeOrNull<Texture>(texture));
}
void CanvasRenderer_SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    CanvasRenderer& renderer = SelfCanvasRenderer(self);
    renderer.SetMesh(ManagedToNativeOrNull<Mesh>(mesh));
}
void CanvasRenderer_Clear(ScriptingObjectPtr self)
{
    SelfCanvasRenderer(self).Clear();
}
int32_t CanvasRenderer_get_cull(ScriptingObjectPtr self)
{
    return SelfCanvasRenderer(self).GetCull() ? 1 : 0;
}
void CanvasRenderer_set_cull(ScriptingObjectPtr self, int32_t value)
{
    SelfCanvasRenderer(self).SetCull(ManagedBoolean(value));
}
int32_t CanvasRenderer_get_absoluteDepth(ScriptingObjectPtr self)
{
    return SelfCanvasRenderer(self).GetAbsoluteDepth();
}
int32_t CanvasRenderer_get_hasMoved(ScriptingObjectPtr self)
{
    return SelfCanvasRenderer(self).GetHasMoved() ? 1 : 0;
}

// ---- vertex streams -----------------------------------------------------------------------

// One attribute of the UI vertex: where it sits in the 60-byte record and its list's class.
struct Attribute
{
    size_t offset;
    size_t size;
    ScriptingClassPtr elementClass;
};
constexpr size_t kUIVertexSize = 60;
constexpr int kAttributeCount = 6;

// Positions, colours, first and second uvs, normals, tangents: the order of the lists in the
// calls, with the offsets of the record (position 0, normal 12, colour 24, uv0 28, uv1 36,
// tangent 44).
void GetAttributes(Attribute (&attributes)[kAttributeCount])
{
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    attributes[0] = {0, 12, engine.Class(engine.vector3)};
    attributes[1] = {24, 4, engine.Class(engine.color32)};
    attributes[2] = {28, 8, engine.Class(engine.vector2)};
    attributes[3] = {36, 8, engine.Class(engine.vector2)};
    attributes[4] = {12, 12, engine.Class(engine.vector3)};
    attributes[5] = {44, 16, engine.Class(engine.vector4)};
}

// A managed List`1 opened through its fields: `_items`, `_size` and `_version`.
class ListAccess
{
public:
    ListAccess() = default;
    // A null list throws ArgumentNullException with the parameter's name; anything but a
    // list of the element class (whose bytes would be of another layout) ArgumentException.
    ListAccess(ScriptingObjectPtr list, const char* parameter, ScriptingClassPtr elementClass, size_t elementSize)
        : m_List(list), m_ElementClass(elementClass), m_ElementSize(elementSize)
    {
        if (list == nullptr)
            ThrowManagedArgumentNullException(parameter);
        ScriptingClassPtr listClass = ManagedObjectGetClass(list);
        m_Items = ManagedClassIsGenericList(listClass) ? ManagedListGetItemsField(listClass) : nullptr;
        m_Size = m_Items != nullptr ? ManagedListGetSizeField(listClass) : nullptr;
        m_Version = m_Items != nullptr ? ManagedListGetVersionField(listClass) : nullptr;
        if (m_Size == nullptr || m_Version == nullptr)
            ThrowManagedArgumentException("%s is not a List`1.", parameter);
        ScriptingClassPtr listElement = ManagedTypeRecordGetClassOrElementClass(ManagedFieldGetTypeRecord(m_Items));
        if (elementClass == nullptr || listElement != elementClass)
            ThrowManagedArgumentException("%s holds %s, not %s.", parameter, ManagedClassGetName(listElement),
                                          elementClass != nullptr ? ManagedClassGetName(elementClass) : "(none)");
    }

    int32_t Count() const { return Field<int32_t>(m_Size); }
    const uint8_t* Element(int32_t index) const
    {
        return static_cast<const uint8_t*>(
            ManagedArrayElementAddress(Field<ScriptingArrayPtr>(m_Items), index, m_ElementSize));
    }
    // Makes the list n elements long (a new item array only when the old one is too short)
    // and gives the address of its first element.
    uint8_t* Resize(int32_t n)
    {
        ScriptingArrayPtr items = Field<ScriptingArrayPtr>(m_Items);
        if (ManagedArrayLength(items) < n) {
            items = ManagedArrayNew(m_ElementClass, n);
            if (items == nullptr)
                ThrowManagedArgumentException("A list could not grow to %d elements.", n);
            Field<ScriptingArrayPtr>(m_Items) = items;
        }
        Field<int32_t>(m_Size) = n;
        ++Field<int32_t>(m_Version);
        return n > 0 ? static_cast<uint8_t*>(ManagedArrayElementAddress(items, 0, m_ElementSize)) : nullptr;
    }

private:
    template <class T> T& Field(ScriptingFieldPtr field) const
    {
        return *reinterpret_cast<T*>(reinterpret_cast<char*>(m_List) + ManagedFieldGetOffset(field));
    }

    ScriptingObjectPtr m_List = nullptr;
    ScriptingClassPtr m_ElementClass = nullptr;
    size_t m_ElementSize = 0;
    ScriptingFieldPtr m_Items = nullptr;
    ScriptingFieldPtr m_Size = nullptr;
    ScriptingFieldPtr m_Version = nullptr;
};

const char* const kAttributeNames[kAttributeCount] = {"positions", "colors", "uv0S", "uv1S", "normals", "tangents"};

ListAccess OpenVertices(ScriptingObjectPtr list)
{
    return ListAccess(list, "verts", GetTextScriptingClasses().uiVertex, kUIVertexSize);
}

ListAccess OpenIndices(ScriptingObjectPtr list)
{
    return ListAccess(list, "indicies", GetScriptingManager()->GetCommonClasses().int32, sizeof(int32_t));
}

// Every list is checked before any is written.
void CanvasRenderer_SplitUIVertexStreamsInternal(ScriptingObjectPtr verts, ScriptingObjectPtr positions,
                                                 ScriptingObjectPtr colors, ScriptingObjectPtr uv0S,
                                                 ScriptingObjectPtr uv1S, ScriptingObjectPtr normals,
                                                 ScriptingObjectPtr tangents)
{
    Attribute attributes[kAttributeCount];
    GetAttributes(attributes);
    const ScriptingObjectPtr lists[kAttributeCount] = {positions, colors, uv0S, uv1S, normals, tangents};
    const ListAccess vertices = OpenVertices(verts);
    ListAccess outputs[kAttributeCount];
    for (int a = 0; a < kAttributeCount; ++a)
        outputs[a] = ListAccess(lists[a], kAttributeNames[a], attributes[a].elementClass, attributes[a].size);

    const int32_t n = vertices.Count();
    const uint8_t* source = n > 0 ? vertices.Element(0) : nullptr;
    for (int a = 0; a < kAttributeCount; ++a) {
        uint8_t* out = outputs[a].Resize(n);
        for (int32_t i = 0; i < n; ++i)
            std::memcpy(out + i * attributes[a].size, source + i * kUIVertexSize + attributes[a].offset,
                        attributes[a].size);
    }
}

// The identity sequence over the vertices: no vertex is merged.
void CanvasRenderer_SplitIndiciesStreamsInternal(ScriptingObjectPtr verts, ScriptingObjectPtr indicies)
{
    const ListAccess vertices = OpenVertices(verts);
    ListAccess indices = OpenIndices(indicies);
    const int32_t n = vertices.Count();
    dynamic_array<int32_t> sequence(kMemLabelTempAlloc);
    sequence.resize_uninitialized(n);
    for (int32_t i = 0; i < n; ++i)
        sequence[i] = i;
    if (uint8_t* out = indices.Resize(n))
        std::memcpy(out, sequence.data(), n * sizeof(int32_t));
}

// Vertex j from element indices[j] of every attribute list. An index outside any list throws
// ArgumentOutOfRangeException before the output is touched.
void CanvasRenderer_CreateUIVertexStreamInternal(ScriptingObjectPtr verts, ScriptingObjectPtr positions,
                                                 ScriptingObjectPtr colors, ScriptingObjectPtr uv0S,
                                                 ScriptingObjectPtr uv1S, ScriptingObjectPtr normals,
                                                 ScriptingObjectPtr tangents, ScriptingObjectPtr indicies)
{
    Attribute attributes[kAttributeCount];
    GetAttributes(attributes);
    const ScriptingObjectPtr lists[kAttributeCount] = {positions, colors, uv0S, uv1S, normals, tangents};
    ListAccess vertices = OpenVertices(verts);
    ListAccess inputs[kAttributeCount];
    for (int a = 0; a < kAttributeCount; ++a)
        inputs[a] = ListAccess(lists[a], kAttributeNames[a], attributes[a].elementClass, attributes[a].size);
    const ListAccess indices = OpenIndices(indicies);

    const int32_t n = indices.Count();
    const int32_t* index = n > 0 ? reinterpret_cast<const int32_t*>(indices.Element(0)) : nullptr;
    for (int32_t j = 0; j < n; ++j)
        for (int a = 0; a < kAttributeCount; ++a)
            if (index[j] < 0 || index[j] >= inputs[a].Count())
                tarnic_raise_new_exception(System::ArgumentOutOfRangeException::StaticClass(),
                                           "An index is outside an attribute list.\nParameter name: indicies");

    dynamic_array<uint8_t> built(kMemLabelTempAlloc);
    built.resize_uninitialized(static_cast<size_t>(n) * kUIVertexSize);
    for (int32_t j = 0; j < n; ++j)
        for (int a = 0; a < kAttributeCount; ++a)
            std::memcpy(built.data() + j * kUIVertexSize + attributes[a].offset, inputs[a].Element(index[j]),
                        attributes[a].size);
    if (uint8_t* out = vertices.Resize(n))
        std::memcpy(out, built.data(), built.size());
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
    RegisterBinding("VorlaEngine.CanvasRenderer::SplitUIVertexStreamsInternal",
                    &CanvasRenderer_SplitUIVertexStreamsInternal);
    RegisterBinding("VorlaEngine.CanvasRenderer::SplitIndiciesStreamsInternal",
                    &CanvasRenderer_SplitIndiciesStreamsInternal);
    RegisterBinding("VorlaEngine.CanvasRenderer::CreateUIVertexStreamInternal",
                    &CanvasRenderer_CreateUIVertexStreamInternal);
    RegisterBinding("VorlaEngine.CanvasRenderer::get_cull", &CanvasRenderer_get_cull);
    RegisterBinding("VorlaEngine.CanvasRenderer::set_cull", &CanvasRenderer_set_cull);
    RegisterBinding("VorlaEngine.CanvasRenderer::get_absoluteDepth", &CanvasRenderer_get_absoluteDepth);
    RegisterBinding("VorlaEngine.CanvasRenderer::get_hasMoved", &CanvasRenderer_get_hasMoved);
}
