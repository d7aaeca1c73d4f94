// Seed corpus of the property-sheet fuzzer (fuzz/ShaderPropertySheetRead.cpp): flat blocks
// written by ShaderPropertySheet::Serialize. Run this program with
// --gtest_also_run_disabled_tests --gtest_filter=*WriteSheetSeedCorpus to rewrite
// fuzz/corpus/ShaderPropertySheetRead after a change of the block's form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

namespace {
const std::filesystem::path kCorpusFolder =
    std::filesystem::path(VORLA_TEST_SOURCE_DIR) / ".." / "corpus" / "ShaderPropertySheetRead";

int32_t ID(const char* name)
{
    return FastPropertyName(name).GetIndex();
}

void WriteSheet(const char* name, const ShaderPropertySheet& sheet)
{
    std::vector<uint32_t> block(sheet.GetSerializedSize() / 4);
    sheet.Serialize(block.data());
    std::ofstream(kCorpusFolder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 4));
}

TEST(SheetSeedCorpus, DISABLED_WriteSheetSeedCorpus)
{
    ExecuteInitCallbacks();
    std::filesystem::create_directories(kCorpusFolder);
    ShaderPropertySheet empty;
    WriteSheet("empty", empty);

    ShaderPropertySheet sheet;
    sheet.SetFloat(ID("_Glossiness"), 0, 0.5f);
    sheet.SetVector(ID("_Color"), Vector4f(1, 0.5f, 0.25f, 1), kShaderPropFlagColor);
    Matrix4x4f matrix;
    matrix.SetIdentity();
    sheet.SetMatrix(ID("_Frame"), matrix, 0);
    const float weights[3] = {0.25f, 0.5f, 0.25f};
    sheet.SetArray(ID("_Weights"), kShaderPropFloat, weights, sizeof(float), 3);
    sheet.SetTextureID(ID("_MainTex"), 7, 2);
    sheet.SetTextureScaleOffset(ID("_MainTex"), 2, 2, 0.5f, 0);
    sheet.ComputeHash();
    WriteSheet("every-kind", sheet);
    ExecuteCleanupCallbacks();
}

// An empty sheet has no name, descriptor or value arrays: writing it once copied from their
// null data (undefined behaviour, reported by this program's sanitized run in CI). Its
// block and every checked-in seed read back.
TEST(SheetSeedCorpus, AnEmptySheetAndTheSeedsRoundTrip)
{
    ShaderPropertySheet empty;
    std::vector<uint32_t> block(empty.GetSerializedSize() / 4, 0xFFFFFFFFu);
    empty.Serialize(block.data());
    ShaderPropertySheet view;
    ASSERT_TRUE(view.Deserialize(block.data(), block.size() * 4));
    EXPECT_EQ(0, view.GetPropertyCount());
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpusFolder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint32_t> bytes(std::filesystem::file_size(entry.path()) / 4);
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size() * 4));
        ShaderPropertySheet sheet;
        EXPECT_TRUE(sheet.Deserialize(bytes.data(), bytes.size() * 4)) << entry.path();
        ++seeds;
    }
    EXPECT_EQ(2, seeds);
}
} // namespace
