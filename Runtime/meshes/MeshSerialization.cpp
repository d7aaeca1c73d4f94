// The stored form of Mesh (version 8) and its older forms, and the one check of what every
// reader read before anything swaps, decodes or uploads it.
#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/meshes/AlignedBytesTransfer.h"
#include "Runtime/meshes/CompressedMesh.h"
#include "Runtime/meshes/Mesh.h"

template <class TransferFunction> void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    transfer.Transfer(topology, "topology");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(localAABB, "localAABB");
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
        if (transfer.IsVersionAtMost(1)) {
            uint32_t isTriStrip = 0;
            transfer.Transfer(isTriStrip, "isTriStrip");
            topology = isTriStrip != 0 ? kMeshTopologyTriangleStrip : kMeshTopologyTriangles;
        }
    }
}

namespace {

template <class TransferFunction>
constexpr bool kIsSwappedRead = std::is_same_v<TransferFunction, SwappedStreamReadTransfer>;

template <class TransferFunction> bool DataHasOtherByteOrder(TransferFunction& transfer)
{
    if constexpr (kIsSwappedRead<TransferFunction>)
        return true;
    else if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        return (transfer.GetFlags() & kTransferSwapEndianess) != 0;
    else
        return false;
}

template <class TransferFunction> bool ReadHasFailed(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsReading())
        return transfer.GetCacheReader().HasFailed();
    else
        return false;
}

} // namespace

// Reads the arrays of stored meshes of version 5 and older in place of the vertex data.
struct MeshTransferAccess
{
    static void ReadLegacyVertices(Mesh& mesh, CheckedReadTransfer& transfer)
    {
        dynamic_array<Vector3f> positions(kMemLabelTempAlloc), normals(kMemLabelTempAlloc);
        dynamic_array<Vector2f> uv(kMemLabelTempAlloc), uv1(kMemLabelTempAlloc);
        dynamic_array<Vector4f> tangents(kMemLabelTempAlloc);
        dynamic_array<ColorRGBA32> colors(kMemLabelTempAlloc);
        transfer.Transfer(positions, "m_Vertices");
        transfer.Transfer(uv, "m_UV");
        transfer.Transfer(uv1, "m_UV1");
        transfer.Transfer(tangents, "m_Tangents");
        transfer.Transfer(normals, "m_Normals");
        transfer.Transfer(colors, "m_Colors");
        const uint32_t n = static_cast<uint32_t>(positions.size());
        uint32_t mask = 0;
        if (n > 0)
            mask |= 1u << kShaderChannelVertex;
        if (!normals.empty())
            mask |= 1u << kShaderChannelNormal;
        if (!uv.empty())
            mask |= 1u << kShaderChannelTexCoord0;
        if (!uv1.empty())
            mask |= 1u << kShaderChannelTexCoord1;
        if (!tangents.empty())
            mask |= 1u << kShaderChannelTangent;
        if (!colors.empty())
            mask |= 1u << kShaderChannelColor;
        if (mesh.GetVertexCount() != n || mesh.GetChannelMask() != mask)
            mesh.ResizeVertices(n, mask, 0, kDefaultChannelFormats);
        VertexData& vertices = mesh.GetSharedDataForWrite().m_VertexData;
        auto copy = [&](int channel, const void* source, size_t count, size_t size) {
            const ChannelInfo& info = vertices.GetChannel(channel);
            if (!vertices.HasChannel(channel) || GetChannelFormatSize(info.format) * info.dimension != size)
                return;
            const ChannelPointer p = vertices.GetChannelIterator(channel);
            const size_t limit = std::min<size_t>(count, n);
            for (size_t v = 0; v < limit; ++v)
                std::memcpy(p.pointer + v * p.stride, static_cast<const uint8_t*>(source) + v * size, size);
        };
        copy(kShaderChannelVertex, positions.data(), positions.size(), 12);
        copy(kShaderChannelNormal, normals.data(), normals.size(), 12);
        copy(kShaderChannelTexCoord0, uv.data(), uv.size(), 8);
        copy(kShaderChannelTexCoord1, uv1.data(), uv1.size(), 8);
        copy(kShaderChannelTangent, tangents.data(), tangents.size(), 16);
        copy(kShaderChannelColor, colors.data(), colors.size(), 4);
    }
};

void Mesh::ClearGeometryAfterDamage(const char* what)
{
    if (what != nullptr)
        ErrorStringObject(FormatString("Mesh '%s' has damaged data (%s) and is loaded empty", GetName(), what).c_str(),
                          GetInstanceID());
    m_SharedData->Release();
    m_SharedData = new SharedMeshData();
    m_Shapes.Clear();
    m_LocalAABB = AABB();
    m_StateFlags = static_cast<uint8_t>((m_StateFlags & ~kColorsInDeviceOrder) | kVerticesDirty | kIndicesDirty);
    ClearSkinCache();
}

