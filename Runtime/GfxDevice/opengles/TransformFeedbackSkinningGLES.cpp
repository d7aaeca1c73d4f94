#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/VertexAttributesGLES.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
const int kFloatRGBAFormat = 25;
// Stage codes of GLESApi::CreateShader.
const int kGLESShaderVertex = 0;
const int kGLESShaderFragment = 4;
const uint32_t kMapWriteInvalidateBuffer = GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT; // 10

GLESApi& Api()
{
    return *GetCurrentGLESApi();
}

GLESName DataBufferName(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return 0;
    DataBufferGLES* data = buffer->GetKind() == kGfxBufferKindIndex
                               ? static_cast<IndexBufferGLES*>(buffer)->GetDataBuffer()
                               : static_cast<VertexBufferGLES*>(buffer)->GetDataBuffer();
    return data != nullptr ? data->GetName() : 0;
}

int UniformCapacity()
{
    return (Caps().gles.maxVertexUniformComponents / 4 - 10) / 3;
}

class UniformTFMethod : public TFMethod
{
public:
    UniformTFMethod() : TFMethod(0) {}
    float* MapMatrices(int floatCount) override
    {
        m_Values.resize(static_cast<size_t>(floatCount), 0.0f);
        return m_Values.data();
    }
    void UploadMatrices() override {}
    void BindForDraw(int location) override
    {
        Api().gl.glUniform4fv(location, static_cast<GLsizei>(m_Values.size() / 4), m_Values.data());
    }
    void EndDraw() override {}
    bool CanHold(int boneCount) const override { return boneCount < UniformCapacity(); }

private:
    std::vector<float> m_Values;
};

class UniformBufferTFMethod : public TFMethod
{
public:
    UniformBufferTFMethod() : TFMethod(1) {}
    ~UniformBufferTFMethod() override
    {
        if (m_Buffer != nullptr)
            m_Buffer->Release();
    }
    float* MapMatrices(int floatCount) override
    {
        // A fresh pooled buffer each update: the pool keeps one the GPU may still read.
        if (m_Buffer != nullptr)
            m_Buffer->Release();
        const int bytes = floatCount * 4;
        m_Buffer = BufferManagerGLES::Get().AcquireBuffer(bytes, kDataBufferUsageUniform, false);
        m_Buffer->EnsureSize(bytes);
        m_Mapped = nullptr;
        if (Caps().gles.hasMapBufferRange)
            m_Mapped = static_cast<float*>(m_Buffer->Map(0, bytes, kMapWriteInvalidateBuffer));
        m_Staging.resize(static_cast<size_t>(floatCount), 0.0f);
        m_Bytes = bytes;
        return m_Mapped != nullptr ? m_Mapped : m_Staging.data();
    }
    void UploadMatrices() override
    {
        if (m_Buffer == nullptr)
            return;
        if (m_Mapped != nullptr)
            m_Buffer->Unmap();
        else
            m_Buffer->Update(0, m_Bytes, m_Staging.data());
        m_Mapped = nullptr;
        m_Buffer->MarkWritten();
    }
    void BindForDraw(int) override
    {
        if (m_Buffer != nullptr)
            Api().BindUniformBuffer(0, m_Buffer->GetName());
    }
    void EndDraw() override
    {
        if (m_Buffer != nullptr)
            m_Buffer->MarkUsed();
    }
    bool CanHold(int boneCount) const override
    {
        return Caps().gles.hasUniformBuffers && Caps().gles.maxUniformBlockSize / 48 >= boneCount;
    }

private:
    DataBufferGLES* m_Buffer = nullptr;
    float* m_Mapped = nullptr;
    std::vector<float> m_Staging;
    int m_Bytes = 0;
};

