#include "Runtime/lighting/LightProbes.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/serialization/transfer/StoredMap.h"
#include "Runtime/serialization/transfer/TypeTreeGenerator.h"

VORLA_IMPLEMENT_OBJECT_CLASS(LightProbes)
VORLA_REGISTER_ENGINE_CLASS(LightProbes, nullptr, nullptr, nullptr);

namespace {

int32_t gSceneLightProbesID = 0;

// A fixed-capacity array of one element, stored as "staticvector" like a vector.
template <class T> struct StoredStaticVector : StoredMap<T>
{
    static const char* GetTypeString() { return "staticvector"; }
};

// One stored element (at most one is kept; none keeps the default).
template <class T, class TransferFunction>
void TransferStaticVector(TransferFunction& transfer, T& value, const char* name)
{
    dynamic_array<T> items(kMemLabelTempAlloc);
    if constexpr (!TransferFunction::IsReading())
        items.push_back(value);
    StoredStaticVector<T> field{{items}};
    transfer.Transfer(field, name);
    if constexpr (TransferFunction::IsReading()) {
        if (!items.empty())
            value = items[0];
    }
}

} // namespace

template <class TransferFunction> void Matrix3x4f::Transfer(TransferFunction& transfer)
{
    static const char* const kNames[12] = {"e00", "e01", "e02", "e03", "e10", "e11",
                                           "e12", "e13", "e20", "e21", "e22", "e23"};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            transfer.Transfer(Get(row, column), kNames[row * 4 + column]);
}

template <class TransferFunction> void Tetrahedron::Transfer(TransferFunction& transfer)
{
    static const char* const kIndices[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighbors[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(indices[i], kIndices[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(neighbors[i], kNeighbors[i]);
    transfer.Transfer(matrix, "matrix");
}

template <class TransferFunction> void ProbeSetIndex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Hash, "m_Hash");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Size, "m_Size");
}

template <class TransferFunction> void ProbeSetTetrahedralization::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedra, "m_Tetrahedra");
    transfer.Transfer(m_HullRays, "m_HullRays");
}

LightProbeData::LightProbeData(MemoryLabel label)
    : m_Tetrahedralization(label), m_ProbeSets(label), m_Positions(label), m_NonTetrahedralizedProbeSetIndexMap(label)
{
}

template <class TransferFunction> void LightProbeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedralization, "m_Tetrahedralization");
    transfer.Transfer(m_ProbeSets, "m_ProbeSets");
    transfer.Transfer(m_Positions, "m_Positions");
    dynamic_array<StoredPair<Hash128, int32_t>> pairs(kMemLabelTempAlloc);
    if constexpr (!TransferFunction::IsReading())
        for (const NonTetrahedralizedProbeSet& entry : m_NonTetrahedralizedProbeSetIndexMap)
            pairs.push_back({entry.first, entry.second});
    TransferMap(transfer, pairs, "m_NonTetrahedralizedProbeSetIndexMap");
    if constexpr (TransferFunction::IsReading()) {
        // An ordered map: sorted by key, the last of equal keys kept.
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto& a, const auto& b) { return LightProbes::HashLess(a.first, b.first); });
        m_NonTetrahedralizedProbeSetIndexMap.clear();
        for (const auto& pair : pairs) {
            if (!m_NonTetrahedralizedProbeSetIndexMap.empty() &&
                m_NonTetrahedralizedProbeSetIndexMap.back().first == pair.first)
                m_NonTetrahedralizedProbeSetIndexMap.back().second = pair.second;
            else
                m_NonTetrahedralizedProbeSetIndexMap.push_back({pair.first, pair.second});
        }
    }
}

template <class TransferFunction> void LightProbeOcclusion::Transfer(TransferFunction& transfer)
{
    TransferStaticVector(transfer, m_BakedLightIndex, "m_BakedLightIndex");
    TransferStaticVector(transfer, m_Occlusion, "m_Occlusion");
}

LightProbes::LightProbes(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), m_Data(label), m_BakedCoefficients(label), m_BakedLightOcclusion(label),
      m_ProbeSetLookup(label)
{
}

