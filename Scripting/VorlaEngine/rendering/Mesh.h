// VorlaEngine.Mesh and VorlaEngine.MeshFilter. A mesh's vertex channels and index lists go
// through checking members that test readability and submesh indices here and log through
// the engine instead of throwing; the arrays themselves are made and read natively.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Color32.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/math/Vector4.h"
#include "Scripting/VorlaEngine/objects/Component.h"

namespace VorlaEngine {

using System::Collections::Generic::List;

class Mesh : public Object
{
    TARNIC_CLASS_WITH_CTORS(Mesh, Object)
    Mesh() { Internal_Create(this); }

    enum InternalShaderChannel : int32_t
    {
        kVertex = 0,
        kNormal = 1,
        kColor = 2,
        kTexCoord0 = 3,
        kTexCoord1 = 4,
        kTexCoord2 = 5,
        kTexCoord3 = 6,
        kTangent = 7,
    };
    enum InternalVertexChannelType : int32_t
    {
        kFloat = 0,
        kColorBytes = 2,
    };

    void Clear() { Clear(true); }
    void Clear(bool keepVertexLayout);
    bool get_canAccess();
    int32_t get_vertexCount();
    int32_t get_subMeshCount();
    void RecalculateBounds();
    void MarkDynamic();
    void UploadMeshData(bool markNoLongerReadable);

    Ref<Array<Vector3>> get_vertices() { return GetChannelArray<Vector3>(kVertex); }
    void set_vertices(Ref<Array<Vector3>> value) { SetChannelFromArray<Vector3>(kVertex, kFloat, value); }
    Ref<Array<Vector3>> get_normals() { return GetChannelArray<Vector3>(kNormal); }
    void set_normals(Ref<Array<Vector3>> value) { SetChannelFromArray<Vector3>(kNormal, kFloat, value); }
    Ref<Array<Vector4>> get_tangents() { return GetChannelArray<Vector4>(kTangent); }
    void set_tangents(Ref<Array<Vector4>> value) { SetChannelFromArray<Vector4>(kTangent, kFloat, value); }
    Ref<Array<Vector2>> get_uv() { return GetChannelArray<Vector2>(kTexCoord0); }
    void set_uv(Ref<Array<Vector2>> value) { SetChannelFromArray<Vector2>(kTexCoord0, kFloat, value); }
    Ref<Array<Vector2>> get_uv2() { return GetChannelArray<Vector2>(kTexCoord1); }
    void set_uv2(Ref<Array<Vector2>> value) { SetChannelFromArray<Vector2>(kTexCoord1, kFloat, value); }
    Ref<Array<Color>> get_colors() { return GetChannelArray<Color>(kColor); }
    void set_colors(Ref<Array<Color>> value) { SetChannelFromArray<Color>(kColor, kFloat, value); }
    Ref<Array<Color32>> get_colors32() { return GetChannelArray<Color32>(kColor, kColorBytes, 1); }
    void set_colors32(Ref<Array<Color32>> value)
    {
        SetSizedChannelArray(kColor, kColorBytes, 1, value, SafeLength(value));
    }

    void SetVertices(Ref<List<Vector3>> inVertices) { SetChannelFromList<Vector3>(kVertex, kFloat, inVertices); }
    void SetNormals(Ref<List<Vector3>> inNormals) { SetChannelFromList<Vector3>(kNormal, kFloat, inNormals); }
    void SetTangents(Ref<List<Vector4>> inTangents) { SetChannelFromList<Vector4>(kTangent, kFloat, inTangents); }
    void SetColors(Ref<List<Color32>> inColors) { SetChannelFromList<Color32>(kColor, kColorBytes, inColors, 1); }
    // uv index 0-3; another index logs an error and sets nothing.
    void SetUVs(int32_t channel, Ref<List<Vector2>> uvs) { SetUVChannelFromList<Vector2>(channel, 2, uvs); }

    Ref<Array<int32_t>> get_triangles() { return GetIndices(0); }
    // The mesh becomes one submesh holding these triangles.
    void set_triangles(Ref<Array<int32_t>> value);
    void SetTriangles(Ref<List<int32_t>> triangles, int32_t submesh) { SetTriangles(triangles, submesh, true); }
    void SetTriangles(Ref<List<int32_t>> triangles, int32_t submesh, bool calculateBounds);
    void SetIndices(Ref<Array<int32_t>> indices, int32_t topology, int32_t submesh)
    {
        SetIndices(indices, topology, submesh, true);
    }
    void SetIndices(Ref<Array<int32_t>> indices, int32_t topology, int32_t submesh, bool calculateBounds);
    // Empty when the submesh cannot be read (the reason is logged).
    Ref<Array<int32_t>> GetIndices(int32_t submesh);