class TextureTFMethod : public TFMethod
{
public:
    TextureTFMethod() : TFMethod(2)
    {
        for (GLESName& texture : m_Textures)
            texture = Api().GenTexture();
    }
    ~TextureTFMethod() override
    {
        for (GLESName& texture : m_Textures) {
            if (GfxDeviceGLES* device = Device())
                device->GetState().ForgetTexture(texture);
            Api().DeleteTexture(texture);
        }
    }
    float* MapMatrices(int floatCount) override
    {
        m_Rows = floatCount / 12;
        if (m_Values.size() < static_cast<size_t>(floatCount))
            m_Values.resize(static_cast<size_t>(floatCount), 0.0f);
        return m_Values.data();
    }
    void UploadMatrices() override
    {
        GLESApi& api = Api();
        GLESName& texture = m_Textures[m_Current];
        // Recreated whenever the row count differs: the shader addresses rows by the
        // bone count, so a taller texture would be read at the wrong rows.
        if (m_Heights[m_Current] != m_Rows) {
            if (GfxDeviceGLES* device = Device())
                device->GetState().ForgetTexture(texture);
            api.DeleteTexture(texture);
            texture = api.CreateTexture(2, kFloatRGBAFormat, 1, 3, m_Rows, 1);
            m_Heights[m_Current] = m_Rows;
        }
        api.UploadTexture(texture, 2, 0, kFloatRGBAFormat, 0, 3, m_Rows, 1, m_Rows * 48, m_Values.data());
    }
    void BindForDraw(int) override
    {
        if (GfxDeviceGLES* device = Device()) {
            device->GetState().SetTexture(m_Textures[m_Current], 2, 0, kGLESSamplerKindNone);
            Api().SetTextureParams(2, 0, 1, 1, false, 1, 0.0f, 0);
        }
    }
    void EndDraw() override
    {
        if (GfxDeviceGLES* device = Device())
            device->GetState().SetTexture(0, 2, 0, kGLESSamplerKindNone);
        m_Current = (m_Current + 1) % 3;
    }
    bool CanHold(int boneCount) const override { return Caps().maxTextureSize >= boneCount; }

private:
    static GfxDeviceGLES* Device() { return GetGLESDevice(); }

    std::vector<float> m_Values;
    GLESName m_Textures[3] = {0, 0, 0};
    int m_Heights[3] = {0, 0, 0};
    int m_Current = 0;
    int m_Rows = 0;
};

struct SkinningProgram
{
    GLESName program = 0;
    GLESName vertexShader = 0;
    int location = -1;
};

struct PendingSkin
{
    VertexStreamSource source;
    SkinningProgram* program;
    GfxBuffer* destination;
    TransformFeedbackSkinPoseBuffer* pose;
    GfxBuffer* boneData;
    int vertexCount;
    int bonesPerVertex;
    uint32_t channelFlags;
};

typedef std::map<uint64_t, SkinningProgram, std::less<uint64_t>,
                 LabelledStlAllocator<std::pair<const uint64_t, SkinningProgram>, kMemLabelGfxDevice>>
    ProgramCache;
typedef std::multimap<uint32_t, PendingSkin, std::less<uint32_t>,
                      LabelledStlAllocator<std::pair<const uint32_t, PendingSkin>, kMemLabelGfxDevice>>
    PendingDraws;

ProgramCache* s_Programs = nullptr;
PendingDraws* s_Pending = nullptr;
GLESName s_FragmentShader = 0;

ProgramCache& Programs()
{
    if (s_Programs == nullptr)
        s_Programs = VorlaNew<ProgramCache>(kMemLabelGfxDevice);
    return *s_Programs;
}

PendingDraws& Pending()
{
    if (s_Pending == nullptr)
        s_Pending = VorlaNew<PendingDraws>(kMemLabelGfxDevice);
    return *s_Pending;
}

bool IsESLevel()
{
    const uint32_t level = Caps().gles.level;
    return level >= 1 && level <= 4;
}

bool EnsureFragmentShader()
{
    if (s_FragmentShader != 0)
        return true;
    std::string text = "#version ";
    text += IsESLevel() ? "300 es" : "150";
    text += "\n\n";
    if (IsESLevel())
        text += "precision lowp float;\n";
    text += "out vec4 outcol;\n";
    text += "void main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";
    GLESApi& api = Api();
    s_FragmentShader = api.CreateShader(kGLESShaderFragment, text.c_str());
    if (s_FragmentShader == 0 || !api.CheckShader(s_FragmentShader)) {
        PrintfConsole("ERROR: Unable to compile Transform Feedback fragment shader!\n");
        s_FragmentShader = 0;
        return false;
    }
    return true;
}

