#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/DrawPathSection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"

namespace {
// GLES stage codes of GLESApi::CreateShader.
enum
{
    kStageVertex = 0,
    kStageHull = 1,
    kStageDomain = 2,
    kStageGeometry = 3,
    kStageFragment = 4
};
// Program slots.
enum
{
    kSlotVertex = 1,
    kSlotFragment = 2,
    kSlotGeometry = 3,
    kSlotHull = 4,
    kSlotDomain = 5
};

struct VertexAttribute
{
    const char* name;
    const char* alternative;
    const char* channel;
    int component;
    int location;
};

const VertexAttribute kVertexAttributes[] = {
    {"_glesVertex", "in_POSITION0", "Vertex", 0, 0},
    {"_glesColor", "in_COLOR0", "Color", 1, 1},
    {"_glesNormal", "in_NORMAL0", "Normal", 2, 2},
    {"_gles_unused__", "_gles_unused__", "", 3, -1},
    {"_glesMultiTexCoord0", "in_TEXCOORD0", "TexCoord", 4, 3},
    {"_glesMultiTexCoord1", "in_TEXCOORD1", "TexCoord1", 5, 4},
    {"_glesMultiTexCoord2", "in_TEXCOORD2", "TexCoord2", 6, 5},
    {"_glesMultiTexCoord3", "in_TEXCOORD3", "TexCoord3", 7, 6},
    {"_glesMultiTexCoord4", "in_TEXCOORD4", "TexCoord4", 8, 7},
    {"_glesMultiTexCoord5", "in_TEXCOORD5", "TexCoord5", 9, 8},
    {"_glesMultiTexCoord6", "in_TEXCOORD6", "TexCoord6", 10, 9},
    {"_glesMultiTexCoord7", "in_TEXCOORD7", "TexCoord7", 11, 10},
};

const char* const kBuiltinSubstitutions[][2] = {
    {"gl_ProjectionMatrix", "glstate_matrix_projection"},
    {"gl_ModelViewProjectionMatrix", "glstate_matrix_mvp"},
    {"gl_ModelViewMatrixTranspose", "glstate_matrix_transpose_modelview0"},
    {"gl_ModelViewMatrixInverseTranspose", "glstate_matrix_invtrans_modelview0"},
    {"gl_ModelViewMatrix", "glstate_matrix_modelview0"},
};

const char kMatrixPrefix[] = "hlslcc_mtx";
const size_t kMatrixPrefixLength = sizeof(kMatrixPrefix) - 1;
const char kCompareSamplerPrefix[] = "hlslcc_zcmp";
const int kMaxNameLength = 1024;
const int kMaxCachedValues = 64;

bool Contains(const std::string& text, const char* what)
{
    return text.find(what) != std::string::npos;
}

int CountOccurrences(const std::string& text, const char* what)
{
    int count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string InsertAdrenoDefine(const std::string& text)
{
    return InsertAfterHeaderLines(text, "#define VORLA_ADRENO_ES3 1\n");
}

// The engine channel of a vertex attribute table name, or -1.
int ChannelOfName(const char* name)
{
    char upper[32];
    size_t i = 0;
    for (; name[i] != '\0' && i + 1 < sizeof(upper); ++i)
        upper[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    upper[i] = '\0';
    return name[0] == '\0' ? -1 : GetVertexChannelIndex(upper);
}

struct UniformShape
{
    int kind; // 0 value, 1 matrix, 2 sampler, 3 image, -1 other
    int valueType;
    int rows;
    int columns;
    int dimension;
};

UniformShape ShapeOf(GLenum type)
{
    switch (type) {
    case GL_FLOAT:
        return {0, kGpuValueFloat, 1, 1, 0};
    case GL_FLOAT_VEC2:
        return {0, kGpuValueFloat, 1, 2, 0};
    case GL_FLOAT_VEC3:
        return {0, kGpuValueFloat, 1, 3, 0};
    case GL_FLOAT_VEC4:
        return {0, kGpuValueFloat, 1, 4, 0};
    case GL_INT:
        return {0, kGpuValueInt, 1, 1, 0};
    case GL_INT_VEC2:
        return {0, kGpuValueInt, 1, 2, 0};
    case GL_INT_VEC3:
        return {0, kGpuValueInt, 1, 3, 0};
    case GL_INT_VEC4:
        return {0, kGpuValueInt, 1, 4, 0};
    case GL_UNSIGNED_INT:
        return {0, kGpuValueUInt, 1, 1, 0};
    case GL_UNSIGNED_INT_VEC2:
        return {0, kGpuValueUInt, 1, 2, 0};
    case GL_UNSIGNED_INT_VEC3:
        return {0, kGpuValueUInt, 1, 3, 0};
    case GL_UNSIGNED_INT_VEC4:
        return {0, kGpuValueUInt, 1, 4, 0};
    case GL_BOOL:
        return {0, kGpuValueBool, 1, 1, 0};
    case GL_BOOL_VEC2:
        return {0, kGpuValueBool, 1, 2, 0};
    case GL_BOOL_VEC3:
        return {0, kGpuValueBool, 1, 3, 0};
    case GL_BOOL_VEC4:
        return {0, kGpuValueBool, 1, 4, 0};
    case GL_FLOAT_MAT3:
        return {1, kGpuValueFloat, 3, 3, 0};
    case GL_FLOAT_MAT4:
        return {1, kGpuValueFloat, 4, 4, 0};
    case GL_SAMPLER_2D:
    case GL_SAMPLER_2D_SHADOW:
    case GL_INT_SAMPLER_2D:
    case GL_UNSIGNED_INT_SAMPLER_2D:
    case GL_SAMPLER_EXTERNAL_OES:
        return {2, 0, 0, 0, 2};
    case GL_SAMPLER_3D:
    case GL_INT_SAMPLER_3D:
    case GL_UNSIGNED_INT_SAMPLER_3D:
        return {2, 0, 0, 0, 3};
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_CUBE_SHADOW:
    case GL_INT_SAMPLER_CUBE:
    case GL_UNSIGNED_INT_SAMPLER_CUBE:
        return {2, 0, 0, 0, 4};
    case GL_SAMPLER_2D_ARRAY:
    case GL_SAMPLER_2D_ARRAY_SHADOW:
    case GL_INT_SAMPLER_2D_ARRAY:
    case GL_UNSIGNED_INT_SAMPLER_2D_ARRAY:
        return {2, 0, 0, 0, 5};
    case GL_IMAGE_2D:
    case GL_INT_IMAGE_2D:
    case GL_UNSIGNED_INT_IMAGE_2D:
        return {3, 0, 0, 0, 2};
    case GL_IMAGE_3D:
    case GL_INT_IMAGE_3D:
    case GL_UNSIGNED_INT_IMAGE_3D:
        return {3, 0, 0, 0, 3};
    case GL_IMAGE_CUBE:
    case GL_INT_IMAGE_CUBE:
    case GL_UNSIGNED_INT_IMAGE_CUBE:
        return {3, 0, 0, 0, 4};
    case GL_IMAGE_2D_ARRAY:
    case GL_INT_IMAGE_2D_ARRAY:
    case GL_UNSIGNED_INT_IMAGE_2D_ARRAY:
        return {3, 0, 0, 0, 5};
    default:
        return {-1, 0, 0, 0, 0};
    }
}

bool IsIntegerType(int type)
{
    return type == kGpuValueInt || type == kGpuValueBool || type == kGpuValueUInt;
}

// Sends plain uniform values only when they differ from the last ones sent.
bool Unchanged(dynamic_array<uint32_t>& cache, int32_t offset, const float* values, int count)
{
    if (count > kMaxCachedValues || offset < 0 || static_cast<size_t>(offset + count) > cache.size())
        return false;
    uint32_t* cached = cache.data() + offset;
    if (std::memcmp(cached, values, static_cast<size_t>(count) * 4) == 0)
        return true;
    std::memcpy(cached, values, static_cast<size_t>(count) * 4);
    return false;
}

void ToIntegers(const float* values, int count, GLint* out)
{
    for (int i = 0; i < count; ++i)
        out[i] = static_cast<GLint>(values[i]);
}

void ReduceToMatrix3(const float* matrix4, float* matrix3)
{
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            matrix3[column * 3 + row] = matrix4[column * 4 + row];
}
} // namespace

std::string InsertAfterHeaderLines(const std::string& text, const char* line)
{
    size_t at = 0;
    auto skipBlanks = [&] {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
    };
    skipBlanks();
    while (text.compare(at, 4, "#ext") == 0 || text.compare(at, 4, "#ver") == 0) {
        const size_t lineEnd = text.find('\n', at);
        at = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
        skipBlanks();
    }
    return text.substr(0, at) + line + text.substr(at);
}

std::string AdaptFragmentText(const std::string& text, int level, bool highpFragment, bool adreno, bool cubeLodRebuild)
{
    std::string result = text;
    if (level >= kGLContextES20 && level <= kGLContextES31AEP && !Contains(result, "precision highp float") &&
        !Contains(result, "precision mediump float"))
        result =
            InsertAfterHeaderLines(result, highpFragment ? "precision highp float;\n" : "precision mediump float;\n");
    if (adreno)
        result = InsertAdrenoDefine(result);
    if (cubeLodRebuild && (Contains(result, "textureCubeLodEXT") || Contains(result, "textureCubeGradEXT"))) {
        PrintfConsole("textureCubeLodEXT or textureCubeGradEXT usage detected.\n");
        PrintfConsole("GL_EXT_shader_texture_lod extension is buggy on PowerVR drivers.\n");
        PrintfConsole("replacing textureCubeLodEXT->textureCubeLod and textureCubeGradEXT->textureCubeGradARB as a "
                      "workaround.\n");
        for (size_t at = result.find("textureCube"); at != std::string::npos; at = result.find("textureCube", at + 1)) {
            const size_t suffix = at + 11;
            if (result.compare(suffix, 6, "LodEXT") == 0)
                result.replace(suffix + 3, 3, "   ");
            else if (result.compare(suffix, 7, "GradEXT") == 0)
                result.replace(suffix + 4, 3, "ARB");
        }
    }
    return result;
}

GlslGpuProgramGLES::GlslGpuProgramGLES(const char* source, size_t length, GpuProgramCreateOutput& output)
{
    m_Kind = 6;
    m_Api = GetCurrentGLESApi();
    if (source == nullptr || length == 0)
        return;
    m_NotSupported = true;
    if (output.parameters == nullptr)
        output.parameters = VorlaNew<GpuProgramParameters>(kMemLabelShader);
    output.channels = GpuProgramChannelAssigns();
    const char* shaderName = output.shaderName != nullptr ? output.shaderName : "<unknown>";
    if (m_Api == nullptr || !Build(std::string(source, length), output)) {
        PrintfConsole("Note: Creation of internal variant of shader '%s' failed.\n", shaderName);
        return;
    }
    GpuProgramParameters& parameters = *output.parameters;
    const bool tessellated = m_StagePresent[kSlotHull] || m_StagePresent[kSlotDomain];
    m_Api->UseProgram(m_Program, tessellated);
    Reflect(parameters);
    for (const GpuConstantBuffer& buffer : parameters.GetConstantBuffers())
        GetGfxDevice().UpdateConstantBuffer(buffer.nameID, static_cast<uint32_t>(buffer.size), nullptr);
    BuildUniformValueCache(parameters, m_ValueOffsets, m_Values);
    if (static_cast<int32_t>(parameters.GetTextureParams().size()) > GetGraphicsCapabilities().maxTextureUnits) {
        PrintfConsole("Warning: Shader '%s' exceeds the number of texture image units, marking as unsupported.\n",
                      shaderName);
        return;
    }
    m_NotSupported = false;
}

GlslGpuProgramGLES::~GlslGpuProgramGLES()
{
    if (m_Api == nullptr)
        return;
    for (GLESName& shader : m_Shaders) {
        if (shader != 0)
            m_Api->DeleteShader(shader);
        shader = 0;
    }
    if (m_Program != 0)
        m_Api->DeleteProgram(m_Program);
    m_Program = 0;
}

bool GlslGpuProgramGLES::Build(const std::string& text, GpuProgramCreateOutput& output)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    GLESApi& api = *m_Api;
    const int level = api.GetLevel();

    // Stage blocks out of the combined text, in this order; the rest is common to all.
    std::string rest = text, next;
    const char* const kBlocks[5] = {"VERTEX", "FRAGMENT", "GEOMETRY", "DOMAIN", "HULL"};
    std::string bodies[5];
    for (int i = 0; i < 5; ++i) {
        bodies[i] = ExtractDefineBlocks(kBlocks[i], rest, &next);
        rest.swap(next);
    }
    const std::string vertexText = Trim(rest + bodies[0]);
    std::string fragmentText = Trim(rest + bodies[1]);
    const std::string geometryText = bodies[2].size() > 2 ? Trim(rest + bodies[2]) : std::string();
    const std::string domainText = bodies[3].size() > 2 ? Trim(rest + bodies[3]) : std::string();
    const std::string hullText = bodies[4].size() > 2 ? Trim(rest + bodies[4]) : std::string();
    if ((!geometryText.empty() && !caps.gles.hasGeometryShaders) ||
        ((!hullText.empty() || !domainText.empty()) && !caps.gles.hasTessellation))
        return false;

    if (!vertexText.empty()) {
        if (caps.gles.hasVertexTextures == 0 && (Contains(vertexText, "texture2D") || Contains(vertexText, "tex2D"))) {
            ErrorString("GLES20: vprog textures are used, but not supported.\n");
            return false;
        }
        const std::string adapted = caps.gles.isAdreno ? InsertAdrenoDefine(vertexText) : vertexText;
        m_Shaders[kSlotVertex] = api.CreateShader(kStageVertex, adapted.c_str());
    }
    if (!fragmentText.empty()) {
        const std::string adapted =
            AdaptFragmentText(fragmentText, level, caps.gles.hasHighpFragment, caps.gles.isAdreno, false);
        m_Shaders[kSlotFragment] = api.CreateShader(kStageFragment, adapted.c_str());
    }
    if (!geometryText.empty())
        m_Shaders[kSlotGeometry] = api.CreateShader(kStageGeometry, geometryText.c_str());
    if (!hullText.empty())
        m_Shaders[kSlotHull] = api.CreateShader(kStageHull, hullText.c_str());
    if (!domainText.empty())
        m_Shaders[kSlotDomain] = api.CreateShader(kStageDomain, domainText.c_str());

    for (int slot = 1; slot < 6; ++slot) {
        if (m_Shaders[slot] == 0 || api.CheckShader(m_Shaders[slot]))
            continue;
        if (slot == kSlotFragment && caps.gles.cubeLodWorkaround) {
            api.DeleteShader(m_Shaders[slot]);
            const std::string rebuilt =
                AdaptFragmentText(fragmentText, level, caps.gles.hasHighpFragment, caps.gles.isAdreno, true);
            m_Shaders[slot] = api.CreateShader(kStageFragment, rebuilt.c_str());
            if (api.CheckShader(m_Shaders[slot]))
                continue;
        }
        return false;
    }
    if (m_Shaders[kSlotVertex] == 0 || m_Shaders[kSlotFragment] == 0)
        return false;

    m_Program = api.CreateProgram(m_Shaders[kSlotVertex], m_Shaders[kSlotHull], m_Shaders[kSlotDomain],
                                  m_Shaders[kSlotGeometry], m_Shaders[kSlotFragment]);
    BindVertexAttributes(vertexText, output.channels);
    api.LinkProgram(m_Program);
    if (!api.CheckProgram(m_Program)) {
        api.DeleteProgram(m_Program);
        m_Program = 0;
        return false;
    }

    m_StagePresent[kSlotVertex] = m_StagePresent[kSlotFragment] = true;
    m_StagePresent[kSlotGeometry] = !geometryText.empty();
    m_StagePresent[kSlotHull] = !hullText.empty();
    m_StagePresent[kSlotDomain] = !domainText.empty();
    if (m_StagePresent[kSlotHull]) {
        GLint vertices = 0;
        api.gl.glGetProgramiv(m_Program, GL_TESS_CONTROL_OUTPUT_VERTICES, &vertices);
        m_PatchVertices = vertices;
    }
    if (m_StagePresent[kSlotGeometry]) {
        GLint input = 0;
        api.gl.glGetProgramiv(m_Program, GL_GEOMETRY_INPUT_TYPE, &input);
        switch (input) {
        case GL_POINTS:
            m_GeometryInputTopology = 5;
            break;
        case GL_LINES:
            m_GeometryInputTopology = 3;
            break;
        case GL_LINE_STRIP:
            m_GeometryInputTopology = 4;
            break;
        case GL_TRIANGLES:
            m_GeometryInputTopology = 0;
            break;
        case GL_TRIANGLE_STRIP:
            m_GeometryInputTopology = 1;
            break;
        default:
            ErrorString("GLSL shader program has a geometry shader with unsupported primitive input type");
            api.DeleteProgram(m_Program);
            m_Program = 0;
            return false;
        }
    }
    return true;
}

void GlslGpuProgramGLES::BindVertexAttributes(const std::string& vertexText, GpuProgramChannelAssigns& channels)
{
    GLESApi& api = *m_Api;
    const int maxAttribs = static_cast<int>(GetGraphicsCapabilities().gles.maxVertexAttribs);
    for (const VertexAttribute& attribute : kVertexAttributes) {
        for (const char* name : {attribute.name, attribute.alternative}) {
            if (attribute.location < 0 || !Contains(vertexText, name))
                continue;
            if (attribute.location >= maxAttribs) {
                ErrorString("Shader uses too many vertex attributes for this platform");
                return;
            }
            api.gl.glBindAttribLocation(m_Program, static_cast<GLuint>(attribute.location), name);
            const int channel = ChannelOfName(attribute.channel);
            if (channel >= 0)
                channels.Bind(channel, attribute.component);
        }
    }
    if (CountOccurrences(vertexText, "INTERNALTESSPOS") >= 2) {
        channels.Bind(0, 0);
        api.gl.glBindAttribLocation(
            m_Program, 0, Contains(vertexText, "in_INTERNALTESSPOS0") ? "in_INTERNALTESSPOS0" : "_glesInternalTessPos");
    }
    if (CountOccurrences(vertexText, "TANGENT") >= 2) {
        for (int component = 6; component <= 26; ++component) {
            if (channels.GetChannel(component) != -1)
                continue;
            channels.Bind(7, component);
            api.gl.glBindAttribLocation(m_Program, static_cast<GLuint>(component - 1),
                                        Contains(vertexText, "in_TANGENT0") ? "in_TANGENT0" : "_glesTANGENT");
            break;
        }
    }
}

void ReflectProgramGLES(GLESApi& api, GLESName program, GpuProgramParameters& parameters, int32_t* builtinBlocks)
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const bool uniformBuffers = caps.gles.hasUniformBuffers && api.gl.glGetActiveUniformBlockiv != nullptr;
    char name[kMaxNameLength + 1];

