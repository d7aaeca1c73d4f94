#include "Scripting/VorlaEngine/rendering/Mesh.h"

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/debug/Debug.h"

namespace VorlaEngine {

namespace {
const char kBadChannel[] = "Invalid channel";
const char kBadUVIndex[] = "Invalid uv index";
const char kUVIndexRange[] = "The uv index is invalid (must be in [0..3])";
} // namespace

int32_t Mesh::DefaultDimensionForChannel(int32_t channel)
{
    switch (channel) {
    case kVertex:
    case kNormal:
        return 3;
    case kTexCoord0:
    case kTexCoord1:
    case kTexCoord2:
    case kTexCoord3:
        return 2;
    case kTangent:
    case kColor:
        return 4;
    default:
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(), kBadChannel);
    }
}

int32_t Mesh::GetUVChannel(int32_t uvIndex)
{
    if (static_cast<uint32_t>(uvIndex) > 3u)
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(), kBadUVIndex);
    return kTexCoord0 + uvIndex;
}

void Mesh::LogUVIndexError()
{
    Debug::LogError(tarnic_string_new(kUVIndexRange));
}

bool Mesh::CheckCanAccessSubmesh(int32_t submesh, bool errorAboutTriangles)
{
    if (!get_canAccess()) {
        PrintErrorCantAccessMeshForIndices();
        return false;
    }
    if (submesh >= 0 && submesh < get_subMeshCount())
        return true;
    if (errorAboutTriangles)
        PrintErrorBadSubmeshIndexTriangles();
    else
        PrintErrorBadSubmeshIndexIndices();
    return false;
}

void Mesh::set_triangles(Ref<Array<int32_t>> value)
{
    if (get_canAccess())
        SetTrianglesImpl(-1, value, SafeLength(value), true);
    else
        PrintErrorCantAccessMeshForIndices();
}

void Mesh::SetTriangles(Ref<List<int32_t>> triangles, int32_t submesh, bool calculateBounds)
{
    if (CheckCanAccessSubmeshTriangles(submesh))
        SetTrianglesImpl(submesh, ExtractArrayFromList(triangles), triangles ? triangles->get_Count() : 0,
                         calculateBounds);
}

void Mesh::SetIndices(Ref<Array<int32_t>> indices, int32_t topology, int32_t submesh, bool calculateBounds)
{
    if (CheckCanAccessSubmeshIndices(submesh))
        SetIndicesImpl(submesh, topology, indices, SafeLength(indices), calculateBounds);
}

Ref<Array<int32_t>> Mesh::GetIndices(int32_t submesh)
{
    if (CheckCanAccessSubmeshIndices(submesh))
        return GetIndicesImpl(submesh);
    return Array<int32_t>::New(0);
}

void Mesh::Internal_Create(Ref<Mesh> mono)
{
    typedef void (*Native)(Mesh*);
    TARNIC_ICALL(Native, "VorlaEngine.Mesh::Internal_Create(VorlaEngine.Mesh)")(mono.Get());
}

