#pragma once

#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/BaseObject.h"

// A new empty mesh, registered with the object store.
inline Mesh* NewMesh()
{
    return static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
}
