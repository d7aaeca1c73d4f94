// The stored layouts of the engine's classes: each class's type tree, as the stored-file
// writer generates it, node by node against the layout the class's files are written in
// (field order, type names, byte sizes, versions, meta flags). A class whose tree differs
// gets another type hash, and a file stored in its layout without type trees is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/transfer/TransferUtility.h"
#include "Runtime/serialization/transfer/TransferFlags.h"
#include "Runtime/serialization/typetree/TypeTree.h"

namespace {

// One node: its depth under the root, type, name, byte size (-1 variable), version and
// meta flags, as "depth type name size version flags" (flags in hex).
std::string NodeRow(const TypeTree& tree, uint32_t index)
{
    const TypeTreeIterator node(&tree, index);
    const TypeTreeNode& n = node.GetNode();
    char text[512];
    std::snprintf(text, sizeof(text), "%d %s %s %d %d 0x%x", n.m_Level, node.Type(), node.Name(), n.m_ByteSize,
                  n.m_Version, n.m_MetaFlag);
    return text;
}

std::vector<std::string> GeneratedRows(const char* className)
{
    std::vector<std::string> rows;
    const int32_t classID = StringToClassID(className);
    if (classID < 0)
        return rows;
    Object* object = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateUnregistered);
    if (object == nullptr)
        return rows;
    TypeTree tree(kMemLabelTempAlloc);
    GenerateTypeTree(*object, tree, kTransferSerializedFile);
    DeleteObjectStorage(object);
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
        rows.push_back(NodeRow(tree, i));
    return rows;
}

// Which nodes of a class's tree a case gives: all of them, the root and its fields (depth
// 0 and 1), or the class's own fields after its base class's (the last rows).
enum class Span
{
    kWhole,
    kTopLevel,
    kTail,
};

struct LayoutCase
{
    const char* className;
    Span span;
    std::vector<std::string> rows;
};

std::vector<std::string> Select(const std::vector<std::string>& all, Span span, size_t tailCount)
{
    std::vector<std::string> out;
    if (span == Span::kTail) {
        if (all.size() >= tailCount)
            out.assign(all.end() - static_cast<std::ptrdiff_t>(tailCount), all.end());
        return out;
    }
    for (const std::string& row : all)
        if (span == Span::kWhole || row[0] == '0' || row[0] == '1')
            out.push_back(row);
    return out;
}