    if (uniformBuffers) {
        parameters.ClearConstantBuffers();
        GLint blocks = 0;
        api.gl.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &blocks);
        for (GLint i = 0; i < blocks; ++i) {
            GLsizei length = 0;
            name[0] = '\0';
            api.gl.glGetActiveUniformBlockName(program, static_cast<GLuint>(i), kMaxNameLength, &length, name);
            GLint size = 0;
            api.gl.glGetActiveUniformBlockiv(program, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            parameters.AddConstantBuffer(name, size, i);
            api.gl.glUniformBlockBinding(program, static_cast<GLuint>(i), static_cast<GLuint>(i));
        }
    }

    // Atomic counters: the binding of each active counter buffer, then the named counters.
    const bool compute = caps.hasComputeShaders && api.gl.glGetProgramResourceiv != nullptr;
    std::vector<GLint> counterBindings;
    struct Counter
    {
        std::string name;
        GLint binding;
        GLint offset;
        bool paired;
    };
    std::vector<Counter> counters;
    if (compute) {
        GLint buffers = 0;
        api.gl.glGetProgramInterfaceiv(program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &buffers);
        for (GLint i = 0; i < buffers; ++i) {
            const GLenum property = GL_BUFFER_BINDING;
            GLint binding = -1;
            api.gl.glGetProgramResourceiv(program, GL_ATOMIC_COUNTER_BUFFER, static_cast<GLuint>(i), 1, &property, 1,
                                          nullptr, &binding);
            counterBindings.push_back(binding);
        }
    }

