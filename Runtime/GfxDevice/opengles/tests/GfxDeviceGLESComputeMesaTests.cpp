// Compute and GPU skinning on the OpenGL ES device on Mesa: kernels read back through the
// device, counters moved between buffers, skinned vertices read back from their buffers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/ComputeProgramResources.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/testing/LogCapture.h"

namespace {

const char kDoubleIndex[] = R"(#version 310 es
layout(local_size_x = 64) in;
layout(std430, binding = 0) buffer Data { uint values[]; };
void main() { values[gl_GlobalInvocationID.x] = 2u * gl_GlobalInvocationID.x; }
)";

const char kIncrement[] = R"(#version 310 es
layout(local_size_x = 1) in;
layout(binding = 0, offset = 0) uniform atomic_uint counter;
void main() { atomicCounterIncrement(counter); }
)";

const char kStoreUniform[] = R"(#version 310 es
layout(local_size_x = 1) in;
uniform vec4 _Value;
layout(std430, binding = 0) buffer Data { vec4 values[]; };
void main() { values[0] = _Value; }
)";

class GLESComputeOnMesa : public GLESDeviceOnMesa
{
protected:
    // Level 4 as the shell's selection 5 gives it.
    void StartCompute()
    {
        ShellSetRenderingAPI(5);
        Start(1, nullptr, GLESLevelForRendererCode(kGfxRendererOpenGLES3x, ShellGetRenderingAPI()));
        ASSERT_EQ(kGLContextES31AEP, m_Device->GetContextLevel());
        ASSERT_TRUE(GetGraphicsCapabilities().hasComputeShaders);
    }
    ComputeProgramHandle Program(const char* text)
    {
        return m_Device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    }
    ComputeBufferID Buffer(size_t count, size_t stride, uint32_t flags = 0)
    {
        const ComputeBufferID id = m_Device->AllocateComputeBufferID();
        m_Device->CreateComputeBuffer(id, count, stride, flags);
        return id;
    }
    std::vector<uint32_t> Read(ComputeBufferID id, size_t count)
    {
        std::vector<uint32_t> values(count, 0xDEADBEEF);
        m_Device->GetComputeBufferData(id, values.data(), count * 4);
        return values;
    }
    void Target(ComputeBufferID id, int binding, int counterBinding = -1, int counterOffset = -1)
    {
        const ComputeTargetBindingGLES target = {id, binding, counterBinding, counterOffset};
        m_Device->UpdateComputeResources(0, nullptr, 0, nullptr, 1, &target);
    }
};

