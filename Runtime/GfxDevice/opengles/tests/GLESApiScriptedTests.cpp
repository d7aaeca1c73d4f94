// The layer's rules run over scripted GL answers, without a context.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLESProbe.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/utility/CommandLine.h"
#include "Runtime/testing/GLESTestHelpers.h"
#include "Runtime/testing/LogCapture.h"

namespace {

// A scripted driver: strings, integers and an extension list.
struct Script
{
    std::string vendor = "Vorla Labs", renderer = "Test GPU", version = "OpenGL ES 3.0 Vorla 1.0";
    std::string extensionString;
    std::vector<std::string> extensions;
    std::map<GLenum, GLint> integers;
};
Script g_Script;

const GLubyte* ScriptedGetString(GLenum name)
{
    const std::string* text = nullptr;
    switch (name) {
    case GL_VENDOR:
        text = &g_Script.vendor;
        break;
    case GL_RENDERER:
        text = &g_Script.renderer;
        break;
    case GL_VERSION:
        text = &g_Script.version;
        break;
    case GL_EXTENSIONS:
        text = &g_Script.extensionString;
        break;
    default:
        return nullptr;
    }
    return reinterpret_cast<const GLubyte*>(text->c_str());
}

void ScriptedGetIntegerv(GLenum name, GLint* value)
{
    if (name == GL_NUM_EXTENSIONS) {
        *value = static_cast<GLint>(g_Script.extensions.size());
        return;
    }
    auto found = g_Script.integers.find(name);
    if (found != g_Script.integers.end())
        *value = found->second;
}

const GLubyte* ScriptedGetStringi(GLenum, GLuint index)
{
    return index < g_Script.extensions.size() ? reinterpret_cast<const GLubyte*>(g_Script.extensions[index].c_str())
                                              : nullptr;
}

void ScriptedPrecision(GLenum, GLenum, GLint* range, GLint* precision)
{
    range[0] = range[1] = 127;
    *precision = 23;
}

struct ScriptedApi
{
    explicit ScriptedApi(int level) { api.SetLevel(level); }
    void Script()
    {
        api.gl.glGetString = ScriptedGetString;
        api.gl.glGetIntegerv = ScriptedGetIntegerv;
        api.gl.glGetStringi = ScriptedGetStringi;
        api.gl.glGetShaderPrecisionFormat = ScriptedPrecision;
    }
    GLESApi api;
};

class GLESScripted : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Script = Script();
        g_Script.integers[GL_MAJOR_VERSION] = 3;
        g_Script.integers[GL_MINOR_VERSION] = 0;
        g_Script.integers[GL_MAX_VERTEX_ATTRIBS] = 16;
        g_Script.integers[GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS] = 16;
    }
    void TearDown() override
    {
        ParseCommandLine(0, nullptr);
        GetGraphicsCapabilities().ResetToDefaults();
    }
    // Runs the capability probe over the script; returns the effective level.
    int Probe(int requested, GraphicsCaps& caps)
    {
        ScriptedApi scripted(requested);
        scripted.Script();
        int level = requested;
        InitGraphicsCapsGLES(scripted.api, caps, level);
        return level;
    }
};

TEST_F(GLESScripted, ExtensionListAtES2MatchesWholeNames)
{
    ScriptedApi scripted(1);
    scripted.Script();
    g_Script.extensionString = "GL_EXT_sRGB_write_control GL_OES_depth24 GL_EXT_sRGB";
    EXPECT_TRUE(scripted.api.HasExtension("GL_EXT_sRGB"));
    EXPECT_TRUE(scripted.api.HasExtension("GL_EXT_sRGB_write_control"));
    EXPECT_FALSE(scripted.api.HasExtension("GL_OES_depth"));
    EXPECT_FALSE(scripted.api.HasExtension("GL_EXT"));
    g_Script.extensionString = "GL_EXT_sRGB_write_control";
    EXPECT_FALSE(scripted.api.HasExtension("GL_EXT_sRGB"));

    ScriptedApi es3(2);
    es3.Script();
    g_Script.extensions = {"GL_EXT_sRGB_write_control", "GL_OES_vertex_array_object"};
    EXPECT_FALSE(es3.api.HasExtension("GL_EXT_sRGB"));
    EXPECT_TRUE(es3.api.HasExtension("GL_OES_vertex_array_object"));
    EXPECT_EQ(" GL_EXT_sRGB_write_control GL_OES_vertex_array_object", es3.api.GetExtensionsString());

    const char* args[] = {"player", "-no-extensions"};
    ParseCommandLine(2, args);
    EXPECT_FALSE(es3.api.HasExtension("GL_OES_vertex_array_object"));
}

