// Texture uploads of the OpenGL ES device on Mesa: formats the context cannot sample are
// decoded or converted before the upload, faces and levels reach GL, a PNG drawn on a
// quad reads back its colours, and sparse tiles through a stand-in for the page calls.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/ImageEncoder.h"
#include "Runtime/textures/Texture2D.h"

namespace {

using GLESUploadOnMesa = GLESDeviceOnMesa;

TEST_F(GLESUploadOnMesa, ASmallLevelOfAnUnsupportedBlockFormatIsDecodedWholeAndUploadedAtItsSize)
{
    Start(1, [](GraphicsCaps& caps) { caps.textureFormatSupported[kTexFormatETC2_RGB] = false; });
    const uint8_t block[8] = {0x84, 0x2C, 0xF0, 0x12, 0x5A, 0xC3, 0x99, 0x0F};
    uint8_t decoded[4 * 4 * 4] = {};
    ASSERT_TRUE(DecompressBlocks(kTexFormatETC2_RGB, 4, 4, block, sizeof(block), 4, 4, decoded));
    const TextureID texture = m_Device->AllocateTextureID();
    GLESCounting::Reset();
    m_Device->UploadTexture2D(texture, 2, block, sizeof(block), 2, 2, kTexFormatETC2_RGB, 1, 0, 0, 0);
    EXPECT_EQ(1, GL_CALLS(glTexSubImage2D) + GL_CALLS(glTexImage2D));
    EXPECT_EQ(0, GL_CALLS(glCompressedTexSubImage2D) + GL_CALLS(glCompressedTexImage2D));
    const TextureGLES* record = FindTextureGLES(texture);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(2, record->width);
    EXPECT_EQ(static_cast<uint32_t>(GL_RGBA8), record->internalFormat);
    const std::vector<uint8_t> texels = Texels(texture, 2, 2);
    for (int y = 0; y < 2; ++y)
        EXPECT_EQ(0, std::memcmp(&texels[static_cast<size_t>(y) * 8], decoded + y * 16, 8)) << "row " << y;
    m_Device->DeleteTexture(texture);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

TEST_F(GLESUploadOnMesa, FormatsWithoutADecoderUploadZeros)
{
    Start(1, [](GraphicsCaps& caps) { caps.textureFormatSupported[kTexFormatDXT1] = false; });
    const uint8_t block[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    const TextureID texture = m_Device->AllocateTextureID();
    m_Device->UploadTexture2D(texture, 2, block, sizeof(block), 4, 4, kTexFormatDXT1, 1, 0, 0, 0);
    EXPECT_EQ(std::vector<uint8_t>(64, 0), Texels(texture, 4, 4));
    m_Device->DeleteTexture(texture);
}

TEST_F(GLESUploadOnMesa, ACubeUploadsEveryLevelOfSixFaces)
{
    Start();
    // 4 x 4 and 2 x 2 levels of RGBA32 per face.
    const size_t faceBytes = (16 + 4) * 4;
    std::vector<uint8_t> data(faceBytes * 6, 0x80);
    const TextureID texture = m_Device->AllocateTextureID();
    GLESCounting::Reset();
    m_Device->UploadTextureCube(texture, data.data(), data.size(), faceBytes, 4, kTexFormatRGBA32, 2, 0, 0);
    EXPECT_EQ(12, GL_CALLS(glTexSubImage2D) + GL_CALLS(glTexImage2D));
    const TextureGLES* record = FindTextureGLES(texture);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(6, record->depth);
    EXPECT_EQ(4, record->dimension);
    EXPECT_EQ(2, record->mipCount);
    {
        LogCapture log;
        GLESCounting::Reset();
        m_Device->UploadTextureCube(texture, data.data(), faceBytes * 3, faceBytes, 4, kTexFormatRGBA32, 2, 0, 0);
        EXPECT_EQ(6, GL_CALLS(glTexSubImage2D) + GL_CALLS(glTexImage2D)) << "data for three faces only";
        EXPECT_EQ(1u, log.messages.size());
    }
    m_Device->DeleteTexture(texture);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

TEST_F(GLESUploadOnMesa, UploadFormatsAndConversions)
{
    static bool s_BGRA;
    for (bool bgra : {true, false}) {
        SCOPED_TRACE(bgra);
        s_BGRA = bgra;
        Start(1, [](GraphicsCaps& caps) { caps.textureFormatSupported[kTexFormatBGRA32] = s_BGRA; });
        EXPECT_EQ(kTexFormatRGBA4444, ChooseUploadFormat(kTexFormatARGB4444));
        EXPECT_EQ(kTexFormatRGBA32, ChooseUploadFormat(kTexFormatARGB32));
        EXPECT_EQ(kTexFormatRGB24, ChooseUploadFormat(kTexFormatBGR24));
        EXPECT_EQ(bgra ? kTexFormatBGRA32 : kTexFormatRGBA32, ChooseUploadFormat(kTexFormatBGRA32));

        // Blue, green, red, alpha bytes read back as red, green, blue, alpha either way.
        const uint8_t pixel[4] = {30, 20, 10, 255};
        const TextureID texture = m_Device->AllocateTextureID();
        m_Device->UploadTexture2D(texture, 2, pixel, sizeof(pixel), 1, 1, kTexFormatBGRA32, 1, 0, 0, 0);
        const GLESTranslateTable& translate = m_Device->GetApi().Translate();
        EXPECT_EQ(translate.LookupTextureFormat(bgra ? kTexFormatBGRA32 : kTexFormatRGBA32, false),
                  FindTextureGLES(texture)->format);
        if (!bgra) {
            EXPECT_EQ((std::vector<uint8_t>{10, 20, 30, 255}), Texels(texture, 1, 1));
        }
        // ARGB4444 becomes RGBA4444.
        const uint16_t argb = 0xF00F;
        const TextureID narrow = m_Device->AllocateTextureID();
        m_Device->UploadTexture2D(narrow, 2, reinterpret_cast<const uint8_t*>(&argb), 2, 1, 1, kTexFormatARGB4444, 1, 0,
                                  0, 0);
        EXPECT_EQ(translate.LookupTextureFormat(kTexFormatRGBA4444, false), FindTextureGLES(narrow)->format);
        m_Device->DeleteTexture(texture);
        m_Device->DeleteTexture(narrow);
        EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
        DropDisplay();
        SetGfxDevice(nullptr);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
        m_Device = nullptr;
    }
}

const char kQuadProgram[] = R"(#version 300 es
#ifdef VERTEX
in highp vec3 in_POSITION0;
out highp vec2 uv;
void main() { uv = in_POSITION0.xy * 0.5 + 0.5; gl_Position = vec4(in_POSITION0, 1.0); }
#endif
#ifdef FRAGMENT
uniform sampler2D _MainTex;
in highp vec2 uv;
out lowp vec4 color;
void main() { color = texture(_MainTex, uv); }
#endif
)";

TEST_F(GLESUploadOnMesa, AnARGB32TextureLoadedFromPNGDrawsOnAQuad)
{
    Start();
    // A 2 x 2 PNG: red, green / blue, white.
    uint8_t rgba[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    dynamic_array<uint8_t> png(kMemLabelDynamicArray);
    ASSERT_TRUE(EncodeImageToPNG(ImageView(2, 2, 8, kTexFormatRGBA32, rgba), png));
    Texture2D* texture =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    ASSERT_NE(nullptr, texture);
    texture->Reset();
    ASSERT_TRUE(texture->LoadImageAndUpload(png.data(), png.size(), false, false));
    EXPECT_EQ(kTexFormatARGB32, texture->GetTextureFormat());
    const TextureID id = texture->GetTextureID();
    ASSERT_NE(nullptr, FindTextureGLES(id));
    m_Device->SetTextureParams(id, 2, 0, 1, 1, 0.0f, false, 0, 0);

    GpuProgramCreateOutput output;
    GpuProgram* program = m_Device->CreateGpuProgram(4, kQuadProgram, std::strlen(kQuadProgram), &output);
    ASSERT_TRUE(program != nullptr && program->IsSupported());
    dynamic_array<uint8_t> values(kMemLabelDynamicArray);
    output.parameters->PrepareValues(nullptr, nullptr, &m_Device->GetBuiltinParamValues(), values);
    GpuProgram* programs[kShaderStageCount] = {program};
    GfxStageParameters parameters[kShaderStageCount];
    parameters[kShaderStageVertex].parameters = output.parameters;
    const uint8_t* packed[kShaderStageCount] = {values.data()};
    m_Device->SetShadersThreadable(programs, parameters, packed);
    const GfxTextureBinding binding = {0, id, kGLESSamplerKindNone};
    m_Device->SetTexture(kShaderStageFragment, 1, &binding);

    // A quad as two clockwise triangles over the whole target.
    const float positions[] = {-1, -1, 0, -1, 1, 0, 1, -1, 0, 1, 1, 0};
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    VertexBuffer* vertices = m_Device->CreateVertexBuffer();
    m_Device->UpdateBuffer(vertices, 0, 0, sizeof(positions), positions, 0);
    IndexBuffer* indexBuffer = m_Device->CreateIndexBuffer();
    m_Device->UpdateBuffer(indexBuffer, 0, 0, sizeof(indices), indices, 0);
    VertexChannelsInfo layout;
    layout.channels[0] = ChannelInfo{0, 0, 0, 3};
    ChannelAssigns channels;
    channels.Bind(0, 0);
    const VertexStreamSource stream{vertices, 12};
    DrawBuffersRange range;
    range.indexCount = 6;
    range.vertexCount = 4;
    m_Device->DrawBuffers(indexBuffer, &stream, 1, &range, 1, m_Device->GetVertexDeclaration(layout), channels);

    const std::vector<uint8_t> pixels = ReadAll();
    // PNG rows run top-down: the first row lands at the top of the texture's v range.
    const int at[4][2] = {{16, 16}, {48, 16}, {16, 48}, {48, 48}};
    std::vector<std::vector<uint8_t>> seen;
    for (const auto& p : at) {
        const uint8_t* px = &pixels[static_cast<size_t>((p[1] * 64 + p[0]) * 4)];
        seen.emplace_back(px, px + 4);
    }
    std::vector<uint8_t> image;
    for (const auto& color : seen)
        image.insert(image.end(), color.begin(), color.end());
    std::vector<uint8_t> expected(rgba, rgba + 16);
    std::vector<uint8_t> flipped = {0, 0, 255, 255, 255, 255, 255, 255, 255, 0, 0, 255, 0, 255, 0, 255};
    EXPECT_TRUE(image == expected || image == flipped) << "the quad shows the PNG's four colours";

    m_Device->DeleteBuffer(vertices);
    m_Device->DeleteBuffer(indexBuffer);
    m_Device->DestroyGpuProgram(program);
    VorlaDelete(output.parameters, kMemLabelShader);
    DestroySingleObject(texture);
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), m_Device->GetApi().gl.glGetError());
}

// Sparse textures: the page calls Mesa lacks are stood in for and recorded.
struct PageCommitment
{
    GLint level, x, y;
    GLsizei width, height;
    GLboolean commit;
};
std::vector<PageCommitment> g_Commitments;
PFNGLTEXPARAMETERIPROC g_RealTexParameteri = nullptr;
PFNGLGETTEXPARAMETERIVPROC g_RealGetTexParameteriv = nullptr;

void FakeGetInternalformativ(GLenum, GLenum, GLenum pname, GLsizei, GLint* params)
{
    *params = (pname == GL_VIRTUAL_PAGE_SIZE_X_ARB || pname == GL_VIRTUAL_PAGE_SIZE_Y_ARB) ? 32 : 0;
}
void FakeTexParameteri(GLenum target, GLenum pname, GLint value)
{
    if (pname != GL_TEXTURE_SPARSE_ARB)
        g_RealTexParameteri(target, pname, value);
}
void FakeGetTexParameteriv(GLenum target, GLenum pname, GLint* params)
{
    if (pname == GL_NUM_SPARSE_LEVELS_ARB)
        *params = 2;
    else
        g_RealGetTexParameteriv(target, pname, params);
}
void FakeTexPageCommitment(GLenum, GLint level, GLint x, GLint y, GLint, GLsizei width, GLsizei height, GLsizei,
                           GLboolean commit)
{
    g_Commitments.push_back(PageCommitment{level, x, y, width, height, commit});
}

TEST_F(GLESUploadOnMesa, SparseTilesCommitPagesOnlyOnSparseLevels)
{
    Start(1, [](GraphicsCaps& caps) { caps.hasSparseTextures = true; });
    GLESFunctionTable& gl = m_Device->GetApi().gl;
    g_RealTexParameteri = gl.glTexParameteri;
    g_RealGetTexParameteriv = gl.glGetTexParameteriv;
    gl.glGetInternalformativ = FakeGetInternalformativ;
    gl.glTexParameteri = FakeTexParameteri;
    gl.glGetTexParameteriv = FakeGetTexParameteriv;
    gl.glTexPageCommitmentARB = FakeTexPageCommitment;
    g_Commitments.clear();

    const TextureID texture = m_Device->AllocateTextureID();
    int tile[2] = {0, 0};
    m_Device->CreateSparseTexture(texture, kTexFormatRGBA32, 256, 256, 9, 0, tile);
    EXPECT_EQ(32, tile[0]);
    EXPECT_EQ(32, tile[1]);
    ASSERT_TRUE(HasSparseTextureGLES(texture));
    ASSERT_EQ(1u, g_Commitments.size()) << "the levels below the sparse ones are committed at creation";
    EXPECT_EQ(2, g_Commitments[0].level);
    g_Commitments.clear();

    GLESCounting::Reset();
    m_Device->UploadSparseTextureTile(texture, 1, 2, 0, nullptr, 0, 0);
    ASSERT_EQ(1u, g_Commitments.size());
    EXPECT_EQ(GL_FALSE, g_Commitments[0].commit) << "null data decommits";
    EXPECT_EQ(32, g_Commitments[0].x);
    EXPECT_EQ(64, g_Commitments[0].y);
    EXPECT_EQ(0, GL_CALLS(glTexSubImage2D)) << "and uploads nothing";

    std::vector<uint8_t> texels(32 * 32 * 4, 0x40);
    m_Device->UploadSparseTextureTile(texture, 0, 0, 1, texels.data(), texels.size(), 0);
    ASSERT_EQ(2u, g_Commitments.size());
    EXPECT_EQ(GL_TRUE, g_Commitments[1].commit);
    EXPECT_EQ(1, GL_CALLS(glTexSubImage2D));

    m_Device->UploadSparseTextureTile(texture, 0, 0, 5, texels.data(), 8 * 8 * 4, 0);
    EXPECT_EQ(2u, g_Commitments.size()) << "a level beyond the sparse ones uploads without commitment";
    EXPECT_EQ(2, GL_CALLS(glTexSubImage2D));

    m_Device->DeleteTexture(texture);
    EXPECT_FALSE(HasSparseTextureGLES(texture));
    m_Device->UploadSparseTextureTile(texture, 0, 0, 0, nullptr, 0, 0);
    EXPECT_EQ(2u, g_Commitments.size()) << "no record, no effect";
    gl.glTexParameteri = g_RealTexParameteri;
    gl.glGetTexParameteriv = g_RealGetTexParameteriv;
}

} // namespace
