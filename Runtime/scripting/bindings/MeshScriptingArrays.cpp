#include "Runtime/scripting/bindings/MeshScriptingArrays.h"

#include <cstring>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

ScriptingClassPtr EngineValueClass(const char* name)
{
    return ManagedClassFromNamespaceAndName("VorlaEngine", name);
}

const char* VectorClassName(int dimension)
{
    switch (dimension) {
    case 2:
        return "Vector2";
    case 3:
        return "Vector3";
    case 4:
        return "Vector4";
    default:
        return nullptr;
    }
}

void* FirstElement(ScriptingArrayPtr array, size_t elementSize)
{
    return ManagedArrayLength(array) > 0 ? ManagedArrayElementAddress(array, 0, elementSize) : nullptr;
}

// The array's elements up to count, or null for a null array. A count the array cannot
// hold is logged and refused (the caller sets nothing).
bool CheckedElements(ScriptingArrayPtr array, int32_t count, size_t elementSize, const void*& data)
{
    data = nullptr;
    if (array == nullptr)
        return true;
    if (count < 0 || count > ManagedArrayLength(array)) {
        ErrorFormat("Array size %d does not fit an array of %d elements.", count, ManagedArrayLength(array));
        return false;
    }
    data = FirstElement(array, elementSize);
    return true;
}

} // namespace

ScriptingArrayPtr MeshChannelToManagedArray(const Mesh& mesh, int channel, int format, int dimension)
{
    const VertexData& vertices = mesh.GetVertexData();
    const int32_t count = static_cast<int32_t>(mesh.GetVertexCount());
    ChannelFormat wanted;
    const char* className = nullptr;
    size_t elementSize = 0;
    if (channel == kShaderChannelColor) {
        const bool bytes = format != 0;
        className = bytes ? "Color32" : "Color";
        wanted = bytes ? ChannelFormat{kChannelFormatUNorm8, 4} : ChannelFormat{kChannelFormatFloat32, 4};
        elementSize = bytes ? 4 : 16;
    } else {
        className = VectorClassName(dimension);
        if (className == nullptr)
            return nullptr;
        wanted = ChannelFormat{kChannelFormatFloat32, static_cast<uint8_t>(dimension)};
        elementSize = sizeof(float) * static_cast<size_t>(dimension);
    }
    ScriptingArrayPtr array = ManagedArrayNew(EngineValueClass(className), count);
    if (count > 0 && channel >= 0 && channel < kShaderChannelCount && vertices.HasChannel(channel)) {
        VertexData view;
        view.InitSingleChannel(FirstElement(array, elementSize), static_cast<uint32_t>(count), channel, wanted);
        VertexData::CopyChannels(static_cast<uint32_t>(count), 1u << channel, vertices, view);
    }
    return array;
}

void MeshChannelFromManagedArray(Mesh& mesh, int channel, int format, int dimension, ScriptingArrayPtr array,
                                 int32_t elementCount)
{
    const void* data = nullptr;
    const uint32_t count = static_cast<uint32_t>(elementCount < 0 ? 0 : elementCount);
    switch (channel) {
    case kShaderChannelVertex:
        if (CheckedElements(array, elementCount, sizeof(Vector3f), data))
            mesh.SetVertices(static_cast<const Vector3f*>(data), data != nullptr ? count : 0);
        break;
    case kShaderChannelNormal:
        if (CheckedElements(array, elementCount, sizeof(Vector3f), data))
            mesh.SetNormals(static_cast<const Vector3f*>(data), data != nullptr ? count : 0);
        break;
    case kShaderChannelColor:
        if (format != 0) {
            if (CheckedElements(array, elementCount, sizeof(ColorRGBA32), data))
                mesh.SetChannelChecked(static_cast<const ColorRGBA32*>(data), data != nullptr ? count : 0);
        } else if (CheckedElements(array, elementCount, sizeof(ColorRGBA), data)) {
            mesh.SetColors(static_cast<const ColorRGBA*>(data), data != nullptr ? count : 0);
        }
        break;
    case kShaderChannelTexCoord0:
    case kShaderChannelTexCoord1:
    case kShaderChannelTexCoord2:
    case kShaderChannelTexCoord3:
        if (dimension < 2 || dimension > 4)
            break;
        if (CheckedElements(array, elementCount, sizeof(float) * static_cast<size_t>(dimension), data))
            mesh.SetUVs(channel - kShaderChannelTexCoord0, static_cast<const float*>(data), dimension,
                        data != nullptr ? count : 0);
        break;
    case kShaderChannelTangent:
        if (CheckedElements(array, elementCount, sizeof(float) * 4, data))
            mesh.SetTangents(static_cast<const float*>(data), data != nullptr ? count : 0);
        break;
    default:
        break;
    }
}

ScriptingArrayPtr MeshIndicesToManagedArray(const Mesh& mesh, int32_t subMesh)
{
    dynamic_array<uint32_t> indices;
    // A negative submesh is out of range as an unsigned index too: the mesh logs it.
    mesh.GetIndices(indices, static_cast<uint32_t>(subMesh));
    ScriptingArrayPtr array =
        ManagedArrayNew(ManagedClassFromNamespaceAndName("System", "Int32"), static_cast<int32_t>(indices.size()));
    if (!indices.empty())
        std::memcpy(FirstElement(array, sizeof(int32_t)), indices.data(), indices.size() * sizeof(uint32_t));
    return array;
}

void MeshSetIndicesFromManagedArray(Mesh& mesh, int32_t subMesh, int topology, ScriptingArrayPtr array, int32_t count,
                                    bool calculateBounds)
{
    const void* data = nullptr;
    if (!CheckedElements(array, count, sizeof(int32_t), data))
        return;
    if (subMesh == -1) {
        mesh.SetSubMeshCount(1, false);
        subMesh = 0;
    }
    mesh.SetIndices(static_cast<const uint32_t*>(data), data != nullptr ? static_cast<uint32_t>(count) : 0,
                    static_cast<uint32_t>(subMesh), topology, calculateBounds);
}
