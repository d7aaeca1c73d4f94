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
    // A flat ring in the x-y plane instead (outer radius size[0], inner size[1]): 30 steps of an
    // inner and an outer vertex (60 vertices, uv x the turn 0-1), drawn by "Vorla/Vertex Ring":
    // the vertex colours, and the part of the turn up to "_VorlaAmount" in "_Color" (a negative
    // amount a: up to 1 + a; 0: none). Meshes made at run time with colours draw with it too.
    bool ring = false;
    float size[3] = {1, 1, 1};
    float color[4] = {1, 1, 1, 1};
};

extern const char kFlatMeshShaderName[];
// The mesh art's objects into assets (assets.flatMesh set: its shader is written by
// AddSampleSharedAsset).
bool MakeMeshArtAssets(SampleSharedAssets& assets, const MeshArt& art, std::string* error);
// The compiled shader of mesh art into a writer.
bool AddFlatMeshShader(SerializedFileWriter& writer, int64_t localID, class Shader& shader, bool ring = false);

// A stage's skybox ("sky" art): a material of "Vorla/Stage Skybox", which the engine draws on its
// skybox sphere: a gradient from "_Horizon" to "_Zenith" above the horizon and from "_Horizon"
// to "_Nadir" below, crossed by faint streaks and stars fixed in the sky, turned about the
// vertical by "_VorlaSkyValue" degrees and multiplied by twice "_VorlaSkyTint" (so the tint's
// neutral grey (0.5, 0.5, 0.5) shows the colours as given). Objects, in order: 1 shader,
// 2 material.
struct SkyArt
{
    std::string name;
    float horizon[4] = {0.3f, 0.35f, 0.5f, 1};
    float zenith[4] = {0.05f, 0.1f, 0.3f, 1};
    float nadir[4] = {0.02f, 0.02f, 0.08f, 1};
    float tint[4] = {0.5f, 0.5f, 0.5f, 1};
    float value = 0;
};

extern const char kSkyShaderName[];
// The sky art's objects into assets (assets.sky set: its shader is written by
// AddSampleSharedAsset).
bool MakeSkyArtAssets(SampleSharedAssets& assets, const SkyArt& art, std::string* error);
// The compiled shader of sky art into a writer.
bool AddSkyShader(SerializedFileWriter& writer, int64_t localID, class Shader& shader);
