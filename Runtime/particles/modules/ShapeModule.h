// ShapeModule: the emission shape: where new particles start relative to the emitter and
// which way they leave. After the initial module has put each new particle at the emitter
// and pointed it along the emitter's forward axis, Start adds the shape's offset and turns
// the velocity to the shape's direction, keeping its magnitude. The mesh shapes (6, 13, 14)
// start particles on a mesh's vertices, edges or triangles (area-weighted through a table
// of triangles sorted largest first), moving along the interpolated normal and tinted by
// the vertex or material colours; the mesh's data is held for one update at a time.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/XorshiftRandom.h"
#include "Runtime/particles/modules/ParticleSystemModule.h"

class Object;
class ParticleArrays;
struct MeshShapeState;
struct ParticleMainSettings;
struct ParticleRuntimeState;
struct Vector3f;

enum ParticleShapeType
{
    kShapeSphereVolume = 0,
    kShapeSphereSurface = 1,
    kShapeHemisphereVolume = 2,
    kShapeHemisphereSurface = 3,
    kShapeConeBase = 4,
    kShapeBoxVolume = 5,
    kShapeMesh = 6,
    kShapeConeBaseEdge = 7,
    kShapeConeVolume = 8,
    kShapeConeSurface = 9,
    kShapeCircle = 10,
    kShapeCircleEdge = 11,
    kShapeLine = 12,
    kShapeMeshRenderer = 13,
    kShapeSkinnedMeshRenderer = 14,
};

enum ParticleMeshPlacement
{
    kPlacementVertex = 0,
    kPlacementEdge = 1,
    kPlacementTriangle = 2,
};

class ShapeModule : public ParticleSystemModule
{
public:
    ShapeModule();
    // Copies start without a resolved mesh.
    ShapeModule(const ShapeModule& other);
    ~ShapeModule() override;
    // Every stored setting except enabled; the destination keeps its enabled flag and its
    // generator.
    ShapeModule& operator=(const ShapeModule& other);
    void ResetRandomSeed(uint32_t seed) { random.SetSeed(seed); }

    // Offsets and directions for every particle from first to the count.
    void Start(const ParticleMainSettings& settings, const ParticleRuntimeState& state, ParticleArrays& particles,
               const Matrix4x4f& emitter, uint64_t first, bool setAxis);
    // Applies offset p (scaled by shapeScale, turned by the emitter) and direction d (or a
    // random one) to particle index; with setAxis the axis of rotation follows d.
    static void ApplyToParticle(const Matrix4x4f& emitter, const Vector3f& shapeScale, ParticleArrays& particles,
                                uint64_t index, Vector3f p, Vector3f d, XorshiftRandom& random, bool randomDirection,
                                bool setAxis);
    // Replaces the bounds (minimum, maximum) by the shape's box times scale, widened by the
    // directions over the distances dmin and dmax.
    void CalculateProceduralBounds(Vector3f& minimum, Vector3f& maximum, const Vector3f& scale, float dmin,
                                   float dmax) const;

    // type 0..14, placementMode 0..2, angle 0..90, radius above 0.01, lengths and box sizes
    // at least 0, arc 0..360.
    void CheckConsistency();

    bool IsMeshType() const
    {
        return type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer;
    }
    // Main thread. After load: the owner (receiver of the mesh's messages), the mesh
    // resolved, the generator seeded.
    void AwakeFromLoad(Object& owner, uint32_t seed);
    // The mesh of the type's reference (looked up without loading), its bounds, the user
    // link, the material index clamped, the triangle table.
    void ResolveMesh();
    // The table of the used submeshes; a used submesh without 16-bit indices or with a
    // topology other than triangles and strips drops the mesh (empty table).
    void BuildTriangleTable();
    // "OnDidModifyMeshDelete": the mesh is forgotten.
    void OnMeshDeleted();
    void UnlinkMesh();
    // Before mesh emission: resolves when needed and holds the mesh's data (and, for a
    // skinned renderer, its skin matrices in the frame worldToLocal maps to); false when it
    // was already held or there is nothing to hold.
    bool AcquireMeshData(const Matrix4x4f& worldToLocal);
    void ReleaseMeshData();
    const MeshShapeState& GetMeshState() const { return *m_MeshState; }

    // "enabled", "type", "radius", "angle", "length", "boxX", "boxY", "boxZ", "arc",
    // "placementMode", the three references, "m_MeshMaterialIndex", "m_MeshNormalOffset",
    // "m_UseMeshMaterialIndex", "m_UseMeshColors", "randomDirection"; version 2. Version-1
    // cone bases read with randomDirection on.
    static const char* GetTypeString() { return "ShapeModule"; }
    VORLA_DECLARE_PARTICLE_TRANSFER

    int32_t type; // ParticleShapeType
    float radius;
    float angle; // cone half-angle, degrees
    float length;
    float boxX;
    float boxY;
    float boxZ;
    float arc; // degrees
    int32_t placementMode;
    int32_t m_Mesh;                // PPtr<Mesh>
    int32_t m_MeshRenderer;        // PPtr<MeshRenderer>
    int32_t m_SkinnedMeshRenderer; // PPtr<SkinnedMeshRenderer>
    int32_t m_MeshMaterialIndex;
    float m_MeshNormalOffset;
    bool m_UseMeshMaterialIndex;
    bool m_UseMeshColors;
    bool randomDirection;
    XorshiftRandom random;

private:
    template <class TransferFunction> void TransferFields(TransferFunction& transfer);
    void StartOnMesh(const ParticleRuntimeState& state, ParticleArrays& particles, const Matrix4x4f& emitter,
                     uint64_t first, bool setAxis);

    MeshShapeState* m_MeshState; // never null
};