TEST_F(GLESComputeOnMesa, AKernelWritesTwiceItsIndex)
{
    StartCompute();
    ComputeProgramHandle program = Program(kDoubleIndex);
    ASSERT_NE(nullptr, program);
    const ComputeBufferID values = Buffer(64, 4);
    Target(values, 0);
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    const std::vector<uint32_t> read = Read(values, 64);
    for (uint32_t i = 0; i < 64; ++i)
        ASSERT_EQ(2 * i, read[i]) << i;
    m_Device->DestroyComputeProgram(program);
    EXPECT_EQ(nullptr, program);
    {
        LogCapture log;
        EXPECT_EQ(nullptr, Program("#version 310 es\nlayout(local_size_x = 1) in;\nvoid main() { broken }\n"));
    }
    m_Device->DestroyComputeBuffer(values);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

TEST_F(GLESComputeOnMesa, RandomWriteIndicesOutsideTheTableChangeNothing)
{
    StartCompute();
    const ComputeBufferID buffer = Buffer(4, 4);
    for (int index : {8, -1}) {
        LogCapture log;
        m_Device->SetRandomWriteTargetBuffer(index, buffer);
        m_Device->SetRandomWriteTargetTexture(index, 1);
        EXPECT_EQ(2u, log.messages.size());
        EXPECT_TRUE(log.Contains("Random write target index out of bounds"));
        EXPECT_FALSE(m_Device->HasActiveRandomWriteTarget()) << index;
    }
    m_Device->SetRandomWriteTargetBuffer(3, buffer);
    EXPECT_TRUE(m_Device->HasActiveRandomWriteTarget());
    m_Device->UploadConstantBuffers();
    m_Device->ClearRandomWriteTargets();
    EXPECT_FALSE(m_Device->HasActiveRandomWriteTarget());
    m_Device->DestroyComputeBuffer(buffer);
}

TEST_F(GLESComputeOnMesa, ComputeUniformsTakeTheExpectedCountOrNothing)
{
    StartCompute();
    ComputeProgramHandle program = Program(kStoreUniform);
    ASSERT_NE(nullptr, program);
    GLESApi& api = m_Device->GetApi();
    const GLESName name = static_cast<ComputeProgramGLES*>(program)->program;
    GpuValueParameter value = {};
    value.index = api.gl.glGetUniformLocation(name, "_Value");
    value.rows = 1;
    value.columns = 4;
    value.type = kGpuValueFloat;
    const float five[5] = {1, 2, 3, 4, 5};
    {
        LogCapture log;
        m_Device->SetComputeUniform(program, &value, sizeof(five), five);
        EXPECT_TRUE(log.Contains("ComputeShader: Trying to set uniform with 5 elements whereas only 4 were expected. "
                                 "The excess data is being discarded."));
    }
    const float three[3] = {9, 9, 9};
    {
        LogCapture log;
        m_Device->SetComputeUniform(program, &value, sizeof(three), three);
        EXPECT_TRUE(log.Contains(
            "ComputeShader: Trying to set uniform with 3 elements whereas 4 were expected. Could not set uniform."));
    }
    const ComputeBufferID out = Buffer(1, 16);
    Target(out, 0);
    m_Device->DispatchComputeProgram(program, 1, 1, 1);
    float stored[4] = {};
    m_Device->GetComputeBufferData(out, stored, sizeof(stored));
    EXPECT_EQ(0, std::memcmp(five, stored, sizeof(stored))) << "four written, the short call wrote nothing";
    m_Device->DestroyComputeBuffer(out);
    m_Device->DestroyComputeProgram(program);
}

TEST_F(GLESComputeOnMesa, CountersMoveWithTheirSlot)
{
    StartCompute();
    const ComputeBufferID first = Buffer(4, 4, kComputeBufferCounter);
    const ComputeBufferID second = Buffer(4, 4, kComputeBufferCounter);
    const ComputeBufferID unbound = Buffer(4, 4, kComputeBufferCounter);
    const ComputeBufferID destination = Buffer(4, 4);
    const uint32_t marks[4] = {7, 7, 7, 7};
    m_Device->SetComputeBufferData(destination, marks, sizeof(marks));
    m_Device->SetComputeBufferCounterValue(first, 5);
    m_Device->SetComputeBufferCounterValue(unbound, 11);

    Target(first, 1, 0, 0);
    ComputeProgramHandle increment = Program(kIncrement);
    ASSERT_NE(nullptr, increment);
    m_Device->DispatchComputeProgram(increment, 1, 1, 1);

    m_Device->CopyComputeBufferCount(unbound, destination, 0);
    EXPECT_EQ(7u, Read(destination, 4)[0]) << "a counter never bound is not copied";

    // The second buffer takes the slot: the first gets its incremented counter back.
    Target(second, 2, 0, 0);
    m_Device->CopyComputeBufferCount(first, destination, 4);
    m_Device->CopyComputeBufferCount(second, destination, 8);
    const std::vector<uint32_t> counts = Read(destination, 4);
    EXPECT_EQ(6u, counts[1]);
    EXPECT_EQ(0u, counts[2]) << "the second's own counter now lives in the table";
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());

    {
        LogCapture log;
        Target(second, 2, 0, 1024);
        Target(second, 2, 0, 6);
        EXPECT_EQ(2u, log.messages.size()) << "offsets outside the table or off the 4-byte grid are refused";
    }
    m_Device->DestroyComputeProgram(increment);
    for (ComputeBufferID id : {first, second, unbound, destination})
        m_Device->DestroyComputeBuffer(id);
}