// Rows: "depth type name byteSize version metaFlags". 0x4000 marks the node the stream
// aligns after, 0x8000 a node with such a node inside; a child inherits its parent's flags.
const LayoutCase kCases[] = {
    // PhysicsManager (class version 2): gravity with the editor-hidden 0x800 and the
    // vector's flow flag, the default material and bounce threshold 0x800, the matrix 1.
    {"PhysicsManager",
     Span::kWhole,
     {
         "0 PhysicsManager Base -1 2 0x8000",
         "1 Vector3f m_Gravity 12 1 0x200800",
         "2 float x 4 1 0x200800",
         "2 float y 4 1 0x200800",
         "2 float z 4 1 0x200800",
         "1 PPtr<PhysicMaterial> m_DefaultMaterial 12 1 0x800",
         "2 int m_FileID 4 1 0x801",
         "2 SInt64 m_PathID 8 1 0x801",
         "1 float m_BounceThreshold 4 1 0x800",
         "1 float m_SleepThreshold 4 1 0x0",
         "1 float m_DefaultContactOffset 4 1 0x0",
         "1 int m_SolverIterationCount 4 1 0x0",
         "1 int m_SolverVelocityIterations 4 1 0x0",
         "1 bool m_QueriesHitTriggers 1 1 0x0",
         "1 bool m_EnableAdaptiveForce 1 1 0x4000",
         "1 vector m_LayerCollisionMatrix -1 1 0x1",
         "2 Array Array -1 1 0x1",
         "3 int size 4 1 0x1",
         "3 unsigned int data 4 1 0x1",
     }},
    // Physics2DSettings (class version 2): gravity with the flow flag, the Box2D tuning
    // values, three switches aligned, the matrix 1.
    {"Physics2DSettings",
     Span::kWhole,
     {
         "0 Physics2DSettings Base -1 2 0x8000",
         "1 Vector2f m_Gravity 8 1 0x200000",
         "2 float x 4 1 0x200000",
         "2 float y 4 1 0x200000",
         "1 PPtr<PhysicsMaterial2D> m_DefaultMaterial 12 1 0x0",
         "2 int m_FileID 4 1 0x1",
         "2 SInt64 m_PathID 8 1 0x1",
         "1 int m_VelocityIterations 4 1 0x0",
         "1 int m_PositionIterations 4 1 0x0",
         "1 float m_VelocityThreshold 4 1 0x0",
         "1 float m_MaxLinearCorrection 4 1 0x0",
         "1 float m_MaxAngularCorrection 4 1 0x0",
         "1 float m_MaxTranslationSpeed 4 1 0x0",
         "1 float m_MaxRotationSpeed 4 1 0x0",
         "1 float m_MinPenetrationForPenalty 4 1 0x0",
         "1 float m_BaumgarteScale 4 1 0x0",
         "1 float m_BaumgarteTimeOfImpactScale 4 1 0x0",
         "1 float m_TimeToSleep 4 1 0x0",
         "1 float m_LinearSleepTolerance 4 1 0x0",
         "1 float m_AngularSleepTolerance 4 1 0x0",
         "1 bool m_QueriesHitTriggers 1 1 0x0",
         "1 bool m_QueriesStartInColliders 1 1 0x0",
         "1 bool m_ChangeStopsCallbacks 1 1 0x4000",
         "1 vector m_LayerCollisionMatrix -1 1 0x1",
         "2 Array Array -1 1 0x1",
         "3 int size 4 1 0x1",
         "3 unsigned int data 4 1 0x1",
     }},
    // RectTransform: after the Transform fields, five Vector2f fields with the flow flag.
    {"RectTransform",
     Span::kTail,
     {
         "1 Vector2f m_AnchorMin 8 1 0x200000",
         "2 float x 4 1 0x200000",
         "2 float y 4 1 0x200000",
         "1 Vector2f m_AnchorMax 8 1 0x200000",
         "2 float x 4 1 0x200000",
         "2 float y 4 1 0x200000",
         "1 Vector2f m_AnchoredPosition 8 1 0x200000",
         "2 float x 4 1 0x200000",
         "2 float y 4 1 0x200000",
         "1 Vector2f m_SizeDelta 8 1 0x200000",
         "2 float x 4 1 0x200000",
         "2 float y 4 1 0x200000",
         "1 Vector2f m_Pivot 8 1 0x200000",
         "2 float x 4 1 0x200000",
         "2 float y 4 1 0x200000",
     }},
    // Mesh (version 8): every top-level field carries 1, the name among them. The aligned
    // byte arrays carry the align mark on their "vector" node, where the engine marks every
    // aligned array (the stream pads at the same place).
    {"Mesh",
     Span::kTopLevel,
     {
         "0 Mesh Base -1 8 0x8000",
         "1 string m_Name -1 1 0x8001",
         "1 vector m_SubMeshes -1 1 0x1",
         "1 BlendShapeData m_Shapes -1 1 0x8001",
         "1 vector m_BindPose -1 1 0x1",
         "1 vector m_BoneNameHashes -1 1 0x1",
         "1 unsigned int m_RootBoneNameHash 4 1 0x1",
         "1 UInt8 m_MeshCompression 1 1 0x1",
         "1 bool m_IsReadable 1 1 0x1",
         "1 bool m_KeepVertices 1 1 0x1",
         "1 bool m_KeepIndices 1 1 0x4001",
         "1 vector m_IndexBuffer -1 1 0x4001",
         "1 vector m_Skin -1 1 0x1",
         "1 VertexData m_VertexData -1 1 0xc001",
         "1 CompressedMesh m_CompressedMesh -1 1 0x8001",
         "1 AABB m_LocalAABB 24 1 0x1",
         "1 int m_MeshUsageFlags 4 1 0x1",
         "1 vector m_BakedConvexCollisionMesh -1 1 0x4001",
         "1 vector m_BakedTriangleCollisionMesh -1 1 0x4001",
     }},
    // TimeManager: three floats after the manager part, each 0x800.
    {"TimeManager",
     Span::kWhole,
     {
         "0 TimeManager Base 12 1 0x0",
         "1 float Fixed Timestep 4 1 0x800",
         "1 float Maximum Allowed Timestep 4 1 0x800",
         "1 float m_TimeScale 4 1 0x800",
     }},
    // TagManager (version 2): the tag and layer names 0x800, then the sorting layers.
    {"TagManager",
     Span::kWhole,
     {
         "0 TagManager Base -1 2 0x8000",
         "1 vector tags -1 1 0x8800",
         "2 Array Array -1 1 0x8800",
         "3 int size 4 1 0x800",
         "3 string data -1 1 0x8800",
         "4 Array Array -1 1 0x4801",
         "5 int size 4 1 0x801",
         "5 char data 1 1 0x801",
         "1 vector layers -1 1 0x8800",
         "2 Array Array -1 1 0x8800",
         "3 int size 4 1 0x800",
         "3 string data -1 1 0x8800",
         "4 Array Array -1 1 0x4801",
         "5 int size 4 1 0x801",
         "5 char data 1 1 0x801",
         "1 vector m_SortingLayers -1 1 0x8000",
         "2 Array Array -1 1 0x8000",
         "3 int size 4 1 0x0",
         "3 SortingLayerEntry data -1 1 0x8000",
         "4 string name -1 1 0x8000",
         "5 Array Array -1 1 0x4001",
         "6 int size 4 1 0x1",
         "6 char data 1 1 0x1",
         "4 unsigned int uniqueID 4 1 0x0",
     }},
    // QualitySettings (version 5): the levels (version 2) 0x800, their flags aligned after
    // the fourth bool and the last int; the stripped level last, flags 0.
    {"QualitySettings",
     Span::kWhole,
     {
         "0 QualitySettings Base -1 5 0x8000",
         "1 int m_CurrentQuality 4 1 0x800",
         "1 vector m_QualitySettings -1 1 0x8800",
         "2 Array Array -1 1 0x8800",
         "3 int size 4 1 0x800",
         "3 QualitySetting data -1 2 0x8800",
         "4 string name -1 1 0x8800",
         "5 Array Array -1 1 0x4801",
         "6 int size 4 1 0x801",
         "6 char data 1 1 0x801",
         "4 int pixelLightCount 4 1 0x800",
         "4 int shadows 4 1 0x800",
         "4 int shadowResolution 4 1 0x800",
         "4 int shadowProjection 4 1 0x800",
         "4 int shadowCascades 4 1 0x800",
         "4 float shadowDistance 4 1 0x800",
         "4 float shadowNearPlaneOffset 4 1 0x800",
         "4 float shadowCascade2Split 4 1 0x800",
         "4 Vector3f shadowCascade4Split 12 1 0x200800",
         "5 float x 4 1 0x200800",
         "5 float y 4 1 0x200800",
         "5 float z 4 1 0x200800",
         "4 int blendWeights 4 1 0x800",
         "4 int textureQuality 4 1 0x800",
         "4 int anisotropicTextures 4 1 0x800",
         "4 int antiAliasing 4 1 0x800",
         "4 bool softParticles 1 1 0x800",
         "4 bool softVegetation 1 1 0x801",
         "4 bool realtimeReflectionProbes 1 1 0x800",
         "4 bool billboardsFaceCameraPosition 1 1 0x4800",
         "4 int vSyncCount 4 1 0x800",
         "4 float lodBias 4 1 0x800",
         "4 int maximumLODLevel 4 1 0x800",
         "4 int particleRaycastBudget 4 1 0x800",
         "4 int asyncUploadTimeSlice 4 1 0x800",
         "4 int asyncUploadBufferSize 4 1 0x4800",
         "1 int m_StrippedMaximumLODLevel 4 1 0x0",
     }},
    // Light (version 7) after the Behaviour fields: the halo aligned, the baked index 0x800001
    // aligned after it, the culling mask a version-2 bit field, the area size flow-flagged.
    {"Light",
     Span::kWhole,
     {
         "0 Light Base 130 7 0x8000",
         "1 PPtr<GameObject> m_GameObject 12 1 0x10041",
         "2 int m_FileID 4 1 0x10041",
         "2 SInt64 m_PathID 8 1 0x10041",
         "1 UInt8 m_Enabled 1 1 0x4101",
         "1 int m_Type 4 1 0x800",
         "1 ColorRGBA m_Color 16 1 0x800",
         "2 float r 4 1 0x800",
         "2 float g 4 1 0x800",
         "2 float b 4 1 0x800",
         "2 float a 4 1 0x800",
         "1 float m_Intensity 4 1 0x0",
         "1 float m_Range 4 1 0x800",
         "1 float m_SpotAngle 4 1 0x800",
         "1 float m_CookieSize 4 1 0x0",
         "1 ShadowSettings m_Shadows 28 1 0x0",
         "2 int m_Type 4 1 0x0",
         "2 int m_Resolution 4 1 0x0",
         "2 int m_CustomResolution 4 1 0x0",
         "2 float m_Strength 4 1 0x0",
         "2 float m_Bias 4 1 0x0",
         "2 float m_NormalBias 4 1 0x0",
         "2 float m_NearPlane 4 1 0x0",
         "1 PPtr<Texture> m_Cookie 12 1 0x0",
         "2 int m_FileID 4 1 0x1",
         "2 SInt64 m_PathID 8 1 0x1",
         "1 bool m_DrawHalo 1 1 0x4800",
         "1 int m_BakedIndex 4 1 0x804001",
         "1 PPtr<Flare> m_Flare 12 1 0x0",
         "2 int m_FileID 4 1 0x1",
         "2 SInt64 m_PathID 8 1 0x1",
         "1 int m_RenderMode 4 1 0x0",
         "1 BitField m_CullingMask 4 2 0x0",
         "2 unsigned int m_Bits 4 1 0x400001",
         "1 int m_Lightmapping 4 1 0x0",
         "1 Vector2f m_AreaSize 8 1 0x200000",
         "2 float x 4 1 0x200000",
         "2 float y 4 1 0x200000",
         "1 float m_BounceIntensity 4 1 0x0",
     }},
    // Canvas (version 2) after the Behaviour fields: four bools, a float aligned after them.
    {"Canvas",
     Span::kWhole,
     {
         "0 Canvas Base 48 2 0x8000",
         "1 PPtr<GameObject> m_GameObject 12 1 0x10041",
         "2 int m_FileID 4 1 0x10041",
         "2 SInt64 m_PathID 8 1 0x10041",
         "1 UInt8 m_Enabled 1 1 0x4101",
         "1 int m_RenderMode 4 1 0x0",
         "1 PPtr<Camera> m_Camera 12 1 0x0",
         "2 int m_FileID 4 1 0x1",
         "2 SInt64 m_PathID 8 1 0x1",
         "1 float m_PlaneDistance 4 1 0x0",
         "1 bool m_PixelPerfect 1 1 0x0",
         "1 bool m_ReceivesEvents 1 1 0x0",
         "1 bool m_OverrideSorting 1 1 0x0",
         "1 bool m_OverridePixelPerfect 1 1 0x0",
         "1 float m_SortingBucketNormalizedSize 4 1 0x4000",
         "1 int m_SortingLayerID 4 1 0x0",
         "1 SInt16 m_SortingOrder 2 1 0x0",
         "1 SInt8 m_TargetDisplay 1 1 0x0",
     }},
    // Material (version 6): the shader, the keywords string, flags, queue and tag map, then
    // the saved properties (version 2): textures with scale and offset, floats, colours.
    {"Material",
     Span::kWhole,
     {
         "0 Material Base -1 6 0x8000",
         "1 string m_Name -1 1 0x8000",
         "2 Array Array -1 1 0x4001",
         "3 int size 4 1 0x1",
         "3 char data 1 1 0x1",
         "1 PPtr<Shader> m_Shader 12 1 0x0",
         "2 int m_FileID 4 1 0x1",
         "2 SInt64 m_PathID 8 1 0x1",
         "1 string m_ShaderKeywords -1 1 0x8000",
         "2 Array Array -1 1 0x4001",
         "3 int size 4 1 0x1",
         "3 char data 1 1 0x1",
         "1 unsigned int m_LightmapFlags 4 1 0x0",
         "1 int m_CustomRenderQueue 4 1 0x0",
         "1 map stringTagMap -1 1 0x8000",
         "2 Array Array -1 1 0x8000",
         "3 int size 4 1 0x0",
         "3 pair data -1 1 0x8000",
         "4 string first -1 1 0x8000",
         "5 Array Array -1 1 0x4001",
         "6 int size 4 1 0x1",
         "6 char data 1 1 0x1",
         "4 string second -1 1 0x8000",
         "5 Array Array -1 1 0x4001",
         "6 int size 4 1 0x1",
         "6 char data 1 1 0x1",
         "1 VorlaPropertySheet m_SavedProperties -1 2 0x8000",
         "2 map m_TexEnvs -1 1 0x8000",
         "3 Array Array -1 1 0x8000",
         "4 int size 4 1 0x0",
         "4 pair data -1 1 0x8000",
         "5 FastPropertyName first -1 1 0x8000",
         "6 string name -1 1 0x8000",
         "7 Array Array -1 1 0x4001",
         "8 int size 4 1 0x1",
         "8 char data 1 1 0x1",
         "5 VorlaTexEnv second 28 1 0x0",
         "6 PPtr<Texture> m_Texture 12 1 0x0",
         "7 int m_FileID 4 1 0x1",
         "7 SInt64 m_PathID 8 1 0x1",
         "6 Vector2f m_Scale 8 1 0x0",
         "7 float x 4 1 0x0",
         "7 float y 4 1 0x0",
         "6 Vector2f m_Offset 8 1 0x0",
         "7 float x 4 1 0x0",
         "7 float y 4 1 0x0",
         "2 map m_Floats -1 1 0x8000",
         "3 Array Array -1 1 0x8000",
         "4 int size 4 1 0x0",
         "4 pair data -1 1 0x8000",
         "5 FastPropertyName first -1 1 0x8000",
         "6 string name -1 1 0x8000",
         "7 Array Array -1 1 0x4001",
         "8 int size 4 1 0x1",
         "8 char data 1 1 0x1",
         "5 float second 4 1 0x0",
         "2 map m_Colors -1 1 0x8000",
         "3 Array Array -1 1 0x8000",
         "4 int size 4 1 0x0",
         "4 pair data -1 1 0x8000",
         "5 FastPropertyName first -1 1 0x8000",
         "6 string name -1 1 0x8000",
         "7 Array Array -1 1 0x4001",
         "8 int size 4 1 0x1",
         "8 char data 1 1 0x1",
         "5 ColorRGBA second 16 1 0x0",
         "6 float r 4 1 0x0",
         "6 float g 4 1 0x0",
         "6 float b 4 1 0x0",
         "6 float a 4 1 0x0",
     }},
    // Texture2D (version 2): sizes, level count, read flag and image count 0x10, format and
    // dimension 1; the image bytes typeless, aligned after; the streaming record last.
    {"Texture2D",
     Span::kWhole,
     {
         "0 Texture2D Base -1 2 0x8000",
         "1 string m_Name -1 1 0x8000",
         "2 Array Array -1 1 0x4001",
         "3 int size 4 1 0x1",
         "3 char data 1 1 0x1",
         "1 int m_Width 4 1 0x10",
         "1 int m_Height 4 1 0x10",
         "1 int m_CompleteImageSize 4 1 0x10",
         "1 int m_TextureFormat 4 1 0x1",
         "1 int m_MipCount 4 1 0x10",
         "1 bool m_IsReadable 1 1 0x0",
         "1 bool m_ReadAllowed 1 1 0x4010",
         "1 int m_ImageCount 4 1 0x10",
         "1 int m_TextureDimension 4 1 0x1",
         "1 GLTextureSettings m_TextureSettings 16 1 0x0",
         "2 int m_FilterMode 4 1 0x0",
         "2 int m_Aniso 4 1 0x0",
         "2 float m_MipBias 4 1 0x0",
         "2 int m_WrapMode 4 1 0x0",
         "1 int m_LightmapFormat 4 1 0x0",
         "1 int m_ColorSpace 4 1 0x0",
         "1 TypelessData image data -1 1 0x4000",
         "2 int size 4 1 0x0",
         "2 UInt8 data 1 1 0x0",
         "1 StreamingInfo m_StreamData -1 1 0x8000",
         "2 unsigned int offset 4 1 0x0",
         "2 unsigned int size 4 1 0x0",
         "2 string path -1 1 0xc000",
         "3 Array Array -1 1 0x4001",
         "4 int size 4 1 0x1",
         "4 char data 1 1 0x1",
     }},
    // Sprite: rectangles of version 2, the polygon flag aligned after, the render data with
    // its vertices (version 2, the position only) and indices aligned after.
    {"Sprite",
     Span::kWhole,
     {
         "0 Sprite Base -1 1 0x8000",
         "1 string m_Name -1 1 0x8000",
         "2 Array Array -1 1 0x4001",
         "3 int size 4 1 0x1",
         "3 char data 1 1 0x1",
         "1 Rectf m_Rect 16 2 0x0",
         "2 float x 4 1 0x0",
         "2 float y 4 1 0x0",
         "2 float width 4 1 0x0",
         "2 float height 4 1 0x0",
         "1 Vector2f m_Offset 8 1 0x0",
         "2 float x 4 1 0x0",
         "2 float y 4 1 0x0",
         "1 Vector4f m_Border 16 1 0x0",
         "2 float x 4 1 0x0",
         "2 float y 4 1 0x0",
         "2 float z 4 1 0x0",
         "2 float w 4 1 0x0",
         "1 float m_PixelsToUnits 4 1 0x0",
         "1 Vector2f m_Pivot 8 1 0x0",
         "2 float x 4 1 0x0",
         "2 float y 4 1 0x0",
         "1 unsigned int m_Extrude 4 1 0x0",
         "1 bool m_IsPolygon 1 1 0x4000",
         "1 SpriteRenderData m_RD -1 1 0xc000",
         "2 PPtr<Texture2D> texture 12 1 0x0",
         "3 int m_FileID 4 1 0x1",
         "3 SInt64 m_PathID 8 1 0x1",
         "2 PPtr<Texture2D> alphaTexture 12 1 0x0",
         "3 int m_FileID 4 1 0x1",
         "3 SInt64 m_PathID 8 1 0x1",
         "2 vector vertices -1 1 0x0",
         "3 Array Array -1 1 0x0",
         "4 int size 4 1 0x0",
         "4 SpriteVertex data 12 2 0x0",
         "5 Vector3f pos 12 1 0x0",
         "6 float x 4 1 0x0",
         "6 float y 4 1 0x0",
         "6 float z 4 1 0x0",
         "2 vector indices -1 1 0x4000",
         "3 Array Array -1 1 0x0",
         "4 int size 4 1 0x0",
         "4 UInt16 data 2 1 0x0",
         "2 Rectf textureRect 16 2 0x0",
         "3 float x 4 1 0x0",
         "3 float y 4 1 0x0",
         "3 float width 4 1 0x0",
         "3 float height 4 1 0x0",
         "2 Vector2f textureRectOffset 8 1 0x0",
         "3 float x 4 1 0x0",
         "3 float y 4 1 0x0",
         "2 Vector2f atlasRectOffset 8 1 0x0",
         "3 float x 4 1 0x0",
         "3 float y 4 1 0x0",
         "2 unsigned int settingsRaw 4 1 0x0",
         "2 Vector4f uvTransform 16 1 0x0",
         "3 float x 4 1 0x0",
         "3 float y 4 1 0x0",
         "3 float z 4 1 0x0",
         "3 float w 4 1 0x0",
     }},
    // GraphicsSettings (version 7), all flags 0: eight built-in shader settings (mode before
    // shader), two lists, the sprites' material, three tier settings aligned after their bool.
    {"GraphicsSettings",
     Span::kWhole,
     {
         "0 GraphicsSettings Base -1 7 0x8000",
         "1 BuiltinShaderSettings m_Deferred 16 1 0x0",
         "2 int m_Mode 4 1 0x0",
         "2 PPtr<Shader> m_Shader 12 1 0x0",
         "3 int m_FileID 4 1 0x1",
         "3 SInt64 m_PathID 8 1 0x1",
         "1 BuiltinShaderSettings m_DeferredReflections 16 1 0x0",
         "2 int m_Mode 4 1 0x0",
         "2 PPtr<Shader> m_Shader 12 1 0x0",
         "3 int m_FileID 4 1 0x1",
         "3 SInt64 m_PathID 8 1 0x1",
         "1 BuiltinShaderSettings m_ScreenSpaceShadows 16 1 0x0",
         "2 int m_Mode 4 1 0x0",
         "2 PPtr<Shader> m_Shader 12 1 0x0",
         "3 int m_FileID 4 1 0x1",
         "3 SInt64 m_PathID 8 1 0x1",
         "1 BuiltinShaderSettings m_LegacyDeferred 16 1 0x0",
         "2 int m_Mode 4 1 0x0",
         "2 PPtr<Shader> m_Shader 12 1 0x0",
         "3 int m_FileID 4 1 0x1",
         "3 SInt64 m_PathID 8 1 0x1",
         "1 BuiltinShaderSettings m_DepthNormals 16 1 0x0",
         "2 int m_Mode 4 1 0x0",
         "2 PPtr<Shader> m_Shader 12 1 0x0",
         "3 int m_FileID 4 1 0x1",
         "3 SInt64 m_PathID 8 1 0x1",
         "1 BuiltinShaderSettings m_MotionVectors 16 1 0x0",
         "2 int m_Mode 4 1 0x0",
         "2 PPtr<Shader> m_Shader 12 1 0x0",
         "3 int m_FileID 4 1 0x1",
         "3 SInt64 m_PathID 8 1 0x1",
         "1 BuiltinShaderSettings m_LightHalo 16 1 0x0",
         "2 int m_Mode 4 1 0x0",
         "2 PPtr<Shader> m_Shader 12 1 0x0",
         "3 int m_FileID 4 1 0x1",
         "3 SInt64 m_PathID 8 1 0x1",
         "1 BuiltinShaderSettings m_LensFlare 16 1 0x0",
         "2 int m_Mode 4 1 0x0",
         "2 PPtr<Shader> m_Shader 12 1 0x0",
         "3 int m_FileID 4 1 0x1",
         "3 SInt64 m_PathID 8 1 0x1",
         "1 vector m_AlwaysIncludedShaders -1 1 0x0",
         "2 Array Array -1 1 0x0",
         "3 int size 4 1 0x0",
         "3 PPtr<Shader> data 12 1 0x0",
         "4 int m_FileID 4 1 0x1",
         "4 SInt64 m_PathID 8 1 0x1",
         "1 vector m_PreloadedShaders -1 1 0x0",
         "2 Array Array -1 1 0x0",
         "3 int size 4 1 0x0",
         "3 PPtr<ShaderVariantCollection> data 12 1 0x0",
         "4 int m_FileID 4 1 0x1",
         "4 SInt64 m_PathID 8 1 0x1",
         "1 PPtr<Material> m_SpritesDefaultMaterial 12 1 0x0",
         "2 int m_FileID 4 1 0x1",
         "2 SInt64 m_PathID 8 1 0x1",
         "1 PlatformShaderSettings m_ShaderSettings_Tier1 1 1 0x8000",
         "2 bool useCascadedShadowMaps 1 1 0x4000",
         "1 PlatformShaderSettings m_ShaderSettings_Tier2 1 1 0x8000",
         "2 bool useCascadedShadowMaps 1 1 0x4000",
         "1 PlatformShaderSettings m_ShaderSettings_Tier3 1 1 0x8000",
         "2 bool useCascadedShadowMaps 1 1 0x4000",
     }},
    // Font (version 5): character records (version 2), the kerning map, the pixel scale and
    // the font file's bytes (a vector of char) each aligned after, the fallbacks aligned after.
    {"Font",
     Span::kWhole,
     {
         "0 Font Base -1 5 0x8000",
         "1 string m_Name -1 1 0x8000",
         "2 Array Array -1 1 0x4001",
         "3 int size 4 1 0x1",
         "3 char data 1 1 0x1",
         "1 int m_AsciiStartOffset 4 1 0x0",
         "1 float m_Tracking 4 1 0x0",
         "1 float m_LineSpacing 4 1 0x0",
         "1 int m_CharacterSpacing 4 1 0x0",
         "1 int m_CharacterPadding 4 1 0x0",
         "1 int m_ConvertCase 4 1 0x0",
         "1 PPtr<Material> m_DefaultMaterial 12 1 0x0",
         "2 int m_FileID 4 1 0x1",
         "2 SInt64 m_PathID 8 1 0x1",
         "1 vector m_CharacterRects -1 1 0x8000",
         "2 Array Array -1 1 0x8000",
         "3 int size 4 1 0x0",
         "3 CharacterInfo data 41 2 0x8000",
         "4 unsigned int index 4 1 0x0",
         "4 Rectf uv 16 2 0x0",
         "5 float x 4 1 0x0",
         "5 float y 4 1 0x0",
         "5 float width 4 1 0x0",
         "5 float height 4 1 0x0",
         "4 Rectf vert 16 2 0x0",
         "5 float x 4 1 0x0",
         "5 float y 4 1 0x0",
         "5 float width 4 1 0x0",
         "5 float height 4 1 0x0",
         "4 float advance 4 1 0x0",
         "4 bool flipped 1 1 0x4000",
         "1 PPtr<Texture> m_Texture 12 1 0x0",
         "2 int m_FileID 4 1 0x1",
         "2 SInt64 m_PathID 8 1 0x1",
         "1 map m_KerningValues -1 1 0x0",
         "2 Array Array -1 1 0x0",
         "3 int size 4 1 0x0",
         "3 pair data 8 1 0x0",
         "4 pair first 4 1 0x0",
         "5 UInt16 first 2 1 0x0",
         "5 UInt16 second 2 1 0x0",
         "4 float second 4 1 0x0",
         "1 float m_PixelScale 4 1 0x4000",
         "1 vector m_FontData -1 1 0x4000",
         "2 Array Array -1 1 0x0",
         "3 int size 4 1 0x0",
         "3 char data 1 1 0x0",
         "1 float m_FontSize 4 1 0x0",
         "1 float m_Ascent 4 1 0x0",
         "1 float m_Descent 4 1 0x0",
         "1 unsigned int m_DefaultStyle 4 1 0x0",
         "1 vector m_FontNames -1 1 0x8000",
         "2 Array Array -1 1 0x8000",
         "3 int size 4 1 0x0",
         "3 string data -1 1 0x8000",
         "4 Array Array -1 1 0x4001",
         "5 int size 4 1 0x1",
         "5 char data 1 1 0x1",
         "1 vector m_FallbackFonts -1 1 0x4000",
         "2 Array Array -1 1 0x0",
         "3 int size 4 1 0x0",
         "3 PPtr<Font> data 12 1 0x0",
         "4 int m_FileID 4 1 0x1",
         "4 SInt64 m_PathID 8 1 0x1",
         "1 int m_FontRenderingMode 4 1 0x0",
     }},
};

