#include "Runtime/lighting/Projector.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/renderers/RenderNode.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/camera/renderloops/RenderNodeSetup.h"
#include "Runtime/foundation/geometry/Intersection.h"
#include "Runtime/foundation/geometry/Plane.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/materials/SharedMaterialData.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"

namespace {

constexpr BuiltinShaderMatrixParam kProjectorMatrixParam = static_cast<BuiltinShaderMatrixParam>(11);
constexpr BuiltinShaderMatrixParam kProjectorDistanceParam = static_cast<BuiltinShaderMatrixParam>(12);
constexpr BuiltinShaderMatrixParam kProjectorClipParam = static_cast<BuiltinShaderMatrixParam>(13);

// The identity with its first row (0, 0, 1, 0): x takes the local depth.
Matrix4x4f DepthToX()
{
    Matrix4x4f m;
    m.Get(0, 0) = 0.0f;
    m.Get(0, 2) = 1.0f;
    return m;
}

Matrix4x4f Scale(const Vector3f& s)
{
    Matrix4x4f m;
    m.SetScale(s);
    return m;
}

Matrix4x4f Translate(const Vector3f& t)
{
    Matrix4x4f m;
    m.SetTranslate(t);
    return m;
}

void ReleaseProjectorNode(RenderNode* nodes, uint32_t nodeIndex)
{
    ProjectorDrawData* data = static_cast<ProjectorDrawData*>(nodes[nodeIndex].rendererData);
    if (data != nullptr && data->sharedMaterial != nullptr) {
        data->sharedMaterial->Release();
        data->sharedMaterial = nullptr;
    }
}

bool IgnoresProjectors(const RenderNodeMaterial& slot)
{
    const Shader* shader = slot.sharedMaterialData != nullptr ? slot.sharedMaterialData->GetLiveShader() : nullptr;
    const ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr && runtime->ignoreProjector;
}

} // namespace

void ComputeProjectorMatrices(const Projector& projector, Material& material, ProjectorDrawData& data)
{
    const Transform* transform = projector.gameObject != nullptr ? projector.gameObject->GetTransform() : nullptr;
    const Matrix4x4f worldToLocal =
        transform != nullptr ? transform->GetWorldToLocalMatrixWithoutScale() : Matrix4x4f();
    const float nearClip = projector.nearClipPlane, farClip = projector.farClipPlane;
    Matrix4x4f projection;
    if (projector.orthographic) {
        const float halfHeight = projector.orthographicSize, halfWidth = halfHeight * projector.aspectRatio;
        projection.SetOrtho(-halfWidth, halfWidth, -halfHeight, halfHeight, nearClip, farClip);
    } else {
        projection.SetPerspective(projector.fieldOfView, projector.aspectRatio, nearClip, farClip);
    }
    // The projection looks down -z, the projector down its +z.
    const Matrix4x4f flip = Scale(Vector3f(1.0f, 1.0f, -1.0f));
    data.projectorMatrix =
        Translate(Vector3f(0.5f, 0.5f, 0.0f)) * projection * flip * Scale(Vector3f(0.5f, 0.5f, 1.0f)) * worldToLocal;
    data.distanceMatrix = DepthToX() * Scale(Vector3f(1.0f / farClip, 1.0f / farClip, 1.0f / farClip)) * worldToLocal;
    const float range = 1.0f / (farClip - nearClip);
    data.clipMatrix =
        DepthToX() * Scale(Vector3f(range, range, range)) * Translate(Vector3f(0.0f, 0.0f, -nearClip)) * worldToLocal;
    data.cullingMatrix = projection * flip * worldToLocal;
    data.subShaderIndex = 0;
    data.passCount = material.GetPassCount();
}

