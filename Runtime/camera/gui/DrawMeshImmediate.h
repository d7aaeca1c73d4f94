// Draws a small mesh (text meshes and the like) with the current matrices through the
// device's dynamic vertex buffer, without uploading the mesh itself.
#pragma once

class Mesh;
class VertexFormat;
struct ChannelAssigns;

// Position, 8-bit colour and first texture coordinate of every vertex of submesh 0 as
// triangles; meshes whose channels are not in those formats, or with more than 65535
// vertices, draw nothing.
void DrawMeshImmediate(const ChannelAssigns& channels, const Mesh& mesh, VertexFormat* format);