    GLint uniforms = 0;
    api.gl.glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
    int nextUnit = 0;
    for (GLint i = 0; i < uniforms; ++i) {
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        name[0] = '\0';
        api.gl.glGetActiveUniform(program, static_cast<GLuint>(i), kMaxNameLength, &length, &arraySize, &type, name);
        name[std::min(std::max(length, 0), kMaxNameLength)] = '\0';
        if (std::strncmp(name, "gl_", 3) == 0)
            continue;
        GLint location = api.gl.glGetUniformLocation(program, name);
        int block = -1;
        if (location == -1 && uniformBuffers) {
            const GLuint index = static_cast<GLuint>(i);
            GLint offset = -1, blockIndex = -1;
            api.gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
            api.gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_BLOCK_INDEX, &blockIndex);
            location = offset;
            block = blockIndex;
        }

        if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER) {
            const size_t nameLength = std::strlen(name);
            if (compute && nameLength > 8 && std::strcmp(name + nameLength - 8, "_counter") == 0) {
                const GLuint index = static_cast<GLuint>(i);
                GLint bufferIndex = -1, offset = 0;
                api.gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_ATOMIC_COUNTER_BUFFER_INDEX, &bufferIndex);
                api.gl.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
                const GLint binding = bufferIndex >= 0 && static_cast<size_t>(bufferIndex) < counterBindings.size()
                                          ? counterBindings[static_cast<size_t>(bufferIndex)]
                                          : -1;
                counters.push_back(Counter{std::string(name, nameLength - 8), binding, offset, false});
            }
            continue;
        }
        UniformShape shape = ShapeOf(type);
        std::string uniformName(name);
        uint8_t matrixFlags = 0;
        // A matrix stored as vectors: the prefix and one character go. A name no longer
        // than that is an ordinary uniform.
        if (uniformName.compare(0, kMatrixPrefixLength, kMatrixPrefix) == 0 &&
            uniformName.size() > kMatrixPrefixLength + 1 && (type == GL_FLOAT_VEC4 || type == GL_FLOAT_VEC3)) {
            const int side = type == GL_FLOAT_VEC4 ? 4 : 3;
            shape = UniformShape{1, kGpuValueFloat, side, side, 0};
            arraySize /= side;
            uniformName.erase(0, kMatrixPrefixLength + 1);
            if (arraySize == 1 && uniformName.size() >= 4 && uniformName.compare(uniformName.size() - 3, 3, "[0]") == 0)
                uniformName.resize(uniformName.size() - 3);
            matrixFlags = kGpuValueMatrixAsVectors;
        }
        bool indexed = false;
        const bool isArray = IsArrayUniformName(uniformName.c_str(), uniformName.size(), arraySize, &indexed);
        if (indexed) {
            uniformName.resize(uniformName.size() - 3);
        } else if (uniformName.find('[') != std::string::npos) {
            ErrorFormat("GLSL: unsupported array parameter '%s'", uniformName.c_str());
            continue;
        } else {
            for (const auto& substitution : kBuiltinSubstitutions) {
                if (uniformName == substitution[0]) {
                    uniformName = substitution[1];
                    break;
                }
            }
            if (uniformName.compare(0, sizeof(kCompareSamplerPrefix) - 1, kCompareSamplerPrefix) == 0)
                uniformName.erase(0, sizeof(kCompareSamplerPrefix) - 1);
        }
        // A matrix stored as vectors keeps its matrix count, 1 included.
        const int32_t parameterArraySize = (isArray || matrixFlags != 0) ? arraySize : 0;

        switch (shape.kind) {
        case 0:
            parameters.AddVectorParam(uniformName.c_str(), location, shape.columns, parameterArraySize, shape.valueType,
                                      block);
            break;
        case 1: {
            int32_t slot = -1;
            if (FindBuiltinInstanceMatrixParam(uniformName.c_str(), &slot) && slot >= 0 &&
                slot < kGpuBuiltinMatrixSlotCount)
                if (builtinBlocks != nullptr)
                    builtinBlocks[slot] = block;
        }
            parameters.AddMatrixParam(uniformName.c_str(), location, shape.rows, shape.columns, parameterArraySize,
                                      shape.valueType, block, matrixFlags);
            break;
        case 2:
            api.gl.glUniform1i(location, nextUnit);
            parameters.AddTextureParam(uniformName.c_str(), nextUnit, nextUnit, shape.dimension);
            ++nextUnit;
            break;
        case 3: {
            // The image unit is the shader's own (its binding layout).
            GLint unit = -1;
            api.gl.glGetUniformiv(program, location, &unit);
            parameters.AddImageParam(uniformName.c_str(), unit, shape.dimension);
            break;
        }
        default:
            break;
        }
    }
    // Storage blocks, each with the counter of the same name when there is one.
    if (compute) {
        GLint blocks = 0;
        api.gl.glGetProgramInterfaceiv(program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &blocks);
        for (GLint i = 0; i < blocks; ++i) {
            GLsizei length = 0;
            name[0] = '\0';
            api.gl.glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), kMaxNameLength,
                                            &length, name);
            const GLenum property = GL_BUFFER_BINDING;
            GLint binding = -1;
            api.gl.glGetProgramResourceiv(program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), 1, &property, 1,
                                          nullptr, &binding);
            GLint counterBinding = -1, counterOffset = 0;
            for (Counter& counter : counters) {
                if (!counter.paired && counter.name == name) {
                    counter.paired = true;
                    counterBinding = counter.binding;
                    counterOffset = counter.offset;
                    break;
                }
            }
            parameters.AddBufferParam(name, binding, counterBinding, counterOffset);
        }
        for (const Counter& counter : counters) {
            if (!counter.paired)
                parameters.AddBufferParam(counter.name.c_str(), -1, counter.binding, counter.offset);
        }
    }
    parameters.ComputeValuesSize();
}

