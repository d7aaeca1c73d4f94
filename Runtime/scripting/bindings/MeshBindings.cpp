// Internal calls of VorlaEngine.Mesh and VorlaEngine.MeshFilter. The channel and index
// arrays go through the mesh array functions; the print functions log the refusals the
// managed side reports instead of throwing.
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/MeshScriptingArrays.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

Mesh& SelfMesh(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<Mesh>(self);
}

void Mesh_Internal_Create(ScriptingObjectPtr self)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    mesh->Reset();
    AttachManagedWrapperToObject(self, mesh);
    mesh->AwakeAfterLoad(4);
}

void Mesh_Clear(ScriptingObjectPtr self, int32_t keepVertexLayout)
{
    SelfMesh(self).Clear(ManagedBoolean(keepVertexLayout));
}

int32_t Mesh_get_canAccess(ScriptingObjectPtr self)
{
    return SelfMesh(self).GetIsReadable() ? 1 : 0;
}

// A channel outside 0-7 is named "unknown" rather than read from past the name table.
void Mesh_PrintErrorCantAccessMesh(ScriptingObjectPtr self, int32_t channel)
{
    Mesh& mesh = SelfMesh(self);
    const char* name = channel >= 0 && channel < kShaderChannelCount ? GetShaderChannelMessageName(channel) : "unknown";
    ErrorFormatObject(mesh.GetInstanceID(), "Not allowed to access %s on mesh '%s'", name, mesh.GetName());
}

void Mesh_PrintErrorCantAccessMeshForIndices(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    ErrorFormatObject(mesh.GetInstanceID(), "Not allowed to access triangles/indices on mesh '%s'", mesh.GetName());
}

// These two do not throw for a destroyed mesh: the message goes out without its object.
void Mesh_PrintErrorBadSubmeshIndexTriangles(ScriptingObjectPtr self)
{
    ErrorStringObject("Failed getting triangles. Submesh index is out of bounds.", ManagedObjectGetInstanceID(self));
}

void Mesh_PrintErrorBadSubmeshIndexIndices(ScriptingObjectPtr self)
{
    ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", ManagedObjectGetInstanceID(self));
}

void Mesh_SetArrayForChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format, int32_t dimension,
                                 ScriptingArrayPtr values, int32_t arraySize)
{
    MeshChannelFromManagedArray(SelfMesh(self), channel, format, dimension, values, arraySize);
}

ScriptingArrayPtr Mesh_GetAllocArrayFromChannelImpl(ScriptingObjectPtr self, int32_t channel, int32_t format,
                                                    int32_t dimension)
{
    return MeshChannelToManagedArray(SelfMesh(self), channel, format, dimension);
}

// -1 is no channel; the vertex data is not asked.
int32_t Mesh_HasChannel(ScriptingObjectPtr self, int32_t channel)
{
    Mesh& mesh = SelfMesh(self);
    if (channel < 0 || channel >= kShaderChannelCount)
        return 0;
    return mesh.GetVertexData().HasChannel(channel) ? 1 : 0;
}

// The list's `_items` array (it may be longer than the list's count), found by name so that
// a list whose layout differs is still read right; null for a null list.
ScriptingArrayPtr Mesh_ExtractArrayFromList(ScriptingObjectPtr list)
{
    if (list == nullptr)
        return nullptr;
    ScriptingClassPtr klass = ManagedObjectGetClass(list);
    if (!ManagedClassIsGenericList(klass))
        return nullptr;
    ScriptingFieldPtr items = ManagedListGetItemsField(klass);
    if (items == nullptr)
        return nullptr;
    return *reinterpret_cast<ScriptingArrayPtr*>(reinterpret_cast<char*>(list) + ManagedFieldGetOffset(items));
}

ScriptingArrayPtr Mesh_GetIndicesImpl(ScriptingObjectPtr self, int32_t subMesh)
{
    return MeshIndicesToManagedArray(SelfMesh(self), subMesh);
}

void Mesh_SetTrianglesImpl(ScriptingObjectPtr self, int32_t subMesh, ScriptingArrayPtr triangles, int32_t arraySize,
                           int32_t calculateBounds)
{
    MeshSetIndicesFromManagedArray(SelfMesh(self), subMesh, kMeshTopologyTriangles, triangles, arraySize,
                                   ManagedBoolean(calculateBounds));
}

void Mesh_SetIndicesImpl(ScriptingObjectPtr self, int32_t subMesh, int32_t topology, ScriptingArrayPtr indices,
                         int32_t arraySize, int32_t calculateBounds)
{
    MeshSetIndicesFromManagedArray(SelfMesh(self), subMesh, topology, indices, arraySize,
                                   ManagedBoolean(calculateBounds));
}