const char kResourceKernel[] = R"(#version 310 es
layout(local_size_x = 8, local_size_y = 4, local_size_z = 2) in;
uniform float _Scale;
layout(std140, binding = 0) uniform VorlaKernelBlock { vec4 _Offset; };
uniform highp sampler2D _Source;
layout(binding = 2, rgba8) uniform writeonly highp image2D _Target;
layout(std430, binding = 3) buffer _Items { uint items[]; };
layout(binding = 0, offset = 4) uniform atomic_uint _Items_counter;
void main()
{
    uint at = atomicCounterIncrement(_Items_counter);
    items[at] = uint(_Scale);
    imageStore(_Target, ivec2(gl_GlobalInvocationID.xy), texture(_Source, vec2(0.5)) + _Offset);
}
)";

int32_t Id(const char* name)
{
    return FastPropertyName(name).GetIndex();
}

TEST_F(GLESComputeOnMesa, ResolvingAKernelListsWhatItUses)
{
    StartCompute();
    ComputeProgramHandle program = Program(kResourceKernel);
    ASSERT_NE(nullptr, program);
    ComputeKernelDesc kernel;
    ComputeConstantBufferDescs blocks(kMemLabelDynamicArray);
    ComputeProgramResources resources;
    resources.images.push_back(ComputeResourceDesc{Id("_Stale"), 7, 0, 0}); // emptied first
    m_Device->ResolveComputeProgramResources(program, &kernel, &blocks, &resources, false);
    EXPECT_EQ(8, kernel.threadGroupSize[0]);
    EXPECT_EQ(4, kernel.threadGroupSize[1]);
    EXPECT_EQ(2, kernel.threadGroupSize[2]);
    ASSERT_EQ(1u, kernel.uniforms.size());
    EXPECT_EQ(Id("_Scale"), kernel.uniforms[0].nameID);
    ASSERT_EQ(1u, blocks.size());
    EXPECT_EQ(Id("VorlaKernelBlock"), blocks[0].nameID);
    EXPECT_EQ(16, blocks[0].byteSize);
    ASSERT_EQ(1u, blocks[0].members.size());
    EXPECT_EQ(Id("_Offset"), blocks[0].members[0].nameID);
    ASSERT_EQ(1u, resources.textures.size());
    EXPECT_EQ(Id("_Source"), resources.textures[0].nameID);
    EXPECT_EQ(2, resources.textures[0].value1) << "2D";
    ASSERT_EQ(1u, resources.samplers.size());
    ASSERT_EQ(1u, resources.images.size());
    EXPECT_EQ(Id("_Target"), resources.images[0].nameID);
    EXPECT_EQ(2, resources.images[0].bindPoint);
    ASSERT_EQ(1u, resources.buffers.size());
    EXPECT_EQ(Id("_Items"), resources.buffers[0].nameID);
    EXPECT_EQ(3, resources.buffers[0].bindPoint);
    EXPECT_EQ(0, resources.buffers[0].value1) << "counter binding";
    EXPECT_EQ(4, resources.buffers[0].value2) << "counter offset";

    // Resolved again: the entries keep their place and values, the binding points come back.
    resources.buffers.push_back(ComputeResourceDesc{Id("_Unknown"), 9, 1, 2});
    resources.images[0].bindPoint = 5;
    resources.images[0].value2 = 77;
    m_Device->ResolveComputeProgramResources(program, &kernel, &blocks, &resources, true);
    ASSERT_EQ(2u, resources.buffers.size());
    EXPECT_EQ(3, resources.buffers[0].bindPoint);
    EXPECT_EQ(9, resources.buffers[1].bindPoint) << "not in the program: left as it was";
    EXPECT_EQ(2, resources.images[0].bindPoint);
    EXPECT_EQ(77, resources.images[0].value2);
    m_Device->DestroyComputeProgram(program);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

TEST_F(GLESComputeOnMesa, WithoutComputeNothingIsMade)
{
    Start();
    ASSERT_FALSE(GetGraphicsCapabilities().hasComputeShaders) << "ES 3.0 has no compute";
    EXPECT_EQ(nullptr, Program(kDoubleIndex));
    const ComputeBufferID id = Buffer(4, 4);
    EXPECT_EQ(nullptr, m_Device->FindComputeBuffer(id));
    const uint32_t size = 16;
    ConstantBufferHandle handle = reinterpret_cast<ConstantBufferHandle>(1);
    m_Device->CreateComputeConstantBuffers(1, &size, &handle);
    EXPECT_EQ(nullptr, handle);
}

// Skinning ------------------------------------------------------------------------------

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 3) = x;
    m.Get(1, 3) = y;
    m.Get(2, 3) = z;
    return m;
}

