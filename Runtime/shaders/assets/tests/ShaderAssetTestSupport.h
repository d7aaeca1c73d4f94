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

class StoredShaderTest : public StoredObjectTest
{
protected:
    // Writes a shader of the text with the compressed blob as local id 1 of the file (in the
    // temporary folder) and returns its path.
    std::string WriteShader(const std::string& text, const dynamic_array<uint8_t>& compressed,
                            uint32_t decompressedSize, const char* fileName = "sharedassets0.assets",
                            bool typeTrees = false)
    {
        Shader* shader = NewShader();
        shader->TextAsset::SetScript(EngineString(text.c_str()), false);
        SerializedFileWriter writer(typeTrees, false);
        writer.MapInstanceID(shader->GetInstanceID(), 0, 1);
        EXPECT_TRUE(AddShaderWithCompressedBlob(writer, 1, *shader, compressed, decompressedSize));
        const std::string path = m_Folder + "/" + fileName;
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        DestroySingleObject(shader);
        return path;
    }
    std::string WriteShader(const std::string& text, const std::vector<dynamic_array<uint8_t>>& entries,
                            const char* fileName = "sharedassets0.assets", bool typeTrees = false)
    {
        const dynamic_array<uint8_t> blob = ShaderDesc::BuildSubProgramBlob(entries);
        return WriteShader(text, CompressSubProgramBlob(blob), static_cast<uint32_t>(blob.size()), fileName, typeTrees);
    }

    Shader* Load(const std::string& path)
    {
        Object* object = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
        if (object == nullptr)
            return nullptr;
        m_Loaded.push_back(object->GetInstanceID());
        EXPECT_EQ(Shader::kClassID, object->GetClassIDVirtual());
        return static_cast<Shader*>(object);
    }
};

// The first pass of the shader's first subshader.
inline ShaderDesc::Pass* FirstPass(const Shader& shader)
{
    const ShaderDesc::RuntimeShader* runtime = shader.GetRuntimeShader();
    if (runtime == nullptr || runtime->subShaders.empty() || runtime->subShaders[0]->passes.empty())
        return nullptr;
    return runtime->subShaders[0]->passes[0];
}
