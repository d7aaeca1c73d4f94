// The deferred paths' built-in assets: our own light-volume meshes (icosahedron, subdivided
// icosphere, square pyramid) and unit cube, and our own GLSL ES 3 shaders for deferred
// shading, deferred reflections, the depth-normals combine, the light pre-pass lighting and
// the volume stencil marks.
//
// The G-buffer layout these shaders read (and a deferred surface pass writes): target 0 the
// albedo (rgb) and reflectivity (a); target 1 the surface's view depth over the far plane,
// packed into rgb (8 bits each, most significant first); target 2 the world normal as
// n * 0.5 + 0.5; target 3 the emitted and ambient light (HDR: as it is; LDR: exp2(-light)).
#pragma once

#include <string>
#include <vector>

struct BuiltinShaderSource;
class Object;
class SerializedFileWriter;

// "Hidden/Internal-DeferredShading", "Hidden/Internal-DeferredReflections",
// "Hidden/Internal-CombineDepthNormals", "Hidden/Internal-PrePassLighting",
// "Hidden/Internal-StencilWrite".
void AddDeferredShaderSources(std::vector<BuiltinShaderSource>& sources);
// "Cube.fbx", "icosahedron.fbx", "icosphere.fbx", "pyramid.fbx" at their table ids.
bool AddBuiltinMeshes(SerializedFileWriter& writer, std::vector<Object*>& made, std::string* error);