SkinningProgram* FindOrBuildProgram(uint64_t key, int bonesPerVertex, uint32_t channelFlags, int kind, int boneCount)
{
    ProgramCache& programs = Programs();
    auto found = programs.find(key);
    if (found != programs.end())
        return &found->second;
    if (!EnsureFragmentShader())
        return nullptr;
    GLESApi& api = Api();
    const std::string text = BuildSkinningVertexShader(bonesPerVertex, channelFlags, kind, boneCount, IsESLevel());
    SkinningProgram entry;
    entry.vertexShader = api.CreateShader(kGLESShaderVertex, text.c_str());
    if (entry.vertexShader == 0 || !api.CheckShader(entry.vertexShader)) {
        PrintfConsole("ERROR: Unable to compile Transform Feedback vertex shader!\n");
        return nullptr;
    }
    entry.program = api.CreateProgram(entry.vertexShader, 0, 0, 0, s_FragmentShader);
    const char* varyings[3];
    int varyingCount = 0;
    if (channelFlags & kSkinChannelPosition)
        varyings[varyingCount++] = "out_pos";
    if (channelFlags & kSkinChannelNormal)
        varyings[varyingCount++] = "out_normal";
    if (channelFlags & kSkinChannelTangent)
        varyings[varyingCount++] = "out_tangent";
    api.gl.glTransformFeedbackVaryings(entry.program, varyingCount, varyings, GL_INTERLEAVED_ATTRIBS);
    api.LinkProgram(entry.program);
    if (!api.CheckProgram(entry.program)) {
        PrintfConsole("ERROR: Unable to link Transform Feedback shader!\n");
        api.DeleteShader(entry.vertexShader);
        return nullptr;
    }
    if (kind == 1) {
        entry.location = static_cast<int>(api.gl.glGetUniformBlockIndex(entry.program, "MtxBlock"));
        if (entry.location >= 0)
            api.gl.glUniformBlockBinding(entry.program, static_cast<GLuint>(entry.location), 0);
    } else {
        entry.location = api.gl.glGetUniformLocation(entry.program, "bones");
        if (kind == 2) {
            if (GfxDeviceGLES* device = GetGLESDevice())
                device->GetState().SetProgram(entry.program, false, 0);
            else
                api.UseProgram(entry.program);
            api.gl.glUniform1i(entry.location, 0);
        }
    }
    return &programs.emplace(key, entry).first->second;
}

// The layout and attribute map of a skinning draw: stream 0 holds position, normal and
// tangent, stream 1 the bone indices and weights.
void BuildSkinningLayout(int bonesPerVertex, uint32_t channelFlags, VertexChannelsInfo& layout,
                         ChannelAssigns& attributes)
{
    layout = VertexChannelsInfo();
    const auto set = [&](int channel, int stream, int offset, int format, int components, int attribute) {
        layout.channels[channel] = ChannelInfo{static_cast<uint8_t>(stream), static_cast<uint8_t>(offset),
                                               static_cast<uint8_t>(format), static_cast<uint8_t>(components)};
        attributes.Bind(channel, attribute);
    };
    set(0, 0, 0, 0, 3, 0);
    if (channelFlags & kSkinChannelNormal)
        set(1, 0, 12, 0, 3, 2);
    if (channelFlags & kSkinChannelTangent)
        set(7, 0, (channelFlags & kSkinChannelNormal) ? 24 : 12, 0, 4, 4);
    const int indexOffset = bonesPerVertex == 4 ? 16 : (bonesPerVertex == 2 ? 8 : 0);
    set(4, 1, indexOffset, 4, bonesPerVertex == 4 ? 4 : (bonesPerVertex == 2 ? 2 : 1), 16);
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
        set(5, 1, 0, 0, bonesPerVertex, 6);
}

uint32_t BoneStreamStride(int bonesPerVertex)
{
    switch (bonesPerVertex) {
    case 1:
        return 4;
    case 2:
        return 16;
    case 4:
        return 32;
    default:
        return 1;
    }
}