// An ES 2.0 library: only the ES 2.0 core names are exported (scripted), and every
// fallback name answers with a marker, as eglGetProcAddress does on Mesa.
void MarkerFunction() {}
void* Es2Lookup(const char* name, bool coreName)
{
    static const char* const kES3Only[] = {"glTexImage3D", "glBindVertexArray", "glGenVertexArrays",
                                           "glRenderbufferStorageMultisample", "glGetStringi"};
    if (coreName) {
        for (const char* es3 : kES3Only) {
            if (std::strcmp(name, es3) == 0)
                return nullptr;
        }
        if (std::strcmp(name, "glGetString") == 0)
            return reinterpret_cast<void*>(&ScriptedGetString);
        return LookupGLESSymbol(name, true);
    }
    if (std::strcmp(name, "glRenderbufferStorageMultisampleEXT") == 0)
        return nullptr;
    return reinterpret_cast<void*>(&MarkerFunction);
}

TEST_F(GLESScripted, LoadFillsFallbacksByExtension)
{
    g_Script.extensionString = "GL_OES_texture_3D GL_OES_vertex_array_object";
    {
        GLESApi api;
        api.Load(1, Es2Lookup);
        EXPECT_EQ(reinterpret_cast<void*>(&MarkerFunction), reinterpret_cast<void*>(api.gl.glTexImage3D));
        EXPECT_EQ(reinterpret_cast<void*>(&MarkerFunction), reinterpret_cast<void*>(api.gl.glBindVertexArray));
    }
    const char* args[] = {"player", "-no-extensions"};
    ParseCommandLine(2, args);
    GLESApi api;
    api.Load(1, Es2Lookup);
    EXPECT_EQ(nullptr, api.gl.glTexImage3D) << "glTexImage3DOES needs its extension";
    EXPECT_EQ(nullptr, api.gl.glBindVertexArray) << "glBindVertexArrayOES needs its extension";
    EXPECT_EQ(reinterpret_cast<void*>(&MarkerFunction),
              reinterpret_cast<void*>(api.gl.glRenderbufferStorageMultisample))
        << "the unconditional fallbacks still load (the APPLE name here)";
    EXPECT_NE(nullptr, api.gl.glClear) << "core names come from the process image";
}

TEST_F(GLESScripted, ErrorReportsStopAfterEleven)
{
    GLESApi api;
    api.gl.glGetError = GLESScriptedErrors::GetError;
    GLESScriptedErrors::g_Queue.assign(12, GL_INVALID_VALUE);
    GLESScriptedErrors::g_Queue[0] = GL_INVALID_ENUM;
    GLESScriptedErrors::g_Queue[1] = 0x1234;
    std::vector<std::string> console;
    {
        ConsoleCapture capture;
        LogCapture log;
        CheckGLErrors(api, "OPENGL NATIVE PLUG-IN ERROR", "file.cpp", 7);
        console = capture.Lines();
        ASSERT_EQ(11u, log.messages.size());
        EXPECT_EQ("OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_ENUM: enum argument out of range", log.messages[0]);
        EXPECT_EQ("OPENGL NATIVE PLUG-IN ERROR: Unknown error", log.messages[1]);
        EXPECT_EQ("OPENGL NATIVE PLUG-IN ERROR: GL_INVALID_VALUE: Numeric argument out of range", log.messages[2]);
    }
    ASSERT_EQ(1u, console.size());
    EXPECT_EQ("GLES: error count exceeds 10, stop reporting errors\n", console[0]);
    EXPECT_EQ(1u, GLESScriptedErrors::g_Queue.size()) << "the twelfth error stays queued";

    GLESScriptedErrors::g_Queue = {GL_OUT_OF_MEMORY};
    LogCapture second;
    CheckGLErrors(api, nullptr, "", 0);
    ASSERT_EQ(1u, second.messages.size());
    EXPECT_EQ("GL_OUT_OF_MEMORY: Not enough memory left to execute command", second.messages[0]);
    GLESScriptedErrors::g_Queue.clear();
}

GLuint s_DeletedShader = 0;
void FailingShaderiv(GLuint, GLenum, GLint* value)
{
    *value = 0;
}
void RecordDeleteShader(GLuint shader)
{
    s_DeletedShader = shader;
}

TEST_F(GLESScripted, ShaderFailingWithoutInfoLogMakesOnlyTheErrorEntry)
{
    GLESApi api;
    api.gl.glGetShaderiv = FailingShaderiv;
    api.gl.glDeleteShader = RecordDeleteShader;
    GLESName shader = 42;
    LogCapture log;
    {
        ConsoleCapture console;
        EXPECT_FALSE(api.CheckShader(shader));
        EXPECT_TRUE(console.Lines().empty());
    }
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ("GLSL compilation failed, no infolog provided", log.messages[0]);
    EXPECT_EQ(42u, s_DeletedShader);
    EXPECT_EQ(kGLInvalidName, shader);
}