Matrix4x4f Scale(float s)
{
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = m.Get(1, 1) = m.Get(2, 2) = s;
    return m;
}

class GLESSkinningOnMesa : public GLESDeviceOnMesa
{
protected:
    void TearDown() override
    {
        for (GfxBuffer* buffer : m_Buffers)
            m_Device->DeleteBuffer(buffer);
        for (GPUSkinPoseBuffer* pose : m_Poses)
            m_Device->DeleteGPUSkinPoseBuffer(pose);
        GLESDeviceOnMesa::TearDown();
    }
    GfxBuffer* Vertices(const void* data, size_t bytes)
    {
        GfxBuffer* buffer = m_Device->CreateVertexBuffer();
        m_Device->UpdateBuffer(buffer, 0, 0, bytes, data, 0);
        m_Buffers.push_back(buffer);
        return buffer;
    }
    GPUSkinPoseBuffer* Pose()
    {
        GPUSkinPoseBuffer* pose = m_Device->CreateGPUSkinPoseBuffer();
        m_Poses.push_back(pose);
        return pose;
    }
    std::vector<float> ReadFloats(GfxBuffer* buffer, int count)
    {
        DataBufferGLES* data = static_cast<VertexBufferGLES*>(buffer)->GetDataBuffer();
        std::vector<float> values(static_cast<size_t>(count), -99.0f);
        const void* mapped = data->Map(0, count * 4, GL_MAP_READ_BIT);
        if (mapped != nullptr) {
            std::memcpy(values.data(), mapped, values.size() * 4);
            data->Unmap();
        }
        return values;
    }
    std::vector<GfxBuffer*> m_Buffers;
    std::vector<GPUSkinPoseBuffer*> m_Poses;
};

TEST_F(GLESSkinningOnMesa, BoneCountsRoundUpAndChooseTheirMethod)
{
    Start();
    ASSERT_TRUE(GetGraphicsCapabilities().hasGPUSkinning);
    GraphicsCapsGLES& gles = GetGraphicsCapabilities().gles;
    gles.maxVertexUniformComponents = 1024;
    std::vector<Matrix4x4f> bones(96, Scale(1));
    GPUSkinPoseBuffer* pose = Pose();
    m_Device->UpdateSkinPoseBuffer(pose, bones.data(), 9);
    EXPECT_EQ(16, pose->GetBoneCount());
    EXPECT_NE(std::string::npos,
              BuildSkinningVertexShader(2, 1, 0, pose->GetBoneCount(), true).find("const int max_bone_count = 16;"));

    struct Case
    {
        int bones;
        int blockSize;
        int kind;
    } cases[] = {{80, 65536, 0}, {88, 65536, 1}, {88, 48 * 80, 2}};
    for (const Case& c : cases) {
        gles.maxUniformBlockSize = c.blockSize;
        GPUSkinPoseBuffer* fresh = Pose();
        m_Device->UpdateSkinPoseBuffer(fresh, bones.data(), c.bones);
        EXPECT_EQ(c.kind, GetSkinPoseMethodKind(*fresh)) << c.bones << " bones, block " << c.blockSize;
    }
}