void GlslGpuProgramGLES::Reflect(GpuProgramParameters& parameters)
{
    ReflectProgramGLES(*m_Api, m_Program, parameters, m_BuiltinBlocks);
}

const uint8_t* GlslGpuProgramGLES::ApplyRecords(const GpuValueParameterArray& values, const uint8_t* position,
                                                const uint8_t* end, ConstantBuffersGLES* constantBuffers,
                                                int bufferIndex, bool plain)
{
    GLESFunctionTable& gl = m_Api->gl;
    while (position != nullptr && position + 4 <= end) {
        uint32_t word;
        std::memcpy(&word, position, 4);
        position += 4;
        const uint32_t index = word & 0xFFFF;
        if (index == 0xFFFF)
            return position;
        const int count = static_cast<int>(word >> 16);
        if (index >= values.size())
            return nullptr; // a buffer not made for these parameters
        const GpuValueParameter& value = values[index];
        const bool matrix = (value.flags & kGpuValueMatrix) != 0;
        const size_t elementSize = matrix ? 64 : (value.columns == 1 ? 4 : 16);
        if (position + elementSize * static_cast<size_t>(count) > end)
            return nullptr;
        const float* data = reinterpret_cast<const float*>(position);
        position += elementSize * static_cast<size_t>(count);
        const bool integer = IsIntegerType(value.type);

        if (!plain) {
            if (constantBuffers == nullptr || bufferIndex < 0)
                continue;
            // Members inside a constant buffer: arrays keep 16 bytes per element.
            for (int e = 0; e < count; ++e) {
                float element[16];
                const float* source = data + e * (elementSize / 4);
                int bytes;
                if (matrix) {
                    if (value.rows == 3 && value.columns == 3) {
                        ReduceToMatrix3(source, element);
                        bytes = 36;
                    } else {
                        std::memcpy(element, source, 64);
                        bytes = 64;
                    }
                } else {
                    const int columns = value.columns;
                    std::memset(element, 0, sizeof(element));
                    for (int c = 0; c < columns; ++c) {
                        if (integer) {
                            const int32_t asInteger = static_cast<int32_t>(source[c]);
                            std::memcpy(&element[c], &asInteger, 4);
                        } else {
                            element[c] = source[c];
                        }
                    }
                    bytes = (value.arraySize > 0) ? 16 : columns * 4;
                }
                const int stride = matrix ? bytes : 16;
                constantBuffers->SetBytes(bufferIndex, value.index + e * stride, element, bytes);
            }
            continue;
        }

        // The scratch holds a whole record, however large the array GL accepted.
        const int32_t cacheOffset = m_ValueOffsets[index];
        if (matrix) {
            const int n = count;
            if (value.rows == 3 && value.columns == 3) {
                m_Scratch.resize_uninitialized(static_cast<size_t>(n) * 9);
                float* scratch = m_Scratch.data();
                for (int e = 0; e < n; ++e)
                    ReduceToMatrix3(data + e * 16, scratch + e * 9);
                if (value.flags & kGpuValueMatrixAsVectors)
                    gl.glUniform3fv(value.index, 3 * n, scratch);
                else
                    gl.glUniformMatrix3fv(value.index, n, GL_FALSE, scratch);
            } else if (value.rows == 4 && value.columns == 4) {
                if (value.flags & kGpuValueMatrixAsVectors)
                    gl.glUniform4fv(value.index, 4 * n, data);
                else
                    gl.glUniformMatrix4fv(value.index, n, GL_FALSE, data);
            }
            continue;
        }
        const int columns = value.columns;
        if (columns < 1 || columns > 4)
            continue;
        const int total = columns * count;
        m_Scratch.resize_uninitialized(static_cast<size_t>(total));
        float* scratch = m_Scratch.data();
        for (int e = 0; e < count; ++e)
            std::memcpy(scratch + e * columns, data + e * (elementSize / 4), static_cast<size_t>(columns) * 4);
        if (Unchanged(m_Values, cacheOffset, scratch, total))
            continue;
        if (integer) {
            m_IntegerScratch.resize_uninitialized(static_cast<size_t>(total));
            GLint* integers = m_IntegerScratch.data();
            ToIntegers(scratch, total, integers);
            switch (columns) {
            case 1:
                gl.glUniform1iv(value.index, count, integers);
                break;
            case 2:
                gl.glUniform2iv(value.index, count, integers);
                break;
            case 3:
                gl.glUniform3iv(value.index, count, integers);
                break;
            default:
                gl.glUniform4iv(value.index, count, integers);
                break;
            }
        } else {
            switch (columns) {
            case 1:
                gl.glUniform1fv(value.index, count, scratch);
                break;
            case 2:
                gl.glUniform2fv(value.index, count, scratch);
                break;
            case 3:
                gl.glUniform3fv(value.index, count, scratch);
                break;
            default:
                gl.glUniform4fv(value.index, count, scratch);
                break;
            }
        }
    }
    return nullptr;
}

