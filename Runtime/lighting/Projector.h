// Projectors cast a material onto the renderers inside their frustum (blob shadows,
// decals). No projector component is registered: code puts projectors in the render
// manager's list, and for every camera each listed projector the camera may see adds one
// callback node to the camera's render nodes, which redraws the renderers it touches with
// the projector's material and the projector matrices ("vorla_Projector",
// "vorla_ProjectorDistance", "vorla_ProjectorClip", each times the renderer's
// local-to-world matrix).
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/objects/references/PPtr.h"

class GameObject;
class Material;
class RenderNodeQueue;
class ShaderPassState;
class SharedMaterialData;
struct PageBuffer;
struct RenderNode;

// What a projector's node draws with, in the queue's per-frame memory with the indices of
// the renderer nodes it touches.
struct ProjectorDrawData
{
    int32_t materialID = 0;
    SharedMaterialData* sharedMaterial = nullptr; // one reference, dropped with the node
    Matrix4x4f projectorMatrix;                   // x, y over [0, 1] across the frustum (divided by w)
    Matrix4x4f distanceMatrix;                    // x = local depth / far
    Matrix4x4f clipMatrix;                        // x = (depth - near) / (far - near)
    Matrix4x4f cullingMatrix;                     // the frustum's clip matrix
    int32_t subShaderIndex = 0;
    int32_t passCount = 0;
    uint32_t nodeCount = 0;
    const uint32_t* nodes = nullptr;
};

struct Projector
{
    // The game object whose layer and transform the projector takes.
    GameObject* gameObject = nullptr;
    float nearClipPlane = 0.1f;
    float farClipPlane = 100.0f;
    float fieldOfView = 60.0f; // degrees, vertical
    float aspectRatio = 1.0f;
    bool orthographic = false;
    float orthographicSize = 10.0f;
    uint32_t ignoreLayers = 0;
    PPtr<Material> material;

    // Adds the projector's node at nodeIndex for the renderer nodes [0, rendererNodeCount)
    // of the array when it has a material, the render manager's current camera sees its
    // layer and draws without a replacement shader, and a renderer outside ignoreLayers is
    // inside its frustum: 1, else 0 (nothing written).
    uint32_t AddRenderNode(int32_t nodeLayer, uint32_t nodeIndex, RenderNode* nodes, uint32_t rendererNodeCount,
                           PageBuffer& perFrame, bool replacementShader) const;
};

// The four matrices and the pass count of subshader 0 of the material's shader.
void ComputeProjectorMatrices(const Projector& projector, Material& material, ProjectorDrawData& data);
// The node's draw: every touched renderer again with each pass of the projector's material,
// but not its submeshes whose shader carries the ignore-projector tag.
void RenderProjectorNode(const RenderNodeQueue& queue, uint32_t nodeIndex, const ShaderPassState& state,
                         int32_t subsetIndex);
// The material a projector node draws with, null when it is gone.
Material* GetProjectorNodeMaterial(const RenderNode& node);
