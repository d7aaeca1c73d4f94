// Placeholder scenery meshes for the stage scenes ("flat-mesh" art): a box or a flat plane of
// a given size in one colour, drawn by an unlit shader that shades faces by their normal and
// draws faint stripes that the scenery layers' texture offset ("_VorlaOffset") scrolls; the
// colour is the material's "_Color", which a layer's property block tints. Objects, in order:
// 1 mesh, 2 shader, 3 material.
#pragma once

#include <string>

#include "Tools/data-builder/SampleLevel.h"

struct MeshArt
{
    std::string name;
    bool plane = false; // a plane facing up (x by z) instead of a box
    float size[3] = {1, 1, 1};
    float color[4] = {1, 1, 1, 1};
};

extern const char kFlatMeshShaderName[];
// The mesh art's objects into assets (assets.flatMesh set: its shader is written by
// AddSampleSharedAsset).
bool MakeMeshArtAssets(SampleSharedAssets& assets, const MeshArt& art, std::string* error);
// The compiled shader of mesh art into a writer.
bool AddFlatMeshShader(SerializedFileWriter& writer, int64_t localID, class Shader& shader);