VORLA_DRAW_PATH void GlslGpuProgramGLES::Apply(const GpuProgramParameters& parameters, const uint8_t* buffer,
                                               ConstantBuffersGLES* constantBuffers)
{
    if (m_Program == 0 || m_Api == nullptr || buffer == nullptr)
        return;
    m_Api->UseProgram(m_Program, m_StagePresent[kSlotHull] || m_StagePresent[kSlotDomain]);
    if (constantBuffers != nullptr)
        constantBuffers->ResetBindings();
    // PrepareValues never writes more than the reserved size.
    const uint8_t* end = buffer + parameters.GetValuesSize();
    // Most buffers have no plain uniforms: their first record is the end mark.
    uint32_t first = 0;
    if (buffer + 4 <= end)
        std::memcpy(&first, buffer, 4);
    const uint8_t* position = (first & 0xFFFF) == 0xFFFF
                                  ? buffer + 4
                                  : ApplyRecords(parameters.GetValueParams(), buffer, end, nullptr, -1, true);
    for (const GpuConstantBuffer& constantBuffer : parameters.GetConstantBuffers()) {
        if (position == nullptr)
            return;
        const int index =
            constantBuffers != nullptr
                ? constantBuffers->FindAndBind(constantBuffer.nameID, constantBuffer.bindIndex, constantBuffer.size)
                : -1;
        position = ApplyRecords(constantBuffer.values, position, end, constantBuffers, index, false);
    }
    if (position == nullptr || position + 4 > end)
        return;
    // A texture count of zero binds nothing.
    uint32_t textureCount;
    std::memcpy(&textureCount, position, 4);
    if (textureCount != 0)
        position = SetTexturesFromValues(position, GetGfxDevice(), kShaderStageFragment);
    // Storage-buffer records (index, handle) follow; compute buffers are bound by the device.
}
