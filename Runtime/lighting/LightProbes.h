// LightProbes (class 258): a scene's baked light probes. Their positions with a
// tetrahedralization for interpolation, one order-2 SH sample and the occlusion of one
// baked light per probe, and the probe sets the realtime GI runtime looks up by hash; the
// runtime may attach per-probe coefficients of its own. Every transfer announces
// onLightProbesChanged.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/SphericalHarmonicsL2.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/serialization/transfer/Hash128.h"

// A 3 x 4 matrix, column-major in memory, stored row by row as "e00" .. "e23".
struct Matrix3x4f
{
    float m_Data[12] = {};

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    float Get(int row, int column) const { return m_Data[column * 3 + row]; }
    static const char* GetTypeString() { return "Matrix3x4f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Four probe indices (indices[3] below 0 for an outer cell outside one hull triangle), the
// neighbours across the faces opposite each vertex and the barycentric or hull-ray matrix.
struct Tetrahedron
{
    int32_t indices[4] = {-1, -1, -1, -1};
    int32_t neighbors[4] = {-1, -1, -1, -1};
    Matrix3x4f matrix;

    static const char* GetTypeString() { return "Tetrahedron"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ProbeSetIndex
{
    Hash128 m_Hash;
    int32_t m_Offset = 0;
    int32_t m_Size = 0;

    static const char* GetTypeString() { return "ProbeSetIndex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ProbeSetTetrahedralization
{
    dynamic_array<Tetrahedron> m_Tetrahedra;
    dynamic_array<Vector3f> m_HullRays;

    explicit ProbeSetTetrahedralization(MemoryLabel label) : m_Tetrahedra(label), m_HullRays(label) {}
    static const char* GetTypeString() { return "ProbeSetTetrahedralization"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct NonTetrahedralizedProbeSet
{
    Hash128 first;
    int32_t second = 0;
};

struct LightProbeData
{
    ProbeSetTetrahedralization m_Tetrahedralization;
    dynamic_array<ProbeSetIndex> m_ProbeSets;
    dynamic_array<Vector3f> m_Positions;
    // The map's pairs in key order.
    dynamic_array<NonTetrahedralizedProbeSet> m_NonTetrahedralizedProbeSetIndexMap;

    explicit LightProbeData(MemoryLabel label);
    int32_t GetProbeCount() const { return static_cast<int32_t>(m_Positions.size()); }
    // Whether the cell's indices and neighbours lie inside the arrays (an outer cell also
    // needs the hull rays of its three probes).
    bool IsValidTetrahedron(int32_t index) const;
    // The walk from the hint to the cell holding the point: the hint becomes that cell (a
    // hint outside the cells starts at 0), weights and the hull-ray parameter t are its.
    // False without cells (weights untouched, hint -1) or on a damaged cell (zero weights,
    // hint -1).
    bool FindTetrahedron(const Vector3f& point, int32_t& hint, float weights[4], float& t) const;
    static const char* GetTypeString() { return "LightProbeData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The occlusion of one baked light at a probe; index -2 matches no light.
struct LightProbeOcclusion
{
    int32_t m_BakedLightIndex = -2;
    float m_Occlusion = 1.0f;

    static const char* GetTypeString() { return "LightProbeOcclusion"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class LightProbes : public NamedObject
{
    VORLA_OBJECT_CLASS(LightProbes, NamedObject, 258)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    LightProbes(MemoryLabel label, CreationMode mode);

    LightProbeData m_Data;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients;
    dynamic_array<LightProbeOcclusion> m_BakedLightOcclusion;

    int32_t GetProbeCount() const { return m_Data.GetProbeCount(); }
    int32_t GetTetrahedronCount() const
    {
        return static_cast<int32_t>(m_Data.m_Tetrahedralization.m_Tetrahedra.size());
    }

    // The lookup of the probe sets by hash, in the order of HashLess.
    void RebuildProbeSetLookup();
    // The first probe of the set with the hash, -1 when no set has it (or the lookup was
    // not rebuilt since loading).
    int32_t FindProbeSetOffset(const Hash128& hash) const;

    // Attaches the realtime GI runtime's coefficients (never freed here): null detaches; an
    // array of another length than the probe count changes nothing.
    void SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL2>* coefficients);
    const dynamic_array<SphericalHarmonicsL2>* GetRealtimeCoefficients() const { return m_RealtimeCoefficients; }

    // The coefficients of probe i: baked (zero past the array) plus realtime x scale.
    void GetCoefficients(int32_t probe, float indirectScale, SphericalHarmonicsL2& out) const;
    // The occlusion of the light of the baked index at probe i; 1 for other lights.
    float GetOcclusion(int32_t probe, int32_t bakedLightIndex) const;
    // The weighted sum over the cell's probes (three for an outer cell); zero for a cell
    // outside the tetrahedra. The occlusion is the same sum of the light's occlusions.
    void InterpolateCoefficients(int32_t tetrahedron, const float weights[4], float indirectScale,
                                 SphericalHarmonicsL2& out) const;
    float InterpolateOcclusion(int32_t tetrahedron, const float weights[4], int32_t bakedLightIndex) const;

    // Reports one error naming the asset when a cell points outside the arrays.
    void AwakeAfterLoad(int mode) override;

    // A Hash128 as two little-endian unsigned 64-bit halves, the first half first.
    static bool HashLess(const Hash128& a, const Hash128& b);

private:
    struct LookupEntry
    {
        Hash128 key;
        ProbeSetIndex value;
    };
    dynamic_array<LookupEntry> m_ProbeSetLookup;
    const dynamic_array<SphericalHarmonicsL2>* m_RealtimeCoefficients = nullptr;
};

// The probes of the current scene (its lightmap settings' reference), null when none.
LightProbes* GetSceneLightProbes();
// Set by the lightmap settings of the scene (instance id, 0 for none).
void SetSceneLightProbes(int32_t instanceID);