void RunPendingDraws(GfxDeviceGLES& device)
{
    GLESApi& api = Api();
    api.Enable(kGLESCapRasterizerDiscard);
    for (auto& entry : Pending()) {
        PendingSkin& draw = entry.second;
        api.BindTransformFeedbackBuffer(0, DataBufferName(draw.destination));
        device.GetState().SetProgram(draw.program->program, false, 0);
        TFMethod* method = draw.pose->method;
        if (method != nullptr)
            method->BindForDraw(draw.program->location);
        VertexChannelsInfo layout;
        ChannelAssigns attributes;
        BuildSkinningLayout(draw.bonesPerVertex, draw.channelFlags, layout, attributes);
        VertexStreamSource streams[2] = {draw.source, {draw.boneData, BoneStreamStride(draw.bonesPerVertex)}};
        SetVertexAttributesGLES(device, attributes, layout, streams, 0, 2, 0);
        api.DrawTransformFeedback(kPrimitivePoints, draw.vertexCount);
        if (method != nullptr)
            method->EndDraw();
        if (draw.destination != nullptr && draw.destination->GetKind() == kGfxBufferKindVertex) {
            if (DataBufferGLES* data = static_cast<VertexBufferGLES*>(draw.destination)->GetDataBuffer())
                data->MarkWritten();
        }
    }
    Pending().clear();
    api.Disable(kGLESCapRasterizerDiscard);
    if (Caps().gles.maxUniformBufferBindings >= 1)
        api.BindUniformBuffer(0, 0);
    api.BindTransformFeedbackBuffer(0, 0);
}
} // namespace

uint64_t SkinningProgramKey(int bonesPerVertex, uint32_t channelFlags, int methodKind, int boneCount)
{
    return (static_cast<uint64_t>(bonesPerVertex) << 16) + channelFlags + (static_cast<uint64_t>(methodKind) << 19) +
           (static_cast<uint64_t>(boneCount) << 25);
}

std::string BuildSkinningVertexShader(int bonesPerVertex, uint32_t channelFlags, int methodKind, int boneCount, bool es)
{
    const char* precision = es ? " highp " : " ";
    const bool normal = (channelFlags & kSkinChannelNormal) != 0;
    const bool tangent = (channelFlags & kSkinChannelTangent) != 0;
    std::string s = "#version ";
    s += es ? "300 es\n" : "150\n";
    s += "\n";
    if (!es)
        s += "#extension GL_ARB_explicit_attrib_location : enable\n";
    s += "const int max_bone_count = " + std::to_string(boneCount) + ";\nconst";
    s += precision;
    s += "float max_bone_count_inv = 1.0 / float(max_bone_count); \nconst";
    s += precision;
    s += "float half_texel = 0.5 * max_bone_count_inv; \nlayout(location=0) in vec3 in_vertex;\n";
    if (normal)
        s += "layout(location=2) in vec3 in_normal;\n";
    if (tangent)
        s += "layout(location=3) in vec4 in_tangent;\n";
    if (bonesPerVertex == 2) {
        s += "layout(location=4) in ivec2 in_boneIndices;\n";
        s += "layout(location=5) in vec2  in_boneWeights;\n";
    } else if (bonesPerVertex == 4) {
        s += "layout(location=4) in ivec4 in_boneIndices;\n";
        s += "layout(location=5) in vec4  in_boneWeights;\n";
    } else {
        s += "layout(location=4) in int in_boneIndices;\n";
    }
    s += "out vec3 out_pos;\n";
    if (normal)
        s += "out vec3 out_normal;\n";
    if (tangent)
        s += "out vec4 out_tangent;\n";
    s += "\n";
    switch (methodKind) {
    case 0:
        s += "uniform vec4 bones[max_bone_count*3];\n";
        s += "#define GET_MATRIX(idx) mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
        break;
    case 1:
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
        s += "#define GET_MATRIX(idx) mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], "
             "Matrices.bones[int(idx)*3 + 2]";
        break;
    default:
        s += "uniform sampler2D bones;\n";
        s += "#define GET_MATRIX(idx) mat4("
             "textureLod(bones, vec2(0.166, float(idx) * max_bone_count_inv + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, float(idx) * max_bone_count_inv + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, float(idx) * max_bone_count_inv + half_texel), 0.0)";
        break;
    }
    s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    if (bonesPerVertex == 2 || bonesPerVertex == 4) {
        s += "\tmat4 localToWorldMatrix = GET_MATRIX(in_boneIndices[0]) * in_boneWeights[0];\n";
        for (int i = 1; i < bonesPerVertex; ++i) {
            const std::string n = std::to_string(i);
            s += "\tif(in_boneWeights[" + n + "] > 0.0)\n";
            s += "\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices[" + n + "]) * in_boneWeights[" + n + "];\n";
        }
    } else {
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    }
    s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    if (normal)
        s += "\tout_normal = normalize((vec4(in_normal.xyz, 0.0) * localToWorldMatrix).xyz);\n";
    if (tangent)
        s += "\tout_tangent = vec4(normalize((vec4(in_tangent.xyz, 0.0) * localToWorldMatrix).xyz), in_tangent.w);\n";
    s += "}\n";
    return s;
}

