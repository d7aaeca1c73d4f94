// Test helper: the loaded-level fixture on the OpenGL ES device under Mesa, as the player's
// graphics start-up leaves the engine: a 64 x 64 screen (a fixture may ask for a larger
// square), the fixed vertex layouts and the global pass state. Header-only, for test
// programs that start the managed domain.
#pragma once

#include <string>
#include <vector>

#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Tools/data-builder/BuiltinAssets.h"

// The device fixture run as a helper of another fixture.
class MesaDeviceHelper : public GLESDeviceOnMesa
{
public:
    using GLESDeviceOnMesa::BackBuffer;
    using GLESDeviceOnMesa::m_Device;
    using GLESDeviceOnMesa::ReadAll;
    using GLESDeviceOnMesa::SetUp;
    using GLESDeviceOnMesa::Start;
    using GLESDeviceOnMesa::TearDown;
    void TestBody() override {}
};

class MesaLoadedLevelTest : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        m_Mesa.SetUp();
        m_Mesa.Start(1, nullptr, kGLContextES30, m_DisplaySize);
        ASSERT_NE(nullptr, m_Mesa.m_Device);
        // The formats' declarations belong to the device they were made for.
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        InitializeStaticVertexFormats();
        // A test before may have released the screen manager (the shell's harness does).
        if (GetScreenManagerPtr() == nullptr)
            InitScreenManager();
        GetScreenManager().SetResolutionImmediate(m_DisplaySize, m_DisplaySize, true, 0);
        if (GetGlobalShaderPassStatePtr() == nullptr) {
            CreateGlobalShaderPassState();
            m_OwnsPassState = true;
        }
        LoadedLevelTest::SetUp();
    }
    void TearDown() override
    {
        if (m_Mapper != nullptr) {
            SetManagerInContext(ManagerContext::kScriptMapper, m_SavedMapper);
            GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, m_SavedAlias.c_str());
            DestroySingleObject(m_Mapper);
            m_Mapper = nullptr;
        }
        LoadedLevelTest::TearDown();
        // The built-in shaders it loaded hold programs of this device.
        for (int32_t id : m_BuiltinShaders)
            if (Object* shader = Object::IDToPointer(id))
                DestroySingleObject(shader);
        m_BuiltinShaders.clear();
        if (m_OwnsPassState)
            DestroyGlobalShaderPassState();
        // The shaders' shared default model holds programs of this device: it goes first.
        CleanupShaders();
        GetMeshVertexFormatManager().ClearVertexDeclarations();
        m_Mesa.TearDown();
    }

    // The built-in resources as the data builder writes them, the named shaders found
    // through a script mapper of the test's own (programs that call it link the builder).
    void UseBuiltinShaders(const std::vector<const char*>& names)
    {
        const std::string path = m_Folder / "vorla default resources";
        std::string error;
        ASSERT_TRUE(WriteBuiltinResourcesFile(path, &error)) << error;
        m_SavedAlias = GetPersistentManager().ResolvePathAlias(kBuiltinResourcesPath).c_str();
        m_SavedMapper = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
        m_Mapper = static_cast<ScriptMapper*>(
            CreateObjectByClassID(ScriptMapper::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Mapper->Reset();
        SetManagerInContext(ManagerContext::kScriptMapper, m_Mapper);
        GetPersistentManager().SetPathAlias(kBuiltinResourcesPath, path.c_str());
        for (const char* name : names) {
            const BuiltinShaderSource* source = FindBuiltinShaderSource(name);
            ASSERT_NE(nullptr, source) << name;
            Shader* shader = dynamic_cast<Shader*>(
                PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), source->localID)));
            ASSERT_NE(nullptr, shader) << name;
            m_BuiltinShaders.push_back(shader->GetInstanceID());
            ASSERT_TRUE(shader->IsSupported()) << name;
            m_Mapper->AddShader(*shader);
        }
    }

    MesaDeviceHelper m_Mesa;
    // The side of the square display; a fixture may set it before SetUp.
    int m_DisplaySize = 64;
    bool m_OwnsPassState = false;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<int32_t> m_BuiltinShaders;
    Object* m_SavedMapper = nullptr;
    std::string m_SavedAlias;
};