TEST_F(GLESSkinningOnMesa, TwoInfluencesSkinAsTheCPUDoes)
{
    Start();
    const float positions[4 * 3] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
    struct Influence
    {
        float weights[2];
        int32_t indices[2];
    } influences[4] = {{{1, 0}, {0, 1}}, {{0, 1}, {0, 1}}, {{0.5f, 0.5f}, {0, 1}}, {{0.25f, 0.75f}, {1, 0}}};
    GfxBuffer* source = Vertices(positions, sizeof(positions));
    GfxBuffer* boneData = Vertices(influences, sizeof(influences));
    const std::vector<float> zeros(12, 0.0f);
    GfxBuffer* destination = Vertices(zeros.data(), zeros.size() * 4);
    const Matrix4x4f bones[2] = {Translation(1, 2, 3), Scale(2)};
    GPUSkinPoseBuffer* pose = Pose();
    m_Device->UpdateSkinPoseBuffer(pose, bones, 2);
    ASSERT_EQ(0, GetSkinPoseMethodKind(*pose));
    m_Device->SkinOnGPU(VertexStreamSource{source, 12}, boneData, pose, destination, 4, 2, kSkinChannelPosition, true);
    const std::vector<float> skinned = ReadFloats(destination, 12);
    for (int v = 0; v < 4; ++v) {
        const float* p = positions + v * 3;
        for (int axis = 0; axis < 3; ++axis) {
            float expected = 0;
            for (int k = 0; k < 2; ++k) {
                const Matrix4x4f& m = bones[influences[v].indices[k]];
                expected += influences[v].weights[k] *
                            (m.Get(axis, 0) * p[0] + m.Get(axis, 1) * p[1] + m.Get(axis, 2) * p[2] + m.Get(axis, 3));
            }
            EXPECT_NEAR(expected, skinned[static_cast<size_t>(v * 3 + axis)], 1e-5f) << v << "," << axis;
        }
    }
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

TEST_F(GLESSkinningOnMesa, QueuedDrawsRunInCallOrderAndOneInfluenceBindsNoWeights)
{
    Start();
    const float positions[3] = {1, 2, 3};
    const int32_t index[1] = {0};
    GfxBuffer* source = Vertices(positions, sizeof(positions));
    GfxBuffer* boneData = Vertices(index, sizeof(index));
    const float zeros[3] = {0, 0, 0};
    GfxBuffer* destination = Vertices(zeros, sizeof(zeros));
    const Matrix4x4f first = Translation(10, 0, 0), second = Translation(0, 20, 0);
    GPUSkinPoseBuffer* a = Pose();
    GPUSkinPoseBuffer* b = Pose();
    m_Device->UpdateSkinPoseBuffer(a, &first, 1);
    m_Device->UpdateSkinPoseBuffer(b, &second, 1);
    const VertexStreamSource stream{source, 12};
    m_Device->SkinOnGPU(stream, boneData, a, destination, 1, 1, kSkinChannelPosition, false);
    EXPECT_EQ((std::vector<float>{0, 0, 0}), ReadFloats(destination, 3)) << "queued until the flush";
    GLESCounting::Reset();
    m_Device->SkinOnGPU(stream, boneData, b, destination, 1, 1, kSkinChannelPosition, true);
    EXPECT_EQ((std::vector<float>{1, 22, 3}), ReadFloats(destination, 3)) << "the second call ran last";
    EXPECT_EQ(1, GL_CALLS(glVertexAttribPointer)) << "positions only: no weights";
    EXPECT_EQ(1, GL_CALLS(glVertexAttribIPointer)) << "the single bone index";
    EXPECT_EQ(1, GL_CALLS(glUseProgram)) << "one program for the run of equal keys";

    // 8 then 16 bones keep the uniform method but need a new program.
    std::vector<Matrix4x4f> bones(16, Scale(1));
    m_Device->UpdateSkinPoseBuffer(a, bones.data(), 8);
    const size_t programs = GetSkinningProgramCount();
    m_Device->SkinOnGPU(stream, boneData, a, destination, 1, 1, kSkinChannelPosition, true);
    m_Device->UpdateSkinPoseBuffer(a, bones.data(), 16);
    EXPECT_EQ(0, GetSkinPoseMethodKind(*a));
    m_Device->SkinOnGPU(stream, boneData, a, destination, 1, 1, kSkinChannelPosition, true);
    EXPECT_EQ(programs + 1, GetSkinningProgramCount());
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

} // namespace
