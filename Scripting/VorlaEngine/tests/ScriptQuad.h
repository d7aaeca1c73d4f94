// Test helper: a quad mesh built as a script builds one, through its vertices and
// triangles (two triangles over the corners (-h, -h) to (h, h) in the z = 0 plane).
#pragma once

#include "Scripting/VorlaEngine/rendering/Mesh.h"

inline Ref<VorlaEngine::Mesh> MakeScriptQuad(float half)
{
    using VorlaEngine::Vector3;
    Ref<VorlaEngine::Mesh> mesh = TarnicNew<VorlaEngine::Mesh>();
    Ref<Array<Vector3>> vertices = Array<Vector3>::New(4);
    vertices->Data()[0] = Vector3(-half, -half, 0);
    vertices->Data()[1] = Vector3(-half, half, 0);
    vertices->Data()[2] = Vector3(half, -half, 0);
    vertices->Data()[3] = Vector3(half, half, 0);
    mesh->set_vertices(vertices);
    Ref<Array<int32_t>> triangles = Array<int32_t>::New(6);
    const int32_t corners[] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i)
        triangles->Data()[i] = corners[i];
    mesh->set_triangles(triangles);
    return mesh;
}
