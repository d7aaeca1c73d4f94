// MeshFilter (class 33): names the mesh of a GameObject and keeps the MeshRenderer on the
// same GameObject told of it; the renderer draws whatever the filter names. It also hands
// out a per-filter copy of its mesh for callers that modify the mesh.
#pragma once

#include "Runtime/objects/gameobject/Component.h"

class Mesh;

class MeshFilter : public Component
{
    VORLA_OBJECT_CLASS(MeshFilter, Component, 33)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    MeshFilter(MemoryLabel label, CreationMode mode);

    static void InitializeClass();

    void AwakeAfterLoad(int mode) override;

    // Stores the id and passes it to the GameObject's MeshRenderer, when there is one.
    void SetSharedMesh(int32_t meshID);
    int32_t GetSharedMesh() const { return m_Mesh; }
    // This filter's own copy of its mesh (made on first use); the filter then names it.
    Mesh* GetInstantiatedMesh();
    void SetInstantiatedMesh(Mesh* mesh);
    // Gives the renderer the filter's mesh when it names another one.
    void AssignMeshToRenderer();

private:
    int32_t m_Mesh; // PPtr<Mesh>
};
