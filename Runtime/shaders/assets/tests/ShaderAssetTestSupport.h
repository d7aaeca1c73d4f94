// Stored shaders for tests: program entries made from records, blobs of entries, a shader
// written with its blob into a file of a temporary folder and loaded back through the
// persistent manager (read, then awake, which parses it).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/assets/SubProgramBlob.h"
#include "Runtime/shaders/parser/ParserSubProgram.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"

// The entry of a record of the type and code, after `configure` changed it.
inline dynamic_array<uint8_t> MakeProgramEntry(int32_t type, const std::string& code,
                                               const std::function<void(ShaderDesc::ParserSubProgram&)>& configure = {})
{
    ShaderDesc::ParserSubProgram record;
    record.gpuProgramType = type;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(code.data());
    record.code.AssignRange(bytes, bytes + code.size());
    if (configure)
        configure(record);
    dynamic_array<uint8_t> entry(kMemLabelTempAlloc);
    ShaderDesc::WriteSubProgramRecord(record, entry);
    return entry;
}

// A text of one pass whose vertex and fragment programs name blob entries 0 and 1 and
// carry the text records "text vp" and "text fp".
inline std::string OnePassShader(const std::string& name, const std::string& passBody = "")
{
    return "Shader \"" + name + "\" { SubShader { Pass { " + passBody +
           " Program \"vp\" { SubProgram { \"text vp\" GpuProgramIndex 0 } }"
           " Program \"fp\" { SubProgram { \"text fp\" GpuProgramIndex 1 } } } } }";
}

inline Shader* NewShader()
{
    Object* object = CreateObjectByClassID(Shader::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    return static_cast<Shader*>(object);
}

// A temporary folder with a persistent manager, for shaders written with their blob and
// loaded back.
class StoredShaderFolder
{
public:
    void Open()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/vorla-shader-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        CreatePersistentManager();
    }
    void Close()
    {
        for (int32_t id : m_Loaded) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        m_Loaded.clear();
        DestroyPersistentManager();
        DeletePath(m_Folder.c_str());
    }

    // Writes a shader of the text with the compressed blob as local id `localID` of the file
    // (in the folder) and returns its path.
    std::string Write(const std::string& text, const dynamic_array<uint8_t>& compressed, uint32_t decompressedSize,
                      const char* fileName, int64_t localID = 1, bool typeTrees = false)
    {
        Shader* shader = NewShader();
        shader->TextAsset::SetScript(EngineString(text.c_str()), false);
        SerializedFileWriter writer(typeTrees, false);
        writer.MapInstanceID(shader->GetInstanceID(), 0, localID);
        EXPECT_TRUE(AddShaderWithCompressedBlob(writer, localID, *shader, compressed, decompressedSize));
        const std::string path = m_Folder + "/" + fileName;
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        DestroySingleObject(shader);
        return path;
    }
    std::string Write(const std::string& text, const std::vector<dynamic_array<uint8_t>>& entries, const char* fileName,
                      int64_t localID = 1, bool typeTrees = false)
    {
        const dynamic_array<uint8_t> blob = ShaderDesc::BuildSubProgramBlob(entries);
        return Write(text, CompressSubProgramBlob(blob), static_cast<uint32_t>(blob.size()), fileName, localID,
                     typeTrees);
    }

    // Loads local id 1 of the file through the persistent manager (read, then awake).
    Shader* Load(const std::string& path)
    {
        Object* object = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
        if (object == nullptr)
            return nullptr;
        Track(object);
        EXPECT_EQ(Shader::kClassID, object->GetClassIDVirtual());
        return static_cast<Shader*>(object);
    }
    // Destroyed with the folder.
    void Track(Object* object) { m_Loaded.push_back(object->GetInstanceID()); }

    const std::string& Path() const { return m_Folder; }

private:
    std::string m_Folder;
    std::vector<int32_t> m_Loaded;
};

// The first pass of the shader's first subshader.
inline ShaderDesc::Pass* FirstPass(const Shader& shader)
{
    const ShaderDesc::RuntimeShader* runtime = shader.GetRuntimeShader();
    if (runtime == nullptr || runtime->subShaders.empty() || runtime->subShaders[0]->passes.empty())
        return nullptr;
    return runtime->subShaders[0]->passes[0];
}