TEST(StoredLayout, TypeTreesMatchTheStoredLayouts)
{
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(c.className);
        const std::vector<std::string> generated = GeneratedRows(c.className);
        ASSERT_FALSE(generated.empty()) << "no object of the class could be made";
        const std::vector<std::string> rows = Select(generated, c.span, c.rows.size());
        ASSERT_EQ(rows.size(), c.rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(c.rows[i], rows[i]) << "row " << i;
    }
}

// The mesh's bounds: a "Vector3f" node and its components carry the flow flag as well as the
// 1 they inherit.
TEST(StoredLayout, MeshBoundsCarryTheFlowFlagDownToTheirComponents)
{
    const std::vector<std::string> generated = GeneratedRows("Mesh");
    const std::vector<std::string> expected = {
        "1 AABB m_LocalAABB 24 1 0x1", "2 Vector3f m_Center 12 1 0x200001",
        "3 float x 4 1 0x200001",      "3 float y 4 1 0x200001",
        "3 float z 4 1 0x200001",      "2 Vector3f m_Extent 12 1 0x200001",
        "3 float x 4 1 0x200001",      "3 float y 4 1 0x200001",
        "3 float z 4 1 0x200001",      "1 int m_MeshUsageFlags 4 1 0x1",
    };
    const auto at = std::find(generated.begin(), generated.end(), expected[0]);
    ASSERT_NE(at, generated.end());
    ASSERT_GE(generated.end() - at, static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_EQ(expected, std::vector<std::string>(at, at + static_cast<std::ptrdiff_t>(expected.size())));
}

} // namespace
