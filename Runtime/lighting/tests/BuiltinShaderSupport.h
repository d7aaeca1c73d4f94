// The data builder's built-in shaders read through the persistent manager from a built-in
// resources file written into a test's folder.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Tools/data-builder/BuiltinAssets.h"

// The shader of that name, tracked by the folder; null (with a test failure) when it is
// missing, does not load or is not supported by the device.
inline Shader* LoadBuiltinShader(StoredShaderFolder& files, const char* name)
{
    const std::string path = files.Path() + "/vorla default resources";
    std::string error;
    EXPECT_TRUE(WriteBuiltinResourcesFile(path, &error)) << error;
    const BuiltinShaderSource* source = FindBuiltinShaderSource(name);
    EXPECT_NE(nullptr, source) << name;
    if (source == nullptr)
        return nullptr;
    Shader* shader = dynamic_cast<Shader*>(
        PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), source->localID)));
    EXPECT_NE(nullptr, shader) << name;
    if (shader == nullptr)
        return nullptr;
    files.Track(shader);
    EXPECT_TRUE(shader->IsSupported()) << name;
    return shader->IsSupported() ? shader : nullptr;
}