TEST_F(GLESScripted, ContextLevelRules)
{
    struct Case
    {
        int requested, major, minor, level;
    } cases[] = {
        {4, 3, 0, 2},  {2, 2, 0, 1},  {4, 3, 1, 4},  {3, 3, 2, 3}, {1, 3, 2, 1},
        {13, 4, 1, 9}, {13, 3, 2, 6}, {13, 3, 3, 7}, {7, 4, 5, 7}, {6, 2, 1, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.level, ComputeGLContextLevel(c.requested, c.major, c.minor))
            << c.requested << " " << c.major << "." << c.minor;

    GraphicsCaps caps;
    EXPECT_EQ(2, Probe(4, caps));
    EXPECT_EQ(2u, caps.gles.level);
    g_Script.integers[GL_MAJOR_VERSION] = 2;
    EXPECT_EQ(1, Probe(2, caps)) << "an ES 2.0 context asked for 2 is probed as 2.0";
    EXPECT_EQ(2u, caps.gles.majorVersion);
    EXPECT_EQ(0u, caps.gles.minorVersion);
}

TEST_F(GLESScripted, MemoryAndTierRules)
{
    struct Case
    {
        uint32_t memory;
        float video;
    } memory[] = {{1000, 256.0f}, {2048, 512.0f}, {1024, 256.0f}, {0, 0.0f}, {3, 1.0f}};
    for (const Case& c : memory)
        EXPECT_EQ(c.video, ComputeVideoMemoryMB(c.memory)) << c.memory;
    EXPECT_EQ(1, ComputeActiveTier(18));
    EXPECT_EQ(0, ComputeActiveTier(17));
    EXPECT_EQ(0, ComputeActiveTier(0));
}

TEST_F(GLESScripted, RendererWorkarounds)
{
    g_Script.renderer = "AMD Radeon HD 4850";
    GraphicsCaps radeon;
    Probe(2, radeon);
    EXPECT_EQ(0u, radeon.gles.textureSwizzleMode);
    EXPECT_FALSE(radeon.textureFormatSupported[14]);
    EXPECT_TRUE(radeon.gles.isAMD);
    EXPECT_FALSE(radeon.textureFormatSupported[45]) << "no ETC2 on AMD";

    g_Script.extensions = {"GL_EXT_disjoint_timer_query"};
    for (const char* renderer : {"Adreno (TM) 540", "NVIDIA Tegra", "Mali-G72"}) {
        g_Script.renderer = renderer;
        GraphicsCaps caps;
        Probe(2, caps);
        EXPECT_EQ(std::string(renderer) == "Mali-G72", caps.gles.hasDisjointTimerQuery) << renderer;
        EXPECT_TRUE(caps.gles.isPowerVR) << "every GPU of this platform counts as tile-based";
        EXPECT_EQ(2u, caps.gles.textureSwizzleMode);
    }
}

TEST_F(GLESScripted, VersionStringsAndClamping)
{
    g_Script.version = "OpenGL ES 3.0 Vorla driver 7 build 12";
    GraphicsCaps caps;
    Probe(2, caps);
    EXPECT_EQ(3, caps.gles.esVersion);
    EXPECT_STREQ("Vorla driver 7 build 12", caps.driverVersionString.c_str());
    EXPECT_STREQ("OpenGL ES 3.0 Vorla driver 7 build 12", caps.fixedVersionString.c_str());

    g_Script.version = "3.0 Vorla";
    GraphicsCaps other;
    Probe(2, other);
    EXPECT_STREQ("n/a", other.driverVersionString.c_str());
    EXPECT_STREQ("OpenGL 3.0 Vorla", other.fixedVersionString.c_str());
    EXPECT_EQ(0, other.gles.esVersion);

    // At ES 2.0 a clamped device ignores the granting extensions, but the tests made even
    // under clamping still decide their fields.
    g_Script.version = "OpenGL ES 2.0";
    g_Script.extensionString =
        "GL_IMG_texture_compression_pvrtc GL_OES_depth_texture GL_EXT_texture_filter_anisotropic";
    g_Script.integers[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = 8;
    GraphicsCaps open;
    Probe(1, open);
    EXPECT_TRUE(open.textureFormatSupported[30]);
    EXPECT_EQ(8, open.maxAnisotropy);
    EXPECT_TRUE(open.hasNativeDepthTexture);
    EXPECT_STREQ("gles ", open.gles.shaderPlatforms[0]);
    const char* args[] = {"player", "-force-clamped"};
    ParseCommandLine(2, args);
    GraphicsCaps clamped;
    Probe(1, clamped);
    EXPECT_TRUE(clamped.gles.forceClamped);
    EXPECT_FALSE(clamped.textureFormatSupported[30]);
    EXPECT_EQ(1, clamped.maxAnisotropy);
    EXPECT_TRUE(clamped.hasNativeDepthTexture);
}

} // namespace