void Mesh_RecalculateBounds(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (mesh.GetIsReadable())
        mesh.RecalculateBounds();
    else
        ErrorFormatObject(mesh.GetInstanceID(), "Not allowed to call RecalculateBounds() on mesh '%s'", mesh.GetName());
}

int32_t Mesh_get_vertexCount(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(SelfMesh(self).GetVertexCount());
}

int32_t Mesh_get_subMeshCount(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(SelfMesh(self).GetSubMeshCount());
}

void Mesh_MarkDynamic(ScriptingObjectPtr self)
{
    Mesh& mesh = SelfMesh(self);
    if (mesh.GetIsReadable())
        mesh.MarkDynamic();
}

void Mesh_UploadMeshData(ScriptingObjectPtr self, int32_t markNoLongerReadable)
{
    Mesh& mesh = SelfMesh(self);
    if (mesh.GetIsReadable())
        mesh.UploadMeshData(ManagedBoolean(markNoLongerReadable));
}

MeshFilter& Filter(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<MeshFilter>(self);
}

ScriptingObjectPtr MeshFilter_get_mesh(ScriptingObjectPtr self)
{
    return GetManagedWrapper(Filter(self).GetInstantiatedMesh());
}

void MeshFilter_set_mesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    Filter(self).SetInstantiatedMesh(static_cast<Mesh*>(ManagedObjectGetNativePtr(mesh)));
}

ScriptingObjectPtr MeshFilter_get_sharedMesh(ScriptingObjectPtr self)
{
    return GetManagedWrapperForInstanceID(Filter(self).GetSharedMesh());
}

void MeshFilter_set_sharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    Filter(self).SetSharedMesh(ManagedObjectGetInstanceID(mesh));
}

} // namespace

void RegisterMeshBindings()
{
    RegisterBinding("VorlaEngine.Mesh::Internal_Create", &Mesh_Internal_Create);
    RegisterBinding("VorlaEngine.Mesh::Clear", &Mesh_Clear);
    RegisterBinding("VorlaEngine.Mesh::get_canAccess", &Mesh_get_canAccess);
    RegisterBinding("VorlaEngine.Mesh::PrintErrorCantAccessMesh", &Mesh_PrintErrorCantAccessMesh);
    RegisterBinding("VorlaEngine.Mesh::PrintErrorCantAccessMeshForIndices", &Mesh_PrintErrorCantAccessMeshForIndices);
    RegisterBinding("VorlaEngine.Mesh::PrintErrorBadSubmeshIndexTriangles", &Mesh_PrintErrorBadSubmeshIndexTriangles);
    RegisterBinding("VorlaEngine.Mesh::PrintErrorBadSubmeshIndexIndices", &Mesh_PrintErrorBadSubmeshIndexIndices);
    RegisterBinding("VorlaEngine.Mesh::SetArrayForChannelImpl", &Mesh_SetArrayForChannelImpl);
    RegisterBinding("VorlaEngine.Mesh::GetAllocArrayFromChannelImpl", &Mesh_GetAllocArrayFromChannelImpl);
    RegisterBinding("VorlaEngine.Mesh::HasChannel", &Mesh_HasChannel);
    RegisterBinding("VorlaEngine.Mesh::ExtractArrayFromList", &Mesh_ExtractArrayFromList);
    RegisterBinding("VorlaEngine.Mesh::GetIndicesImpl", &Mesh_GetIndicesImpl);
    RegisterBinding("VorlaEngine.Mesh::SetTrianglesImpl", &Mesh_SetTrianglesImpl);
    RegisterBinding("VorlaEngine.Mesh::SetIndicesImpl", &Mesh_SetIndicesImpl);
    RegisterBinding("VorlaEngine.Mesh::RecalculateBounds", &Mesh_RecalculateBounds);
    RegisterBinding("VorlaEngine.Mesh::get_vertexCount", &Mesh_get_vertexCount);
    RegisterBinding("VorlaEngine.Mesh::get_subMeshCount", &Mesh_get_subMeshCount);
    RegisterBinding("VorlaEngine.Mesh::MarkDynamic", &Mesh_MarkDynamic);
    RegisterBinding("VorlaEngine.Mesh::UploadMeshData", &Mesh_UploadMeshData);
}

void RegisterMeshFilterBindings()
{
    RegisterBinding("VorlaEngine.MeshFilter::get_mesh", &MeshFilter_get_mesh);
    RegisterBinding("VorlaEngine.MeshFilter::set_mesh", &MeshFilter_set_mesh);
    RegisterBinding("VorlaEngine.MeshFilter::get_sharedMesh", &MeshFilter_get_sharedMesh);
    RegisterBinding("VorlaEngine.MeshFilter::set_sharedMesh", &MeshFilter_set_sharedMesh);
}