template <class TransferFunction> void Mesh::TransferGeometry(TransferFunction& transfer)
{
    SharedMeshData& data = *m_SharedData;
    const bool raw = m_MeshCompression == 0 || (transfer.GetFlags() & kTransferWholeObjectCopy) != 0;
    bool vertexDataRefused = false;
    if (raw) {
        TransferAlignedBytes(transfer, data.m_IndexBuffer, "m_IndexBuffer", 1);
        if constexpr (TransferFunction::IsReading()) {
            if (DataHasOtherByteOrder(transfer))
                SwapIndexByteOrder();
        }
        transfer.Transfer(data.m_Skin, "m_Skin", 1);
        bool legacy = false;
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
            legacy = transfer.IsVersionAtMost(5);
            if (legacy)
                MeshTransferAccess::ReadLegacyVertices(*this, transfer);
        }
        if (!legacy) {
            transfer.Transfer(data.m_VertexData, "m_VertexData", 1);
            if constexpr (TransferFunction::IsReading()) {
                vertexDataRefused = data.m_VertexData.WasReadRefused();
                if (DataHasOtherByteOrder(transfer))
                    data.m_VertexData.SwapByteOrder();
            }
        }
    } else {
        dynamic_array<uint8_t> indices(kMemLabelTempAlloc);
        dynamic_array<BoneInfluence> skin(kMemLabelTempAlloc);
        VertexData vertices;
        TransferAlignedBytes(transfer, indices, "m_IndexBuffer", 1);
        transfer.Transfer(skin, "m_Skin", 1);
        transfer.Transfer(vertices, "m_VertexData", 1);
    }
    transfer.Align();

    CompressedMesh compressed;
    if constexpr (TransferFunction::IsWriting()) {
        if (!raw)
            compressed.Compress(*this, GetMeshCompressionSettings(m_MeshCompression));
    }
    // A sentinel count tells the checked reader's absent field from an empty one.
    const uint32_t kAbsent = 0xFFFFFFFFu;
    if constexpr (TransferFunction::IsReading())
        compressed.m_UVInfo = kAbsent;
    transfer.Transfer(compressed, "m_CompressedMesh", 1);

    if constexpr (TransferFunction::IsReading()) {
        // The one check of what was read, before anything uploads it; a compressed mesh's
        // geometry is checked once its decoder (which checks its own limits) has rebuilt it.
        EngineString fault;
        if (vertexDataRefused) {
            fault = "vertex data";
        } else if (ReadHasFailed(transfer)) {
            fault = "truncated";
        } else if (!raw && compressed.m_UVInfo != kAbsent && !compressed.Decompress(*this)) {
            ClearGeometryAfterDamage(nullptr);
            return;
        }
        if (fault.empty())
            fault = FindDamagedMeshData(*m_SharedData, m_Shapes);
        if (!fault.empty())
            ClearGeometryAfterDamage(fault.c_str());
    }
}

template <class TransferFunction> void Mesh::TransferFields(TransferFunction& transfer)
{
    // Every top-level field carries meta flag 1, the name among them.
    TransferName(transfer, 1);
    transfer.SetVersion(8);
    if constexpr (TransferFunction::IsRemapping()) {
        // No object references of its own.
        (void)transfer;
    } else {
        UnshareMeshData();
        const bool deviceColors = (m_StateFlags & kColorsInDeviceOrder) != 0;
        SwizzleColorsFromDevice(true);
        SharedMeshData& data = *m_SharedData;

        transfer.Transfer(data.m_SubMeshes, "m_SubMeshes", 1);
        transfer.Transfer(m_Shapes, "m_Shapes", 1);
        dynamic_array<StoredMatrix> bindPoses(kMemLabelTempAlloc);
        if constexpr (TransferFunction::IsWriting()) {
            bindPoses.resize_uninitialized(data.m_BindPose.size());
            for (size_t i = 0; i < bindPoses.size(); ++i)
                bindPoses[i].matrix = data.m_BindPose[i];
        } else if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
            bindPoses.resize_uninitialized(data.m_BindPose.size());
            for (size_t i = 0; i < bindPoses.size(); ++i)
                bindPoses[i].matrix = data.m_BindPose[i];
        }
        transfer.Transfer(bindPoses, "m_BindPose", 1);
        if constexpr (TransferFunction::IsReading()) {
            data.m_BindPose.resize_uninitialized(bindPoses.size());
            for (size_t i = 0; i < bindPoses.size(); ++i)
                data.m_BindPose[i] = bindPoses[i].matrix;
        }
        transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", 1);
        transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", 1);
        transfer.Transfer(m_MeshCompression, "m_MeshCompression", 1);
        transfer.Transfer(m_IsReadable, "m_IsReadable", 1);
        transfer.Transfer(m_KeepVertices, "m_KeepVertices", 1);
        transfer.Transfer(m_KeepIndices, "m_KeepIndices", 1 | 0x4000);

        TransferGeometry(transfer);

        if (deviceColors)
            SwizzleColorsToDevice(true);
        transfer.Transfer(m_LocalAABB, "m_LocalAABB", 1);
        transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", 1);
        // Baked collision meshes become the physics module's handles; they are written
        // empty (the handles are the module's, not bytes of the mesh).
        dynamic_array<uint8_t> convex(kMemLabelTempAlloc), triangles(kMemLabelTempAlloc);
        TransferAlignedBytes(transfer, convex, "m_BakedConvexCollisionMesh", 1);
        TransferAlignedBytes(transfer, triangles, "m_BakedTriangleCollisionMesh", 1);
        if constexpr (TransferFunction::IsReading()) {
            m_StateFlags |= kVerticesDirty | kIndicesDirty;
            m_CollisionData.CreateFromBakedData(convex.data(), convex.size(), triangles.data(), triangles.size());
        }
    }
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerator>) {
        // Every "Vector3f" node of the mesh's tree (bounds, blend-shape vertices) is
        // marked as stored in flow style, and its components inherit the mark as every
        // child inherits its parent's meta flags.
        AddMetaFlagToNodesOfType(transfer.GetTypeTree(), "Vector3f", 0x200000);
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Mesh)