void Mesh::Clear(bool keepVertexLayout)
{
    typedef void (*Native)(Mesh*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Mesh::Clear(System.Boolean)")(this, keepVertexLayout ? 1 : 0);
}

bool Mesh::get_canAccess()
{
    typedef int32_t (*Native)(Mesh*);
    return TARNIC_ICALL(Native, "VorlaEngine.Mesh::get_canAccess()")(this) != 0;
}

int32_t Mesh::get_vertexCount()
{
    typedef int32_t (*Native)(Mesh*);
    return TARNIC_ICALL(Native, "VorlaEngine.Mesh::get_vertexCount()")(this);
}

int32_t Mesh::get_subMeshCount()
{
    typedef int32_t (*Native)(Mesh*);
    return TARNIC_ICALL(Native, "VorlaEngine.Mesh::get_subMeshCount()")(this);
}

void Mesh::RecalculateBounds()
{
    typedef void (*Native)(Mesh*);
    TARNIC_ICALL(Native, "VorlaEngine.Mesh::RecalculateBounds()")(this);
}

void Mesh::MarkDynamic()
{
    typedef void (*Native)(Mesh*);
    TARNIC_ICALL(Native, "VorlaEngine.Mesh::MarkDynamic()")(this);
}

void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    typedef void (*Native)(Mesh*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Mesh::UploadMeshData(System.Boolean)")(this, markNoLongerReadable ? 1 : 0);
}

void Mesh::PrintErrorCantAccessMesh(int32_t channel)
{
    typedef void (*Native)(Mesh*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Mesh::PrintErrorCantAccessMesh(VorlaEngine.Mesh/InternalShaderChannel)")
    (this, channel);
}

void Mesh::PrintErrorCantAccessMeshForIndices()
{
    typedef void (*Native)(Mesh*);
    TARNIC_ICALL(Native, "VorlaEngine.Mesh::PrintErrorCantAccessMeshForIndices()")(this);
}

void Mesh::PrintErrorBadSubmeshIndexTriangles()
{
    typedef void (*Native)(Mesh*);
    TARNIC_ICALL(Native, "VorlaEngine.Mesh::PrintErrorBadSubmeshIndexTriangles()")(this);
}

void Mesh::PrintErrorBadSubmeshIndexIndices()
{
    typedef void (*Native)(Mesh*);
    TARNIC_ICALL(Native, "VorlaEngine.Mesh::PrintErrorBadSubmeshIndexIndices()")(this);
}

void Mesh::SetArrayForChannelImpl(int32_t channel, int32_t format, int32_t dim, Ref<TarnicArray> values,
                                  int32_t arraySize)
{
    typedef void (*Native)(Mesh*, int32_t, int32_t, int32_t, TarnicArray*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Mesh::SetArrayForChannelImpl(VorlaEngine.Mesh/InternalShaderChannel,"
                         "VorlaEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,System.Int32)")
    (this, channel, format, dim, values.Get(), arraySize);
}

Ref<TarnicArray> Mesh::GetAllocArrayFromChannelImpl(int32_t channel, int32_t format, int32_t dim)
{
    typedef TarnicArray* (*Native)(Mesh*, int32_t, int32_t, int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.Mesh::GetAllocArrayFromChannelImpl(VorlaEngine.Mesh/"
                                "InternalShaderChannel,VorlaEngine.Mesh/InternalVertexChannelType,System.Int32)")(
        this, channel, format, dim);
}

bool Mesh::HasChannel(int32_t channel)
{
    typedef int32_t (*Native)(Mesh*, int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.Mesh::HasChannel(VorlaEngine.Mesh/InternalShaderChannel)")(this,
                                                                                                        channel) != 0;
}

Ref<TarnicArray> Mesh::ExtractArrayFromList(Ref<System::Object> list)
{
    typedef TarnicArray* (*Native)(System::Object*);
    return TARNIC_ICALL(Native, "VorlaEngine.Mesh::ExtractArrayFromList(System.Object)")(list.Get());
}

Ref<Array<int32_t>> Mesh::GetIndicesImpl(int32_t submesh)
{
    typedef Array<int32_t>* (*Native)(Mesh*, int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.Mesh::GetIndicesImpl(System.Int32)")(this, submesh);
}

void Mesh::SetTrianglesImpl(int32_t submesh, Ref<TarnicArray> triangles, int32_t arraySize, bool calculateBounds)
{
    typedef void (*Native)(Mesh*, int32_t, TarnicArray*, int32_t, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Mesh::SetTrianglesImpl(System.Int32,System.Array,System.Int32,System.Boolean)")
    (this, submesh, triangles.Get(), arraySize, calculateBounds ? 1 : 0);
}

void Mesh::SetIndicesImpl(int32_t submesh, int32_t topology, Ref<TarnicArray> indices, int32_t arraySize,
                          bool calculateBounds)
{
    typedef void (*Native)(Mesh*, int32_t, int32_t, TarnicArray*, int32_t, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Mesh::SetIndicesImpl(System.Int32,VorlaEngine.MeshTopology,System.Array,"
                         "System.Int32,System.Boolean)")
    (this, submesh, topology, indices.Get(), arraySize, calculateBounds ? 1 : 0);
}

Ref<Mesh> MeshFilter::get_mesh()
{
    typedef Mesh* (*Native)(MeshFilter*);
    return TARNIC_ICALL(Native, "VorlaEngine.MeshFilter::get_mesh()")(this);
}

void MeshFilter::set_mesh(Ref<Mesh> value)
{
    typedef void (*Native)(MeshFilter*, Mesh*);
    TARNIC_ICALL(Native, "VorlaEngine.MeshFilter::set_mesh(VorlaEngine.Mesh)")(this, value.Get());
}

Ref<Mesh> MeshFilter::get_sharedMesh()
{
    typedef Mesh* (*Native)(MeshFilter*);
    return TARNIC_ICALL(Native, "VorlaEngine.MeshFilter::get_sharedMesh()")(this);
}

void MeshFilter::set_sharedMesh(Ref<Mesh> value)
{
    typedef void (*Native)(MeshFilter*, Mesh*);
    TARNIC_ICALL(Native, "VorlaEngine.MeshFilter::set_sharedMesh(VorlaEngine.Mesh)")(this, value.Get());
}

} // namespace VorlaEngine

using VorlaEngine::Mesh;
using VorlaEngine::MeshFilter;

TARNIC_DEFINE_CLASS(VorlaEngine::Mesh, "VorlaEngine", "Mesh", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Mesh, get_vertexCount);
    TARNIC_METHOD(b, Mesh, get_subMeshCount);
    TARNIC_METHOD(b, Mesh, get_vertices);
    TARNIC_METHOD(b, Mesh, set_vertices);
    TARNIC_METHOD(b, Mesh, get_normals);
    TARNIC_METHOD(b, Mesh, get_uv);
    TARNIC_METHOD(b, Mesh, set_uv);
    TARNIC_METHOD(b, Mesh, get_colors32);
    TARNIC_METHOD(b, Mesh, get_triangles);
    TARNIC_METHOD(b, Mesh, set_triangles);
    TARNIC_METHOD(b, Mesh, RecalculateBounds);
})
TARNIC_DEFINE_CLASS(VorlaEngine::MeshFilter, "VorlaEngine", "MeshFilter", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, MeshFilter, get_mesh);
    TARNIC_METHOD(b, MeshFilter, set_mesh);
    TARNIC_METHOD(b, MeshFilter, get_sharedMesh);
    TARNIC_METHOD(b, MeshFilter, set_sharedMesh);
})
