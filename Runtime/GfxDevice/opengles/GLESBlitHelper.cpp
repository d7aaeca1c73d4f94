#include "Runtime/GfxDevice/opengles/GLESBlitHelper.h"

#include <cstdio>

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/foundation/log/LogAssert.h"

namespace {
const char* const kES2Defines = "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT "
                                "varying\n#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
const char* const kDefines = "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n#define "
                             "DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n#define "
                             "SAMPLE_TEXTURE_2D texture\n";
const char* const kVertexSource =
    "%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\nVARYING_OUT vec2 "
    "texCoord;\nvoid main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n    texCoord = vertex.zw * "
    "uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n";
const char* const kFragmentSource = "%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef "
                                    "DECLARE_FRAG_COLOR\n    DECLARE_FRAG_COLOR;\n#endif\nuniform sampler2D "
                                    "tex;\n%svoid main()\n{\n    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    "
                                    "FRAG_COLOR = %s;\n}\n";
const char* const kLinearToSRGB = "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * "
                                  "1.055 - vec3(0.055), step(vec3(0.003130), c));\n}\n";

// One triangle over the viewport: (x, y, u, v).
const float kVertices[12] = {-1, 3, 0, 2, -1, -1, 0, 0, 3, -1, 2, 0};
const uint16_t kIndices[3] = {0, 1, 2};
} // namespace

void GLESBlitHelper::BuildSources(int level, int outputVariant, bool linearToSRGB, char* vertex, size_t vertexSize,
                                  char* fragment, size_t fragmentSize)
{
    const char* header = level > 4 ? "#version 150" : (level >= 2 ? "#version 300 es" : "");
    const char* defines = level == 1 ? kES2Defines : kDefines;
    const char* output;
    if (linearToSRGB)
        output = outputVariant == 0 ? "vec4(LinearToSRGB(c.rgb), 1.0)" : "vec4(LinearToSRGB(c.rgb), c.a)";
    else
        output = outputVariant == 0 ? "vec4(c.rgb, 1.0)" : "c";
    std::snprintf(vertex, vertexSize, kVertexSource, header, defines);
    std::snprintf(fragment, fragmentSize, kFragmentSource, header, defines, linearToSRGB ? kLinearToSRGB : "", output);
}

bool GLESBlitHelper::Create(int outputVariant, bool linearToSRGB)
{
    if (m_Program != 0)
        return true;
    GLESApi* api = GetCurrentGLESApi();
    if (api == nullptr)
        return false;
    char vertexSource[1024], fragmentSource[1536];
    BuildSources(api->GetLevel(), outputVariant, linearToSRGB, vertexSource, sizeof(vertexSource), fragmentSource,
                 sizeof(fragmentSource));
    GLESName vertex = api->CreateShader(kShaderStageVertex, vertexSource);
    GLESName fragment = api->CreateShader(4, fragmentSource);
    m_Program = api->CreateProgram(vertex, 0, 0, 0, fragment);
    api->gl.glBindAttribLocation(m_Program, 0, "vertex");
    api->LinkProgram(m_Program);
    api->DeleteShader(vertex);
    api->DeleteShader(fragment);
    m_TexLocation = api->gl.glGetUniformLocation(m_Program, "tex");
    m_UVLocation = api->gl.glGetUniformLocation(m_Program, "uvOffsetAndScale");
    if (m_Program == 0)
        return false;
    m_VertexBuffer = api->CreateBuffer(kGLESBufferArray, sizeof(kVertices), kVertices, GL_STATIC_DRAW);
    m_IndexBuffer = api->CreateBuffer(kGLESBufferElementArray, sizeof(kIndices), kIndices, GL_STATIC_DRAW);
    return true;
}

void GLESBlitHelper::Destroy()
{
    if (GLESApi* api = GetCurrentGLESApi()) {
        api->DeleteProgram(m_Program);
        api->DeleteBuffer(m_VertexBuffer);
        api->DeleteBuffer(m_IndexBuffer);
    }
    *this = GLESBlitHelper();
}

void GLESBlitHelper::Blit(GfxDeviceGLES& device, TextureID texture)
{
    const float whole[4] = {0, 0, 1, 1};
    BlitScaleOffset(device, texture, whole);
}

void GLESBlitHelper::BlitScaleOffset(GfxDeviceGLES& device, TextureID texture, const float uvOffsetAndScale[4])
{
    const TextureGLES* record = FindTextureGLES(texture);
    if (record == nullptr || record->name == 0) {
        // Nothing to sample: drawing would show whatever texture unit 0 holds.
        if (!m_WarnedMissingTexture)
            ErrorFormat("GLESBlitHelper: texture %d has no GL texture; nothing is drawn", texture);
        m_WarnedMissingTexture = true;
        return;
    }
    if (m_Blend == nullptr) {
        GfxRasterState raster;
        raster.cullMode = 0;
        m_Raster = device.CreateRasterState(raster);
        GfxDepthState depth;
        depth.depthWrite = 0;
        depth.depthFunc = 0;
        m_Depth = device.CreateDepthState(depth);
        m_Stencil = device.CreateStencilState(GfxStencilState());
        m_Blend = device.CreateBlendState(GfxBlendState());
    }
    GLESApi& api = device.GetApi();
    device.GetState().SetProgram(m_Program, false, 0);
    api.SetVertexAttribPointer(0, m_VertexBuffer, 0, 4, 0, 0, 0);
    api.BindElementArrayBuffer(m_IndexBuffer);
    device.GetState().SetTexture(record->name, 2, 0, kGLESSamplerKindNone);
    api.gl.glUniform1i(m_TexLocation, 0);
    api.gl.glUniform4fv(m_UVLocation, 1, uvOffsetAndScale);
    device.SetBlendState(m_Blend);
    device.SetDepthState(m_Depth);
    device.SetStencilState(m_Stencil, 0);
    device.SetRasterState(m_Raster);
    device.GetFramebuffer().ApplyPending();
    api.DrawElements(kPrimitiveTriangles, 0, 3, 0, 1);
    api.BindElementArrayBuffer(0);
}

void GLESBlitHelper::BlitRect(GfxDeviceGLES& device, int textureWidth, int textureHeight, TextureID texture,
                              const RectInt& source, const RectInt& destination)
{
    const float width = static_cast<float>(textureWidth), height = static_cast<float>(textureHeight);
    const float uv[4] = {static_cast<float>(source.x) / width, static_cast<float>(source.y) / height,
                         static_cast<float>(source.width) / width, static_cast<float>(source.height) / height};
    const bool scissorOn = device.IsScissorEnabled();
    const RectInt scissor = device.GetScissorRect();
    const RectInt viewport = device.GetViewport();
    device.SetViewport(destination);
    device.DisableScissor();
    BlitScaleOffset(device, texture, uv);
    device.SetViewport(viewport);
    if (scissorOn)
        device.SetScissorRect(scissor);
}