template <class TransferFunction> void LightProbes::TransferFields(TransferFunction& transfer)
{
    NamedObject::TransferFields(transfer);
    transfer.Transfer(m_Data, "m_Data");
    transfer.Transfer(m_BakedCoefficients, "m_BakedCoefficients");
    transfer.Transfer(m_BakedLightOcclusion, "m_BakedLightOcclusion");
    // The stored form marks the hull rays and positions ("Vector3f") as flow style.
    if constexpr (std::is_same_v<TransferFunction, TypeTreeGenerator>)
        AddMetaFlagToNodesOfType(transfer.GetTypeTree(), "Vector3f", 0x200000);
    GetEngineCallbacks().onLightProbesChanged.Invoke();
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(LightProbes)

bool LightProbes::HashLess(const Hash128& a, const Hash128& b)
{
    auto half = [](const Hash128& h, int which) {
        uint64_t value = 0;
        for (int i = 7; i >= 0; --i)
            value = (value << 8) | h.bytes[which * 8 + i];
        return value;
    };
    const uint64_t a0 = half(a, 0), b0 = half(b, 0);
    if (a0 != b0)
        return a0 < b0;
    return half(a, 1) < half(b, 1);
}

void LightProbes::RebuildProbeSetLookup()
{
    m_ProbeSetLookup.clear();
    for (const ProbeSetIndex& set : m_Data.m_ProbeSets)
        m_ProbeSetLookup.push_back({set.m_Hash, set});
    std::stable_sort(m_ProbeSetLookup.begin(), m_ProbeSetLookup.end(),
                     [](const LookupEntry& a, const LookupEntry& b) { return HashLess(a.key, b.key); });
}

int32_t LightProbes::FindProbeSetOffset(const Hash128& hash) const
{
    const LookupEntry* found =
        std::lower_bound(m_ProbeSetLookup.begin(), m_ProbeSetLookup.end(), hash,
                         [](const LookupEntry& entry, const Hash128& key) { return HashLess(entry.key, key); });
    if (found == m_ProbeSetLookup.end() || found->key != hash)
        return -1;
    return found->value.m_Offset;
}

void LightProbes::SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL2>* coefficients)
{
    if (coefficients != nullptr && static_cast<int32_t>(coefficients->size()) != GetProbeCount())
        return;
    // The render thread may be reading the coefficients being replaced.
    if (IsGfxDevicePresent())
        GetGfxDevice().Flush();
    m_RealtimeCoefficients = coefficients;
    GetEngineCallbacks().onLightProbesChanged.Invoke();
}

void LightProbes::GetCoefficients(int32_t probe, float indirectScale, SphericalHarmonicsL2& out) const
{
    out = SphericalHarmonicsL2();
    if (probe < 0)
        return;
    if (static_cast<size_t>(probe) < m_BakedCoefficients.size())
        out = m_BakedCoefficients[static_cast<size_t>(probe)];
    if (m_RealtimeCoefficients != nullptr && static_cast<size_t>(probe) < m_RealtimeCoefficients->size()) {
        const SphericalHarmonicsL2& realtime = (*m_RealtimeCoefficients)[static_cast<size_t>(probe)];
        for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
            out.sh[i] += realtime.sh[i] * indirectScale;
    }
}

float LightProbes::GetOcclusion(int32_t probe, int32_t bakedLightIndex) const
{
    if (probe < 0 || static_cast<size_t>(probe) >= m_BakedLightOcclusion.size())
        return 1.0f;
    const LightProbeOcclusion& occlusion = m_BakedLightOcclusion[static_cast<size_t>(probe)];
    return occlusion.m_BakedLightIndex == bakedLightIndex ? occlusion.m_Occlusion : 1.0f;
}

LightProbes* GetSceneLightProbes()
{
    Object* object = gSceneLightProbesID != 0 ? PPtrToObject(gSceneLightProbesID) : nullptr;
    return object != nullptr && IsDerivedFrom(object, LightProbes::kClassID) ? static_cast<LightProbes*>(object)
                                                                             : nullptr;
}

void SetSceneLightProbes(int32_t instanceID)
{
    gSceneLightProbesID = instanceID;
    GetEngineCallbacks().onLightProbesChanged.Invoke();
}
