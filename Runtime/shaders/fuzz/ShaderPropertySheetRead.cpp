// Feeds arbitrary bytes to ShaderPropertySheet::Deserialize as the stored flat block of a
// property sheet (copied to a 4-byte aligned buffer, as the loader keeps it). An accepted
// block is read through every lookup and value getter, copied, hashed, and written back
// with Serialize; the written block must deserialize again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint32_t> block(kMemLabelTempAlloc);
    block.resize((size + 3) / 4);
    if (size != 0)
        std::memcpy(block.data(), data, size);
    ShaderPropertySheet sheet;
    if (!sheet.Deserialize(block.data(), size))
        return 0;
    float sum = 0.0f;
    for (int type = 0; type < kShaderPropTypeCount; ++type) {
        for (int32_t entry = sheet.GetTypeBound(type); entry < sheet.GetTypeBound(type + 1); ++entry) {
            const int32_t name = sheet.GetNameAt(entry);
            if (sheet.FindEntry(static_cast<ShaderPropertyType>(type), name) < 0 || !sheet.HasProperty(name))
                std::abort(); // every stored entry must be found by its name
            if (type == kShaderPropFloat)
                sum += sheet.GetFloatValue(entry);
            else if (type == kShaderPropVector)
                sum += sheet.GetVectorValue(entry).x;
        }
    }
    (void)sum;
    ShaderPropertySheet copy(kMemLabelTempAlloc, sheet);
    copy.ComputeHash();
    dynamic_array<uint32_t> written(kMemLabelTempAlloc);
    written.resize((copy.GetSerializedSize() + 3) / 4);
    copy.Serialize(written.data());
    ShaderPropertySheet again;
    if (!again.Deserialize(written.data(), copy.GetSerializedSize()) ||
        again.GetPropertyCount() != sheet.GetPropertyCount())
        std::abort(); // what Serialize writes must read back
    return 0;
}