uint32_t Projector::AddRenderNode(int32_t nodeLayer, uint32_t nodeIndex, RenderNode* nodes, uint32_t rendererNodeCount,
                                  PageBuffer& perFrame, bool replacementShader) const
{
    Material* projected = material.Get();
    if (projected == nullptr || gameObject == nullptr || replacementShader)
        return 0;
    RenderManager* renderManager = GetRenderManagerPtr();
    const Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    if (camera == nullptr || (camera->GetCullingMask() & (1u << gameObject->GetLayer())) == 0)
        return 0;

    ProjectorDrawData data;
    ComputeProjectorMatrices(*this, *projected, data);
    float planes[6][4];
    ExtractProjectionPlanes(data.cullingMatrix, planes);
    Plane frustum[6];
    for (int p = 0; p < 6; ++p)
        frustum[p] = Plane(planes[p][0], planes[p][1], planes[p][2], planes[p][3]);
    uint32_t count = 0;
    for (uint32_t i = 0; i < rendererNodeCount; ++i)
        if (nodes[i].nodeKind == kRenderNodeKindRenderer && (ignoreLayers & (1u << (nodes[i].layer & 31))) == 0 &&
            IntersectAABBFrustum(nodes[i].worldAABB, frustum))
            ++count;
    if (count == 0)
        return 0;

    // The touched node indices (a block of whole 8 bytes), then the record.
    const size_t indexBytes = (count * sizeof(uint32_t) + 7) & ~size_t(7);
    uint8_t* block = static_cast<uint8_t*>(AllocateFromPageBuffer(perFrame, indexBytes + sizeof(ProjectorDrawData)));
    if (block == nullptr)
        return 0;
    uint32_t* indices = reinterpret_cast<uint32_t*>(block);
    uint32_t written = 0;
    for (uint32_t i = 0; i < rendererNodeCount; ++i)
        if (nodes[i].nodeKind == kRenderNodeKindRenderer && (ignoreLayers & (1u << (nodes[i].layer & 31))) == 0 &&
            IntersectAABBFrustum(nodes[i].worldAABB, frustum))
            indices[written++] = i;
    data.materialID = projected->GetInstanceID();
    data.sharedMaterial = projected->AcquireSharedMaterialData();
    data.nodeCount = count;
    data.nodes = indices;
    ProjectorDrawData* record = new (block + indexBytes) ProjectorDrawData(data);

    RenderNode& node = nodes[nodeIndex];
    ClearCallbackNode(node, nodeLayer);
    node.drawCallback = &RenderProjectorNode;
    node.cleanupCallback = &ReleaseProjectorNode;
    node.rendererData = record;
    return 1;
}

Material* GetProjectorNodeMaterial(const RenderNode& node)
{
    const ProjectorDrawData* data = static_cast<const ProjectorDrawData*>(node.rendererData);
    Object* object = data != nullptr ? Object::IDToPointer(data->materialID) : nullptr;
    return object != nullptr && object->GetClassID() == Material::kClassID ? static_cast<Material*>(object) : nullptr;
}

void RenderProjectorNode(const RenderNodeQueue& queue, uint32_t nodeIndex, const ShaderPassState& state, int32_t)
{
    const RenderNode* nodes = queue.GetNodes();
    const ProjectorDrawData* data = static_cast<const ProjectorDrawData*>(nodes[nodeIndex].rendererData);
    Material* material = GetProjectorNodeMaterial(nodes[nodeIndex]);
    if (data == nullptr || material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    for (uint32_t n = 0; n < data->nodeCount; ++n) {
        const uint32_t index = data->nodes[n];
        const RenderNode& node = nodes[index];
        if (node.drawCallback == nullptr)
            continue;
        params.SetMatrixParam(kProjectorMatrixParam, data->projectorMatrix * node.worldMatrix);
        params.SetMatrixParam(kProjectorDistanceParam, data->distanceMatrix * node.worldMatrix);
        params.SetMatrixParam(kProjectorClipParam, data->clipMatrix * node.worldMatrix);
        for (int32_t pass = 0; pass < data->passCount; ++pass) {
            // Each pass starts from the renderer's state again.
            ShaderPassState passState(state);
            if (material->SetPass(pass, passState, data->subShaderIndex) == nullptr)
                continue;
            SetObjectMatrix(node.worldMatrix, node.transformType);
            for (int32_t m = 0; m < node.materialCount; ++m) {
                if (IgnoresProjectors(node.materials[m]))
                    continue;
                node.drawCallback(queue, index, passState, node.subsetIndices != nullptr ? node.subsetIndices[m] : 0);
            }
        }
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
