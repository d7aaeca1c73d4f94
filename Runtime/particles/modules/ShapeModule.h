// ShapeModule: the emission shape: where new particles start and which way they leave.
// Its defaults are re-applied when the system is reset; its work and stored form come
// with the module's own code.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/XorshiftRandom.h"
#include "Runtime/particles/modules/ParticleSystemModule.h"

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

class ShapeModule : public ParticleSystemModule
{
public:
    ShapeModule();
    void ResetRandomSeed(uint32_t seed) { random.SetSeed(seed); }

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
};