void UpdateSkinPoseBufferGLES(TransformFeedbackSkinPoseBuffer& pose, const Matrix4x4f* bones, int boneCount)
{
    if (boneCount < 0)
        return;
    const int rounded = (boneCount + 7) & ~7;
    if (rounded != pose.boneCapacity && pose.method != nullptr && !pose.method->CanHold(rounded)) {
        VorlaDelete(pose.method, kMemLabelGfxDevice);
        pose.method = nullptr;
    }
    pose.boneCapacity = rounded;
    if (pose.method == nullptr) {
        if (rounded < UniformCapacity())
            pose.method = VorlaNew<UniformTFMethod>(kMemLabelGfxDevice);
        else if (Caps().gles.hasUniformBuffers && Caps().gles.maxUniformBlockSize / 48 >= rounded)
            pose.method = VorlaNew<UniformBufferTFMethod>(kMemLabelGfxDevice);
        else
            pose.method = VorlaNew<TextureTFMethod>(kMemLabelGfxDevice);
    }
    float* rows = pose.method->MapMatrices(rounded * 12);
    const int written = std::min(rounded, boneCount);
    for (int b = 0; b < written && bones != nullptr; ++b) {
        const float* m = bones[b].m_Data;
        float* out = rows + b * 12;
        for (int r = 0; r < 3; ++r) {
            out[r * 4 + 0] = m[r];
            out[r * 4 + 1] = m[r + 4];
            out[r * 4 + 2] = m[r + 8];
            out[r * 4 + 3] = m[r + 12];
        }
    }
    pose.method->UploadMatrices();
}

void SkinOnGPUGLES(GfxDeviceGLES& device, const VertexStreamSource& source, GfxBuffer* destination,
                   TransformFeedbackSkinPoseBuffer& pose, GfxBuffer* boneData, int vertexCount, int bonesPerVertex,
                   uint32_t channelFlags, bool flush)
{
    if (pose.method != nullptr && vertexCount > 0 && destination != nullptr) {
        const int kind = pose.method->kind;
        const uint64_t key = SkinningProgramKey(bonesPerVertex, channelFlags, kind, pose.boneCapacity);
        if (SkinningProgram* program = FindOrBuildProgram(key, bonesPerVertex, channelFlags, kind, pose.boneCapacity))
            Pending().emplace(static_cast<uint32_t>(key), PendingSkin{source, program, destination, &pose, boneData,
                                                                      vertexCount, bonesPerVertex, channelFlags});
    }
    if (flush && !Pending().empty())
        RunPendingDraws(device);
}

void ReleaseTransformFeedbackSkinning()
{
    GLESApi* api = GetCurrentGLESApi();
    if (api != nullptr && s_FragmentShader != 0)
        api->DeleteShader(s_FragmentShader);
    s_FragmentShader = 0;
    if (s_Programs != nullptr) {
        for (auto& entry : *s_Programs) {
            if (api != nullptr) {
                api->DeleteProgram(entry.second.program);
                api->DeleteShader(entry.second.vertexShader);
            }
        }
        VorlaDelete(s_Programs, kMemLabelGfxDevice);
        s_Programs = nullptr;
    }
    if (s_Pending != nullptr) {
        VorlaDelete(s_Pending, kMemLabelGfxDevice);
        s_Pending = nullptr;
    }
}

int GetSkinPoseMethodKind(const GPUSkinPoseBuffer& pose)
{
    const TFMethod* method = static_cast<const TransformFeedbackSkinPoseBuffer&>(pose).method;
    return method != nullptr ? method->kind : -1;
}

size_t GetSkinningProgramCount()
{
    return s_Programs != nullptr ? s_Programs->size() : 0;
}
