#include "Runtime/particles/modules/ShapeModule.h"

ShapeModule::ShapeModule()
    : ParticleSystemModule(true), type(kShapeConeBase), radius(1.0f), angle(25.0f), length(5.0f), boxX(1.0f),
      boxY(1.0f), boxZ(1.0f), arc(360.0f), placementMode(0), m_Mesh(0), m_MeshRenderer(0), m_SkinnedMeshRenderer(0),
      m_MeshMaterialIndex(0), m_MeshNormalOffset(0.0f), m_UseMeshMaterialIndex(false), m_UseMeshColors(true),
      randomDirection(false)
{
}