    static int32_t SafeLength(Ref<TarnicArray> values) { return values ? values->GetLength() : 0; }
    // Vertex and normal 3, colour and tangent 4, texture coordinates 2; another channel
    // throws System.ArgumentException.
    static int32_t DefaultDimensionForChannel(int32_t channel);
    // 3-6 for uv index 0-3; another index throws System.ArgumentException.
    static int32_t GetUVChannel(int32_t uvIndex);

    void SetSizedChannelArray(int32_t channel, int32_t format, int32_t dim, Ref<TarnicArray> values,
                              int32_t valuesCount)
    {
        if (get_canAccess())
            SetArrayForChannelImpl(channel, format, dim, values, valuesCount);
        else
            PrintErrorCantAccessMesh(channel);
    }

    // An unreadable mesh logs and gives an empty array, as does a missing channel.
    template <class T> Ref<Array<T>> GetChannelArray(int32_t channel, int32_t format, int32_t dim)
    {
        if (!get_canAccess()) {
            PrintErrorCantAccessMesh(channel);
            return Array<T>::New(0);
        }
        if (!HasChannel(channel))
            return Array<T>::New(0);
        Ref<TarnicArray> values = GetAllocArrayFromChannelImpl(channel, format, dim);
        if (!values)
            return nullptr;
        return TarnicCast<Array<T>>(values.Get());
    }
    template <class T> Ref<Array<T>> GetChannelArray(int32_t channel)
    {
        return GetChannelArray<T>(channel, kFloat, DefaultDimensionForChannel(channel));
    }
    template <class T> void SetChannelFromArray(int32_t channel, int32_t format, Ref<Array<T>> values)
    {
        SetSizedChannelArray(channel, format, DefaultDimensionForChannel(channel), values, SafeLength(values));
    }
    template <class T> void SetChannelFromList(int32_t channel, int32_t format, Ref<List<T>> values)
    {
        SetChannelFromList<T>(channel, format, values, DefaultDimensionForChannel(channel));
    }
    // The list's item array goes over with the list's count (the array may be longer).
    template <class T> void SetChannelFromList(int32_t channel, int32_t format, Ref<List<T>> values, int32_t dim)
    {
        SetSizedChannelArray(channel, format, dim, ExtractArrayFromList(values), values ? values->get_Count() : 0);
    }
    template <class T> void SetUVChannelFromList(int32_t uvIndex, int32_t dim, Ref<List<T>> uvs)
    {
        if (uvIndex < 0 || uvIndex > 3) {
            LogUVIndexError();
            return;
        }
        SetChannelFromList<T>(GetUVChannel(uvIndex), kFloat, uvs, dim);
    }

    bool CheckCanAccessSubmesh(int32_t submesh, bool errorAboutTriangles);
    bool CheckCanAccessSubmeshTriangles(int32_t submesh) { return CheckCanAccessSubmesh(submesh, true); }
    bool CheckCanAccessSubmeshIndices(int32_t submesh) { return CheckCanAccessSubmesh(submesh, false); }

    static void Internal_Create(Ref<Mesh> mono);
    void PrintErrorCantAccessMesh(int32_t channel);
    void PrintErrorCantAccessMeshForIndices();
    void PrintErrorBadSubmeshIndexTriangles();
    void PrintErrorBadSubmeshIndexIndices();
    void SetArrayForChannelImpl(int32_t channel, int32_t format, int32_t dim, Ref<TarnicArray> values,
                                int32_t arraySize);
    Ref<TarnicArray> GetAllocArrayFromChannelImpl(int32_t channel, int32_t format, int32_t dim);
    bool HasChannel(int32_t channel);
    static Ref<TarnicArray> ExtractArrayFromList(Ref<System::Object> list);
    Ref<Array<int32_t>> GetIndicesImpl(int32_t submesh);
    void SetTrianglesImpl(int32_t submesh, Ref<TarnicArray> triangles, int32_t arraySize, bool calculateBounds);
    void SetTrianglesImpl(int32_t submesh, Ref<TarnicArray> triangles, int32_t arraySize)
    {
        SetTrianglesImpl(submesh, triangles, arraySize, true);
    }
    void SetIndicesImpl(int32_t submesh, int32_t topology, Ref<TarnicArray> indices, int32_t arraySize,
                        bool calculateBounds);

private:
    static void LogUVIndexError();
};

class MeshFilter : public Component
{
    TARNIC_CLASS(MeshFilter, Component)
    // The filter's own copy of its mesh, made on first use.
    Ref<Mesh> get_mesh();
    void set_mesh(Ref<Mesh> value);
    Ref<Mesh> get_sharedMesh();
    void set_sharedMesh(Ref<Mesh> value);
};

} // namespace VorlaEngine
