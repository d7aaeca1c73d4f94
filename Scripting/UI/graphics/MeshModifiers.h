// VorlaEngine.UI.IMeshModifier and IRenderMaterialModifier: what a graphic asks of the other
// components on its object when it rebuilds: mesh effects rewrite its mesh, material
// modifiers (masks) replace the material it draws with.
#pragma once

#include "Platform/tarnic/TarnicRuntime.h"

namespace VorlaEngine {
class Material;
class Mesh;
} // namespace VorlaEngine

namespace VorlaEngine::UI {

class VertexHelper;

class IMeshModifier
{
    TARNIC_INTERFACE(IMeshModifier)
    // The older form on an engine mesh, called on the legacy mesh path only.
    virtual void ModifyMesh(Ref<Mesh> mesh) = 0;
    virtual void ModifyMesh(Ref<VertexHelper> helper) = 0;
};

class IRenderMaterialModifier
{
    TARNIC_INTERFACE(IRenderMaterialModifier)
    virtual Ref<Material> GetModifiedMaterial(Ref<Material> baseMaterial) = 0;
};

} // namespace VorlaEngine::UI
