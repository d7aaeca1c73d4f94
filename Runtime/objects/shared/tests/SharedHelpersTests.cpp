#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/camera/renderloops/SortJobs.h"
#include "Runtime/foundation/containers/GrowableBuffer.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/ColorBytes.h"
#include "Runtime/lighting/SphericalHarmonicsParams.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/EditorExtension.h"
#include "Runtime/serialization/async/AsyncCompletionCallback.h"
#include "Runtime/settings/CursorState.h"

namespace {

TEST(ColorBytes, ClampsScalesAndRoundsEachChannel)
{
    struct Case
    {
        ColorRGBA in;
        ColorRGBA32 out;
    };
    const Case cases[] = {
        {ColorRGBA(-0.2f, 0.5f, 1.7f, 1.0f), ColorRGBA32(0, 128, 255, 255)},
        {ColorRGBA(0.0f, 1.0f, 0.001f, 0.002f), ColorRGBA32(0, 255, 0, 1)},
        {ColorRGBA(0.25f, 0.75f, 1e30f, -1e30f), ColorRGBA32(64, 191, 255, 0)},
        {ColorRGBA(__builtin_nanf(""), 0.5f, 0.5f, 0.5f), ColorRGBA32(0, 128, 128, 128)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out.GetUInt32(), ColorBytes::FromColorRGBA(c.in).GetUInt32()) << c.in.r << " " << c.in.g;
}

bool RenderBefore(const RenderSortRecord& a, const RenderSortRecord& b)
{
    if (a.sortGroup != b.sortGroup)
        return a.sortGroup < b.sortGroup;
    if (a.sortKey != b.sortKey)
        return a.sortKey < b.sortKey;
    return a.sortPriority > b.sortPriority;
}

// Records with few distinct sort fields, so that ties are common; nodeIndex is the input position.
std::vector<RenderSortRecord> RandomRenderRecords(size_t count, uint32_t seed, int spread)
{
    std::mt19937 random(seed);
    std::vector<RenderSortRecord> records(count);
    for (size_t i = 0; i < count; ++i) {
        records[i] = RenderSortRecord{random() % spread,
                                      static_cast<uint32_t>(random() % 3),
                                      static_cast<uint16_t>(random() % spread),
                                      0,
                                      static_cast<uint32_t>(i),
                                      0};
    }
    return records;
}

void RunRenderSort(std::vector<RenderSortRecord>& records, int64_t budget)
{
    RenderRecordSortJobData* data = CreateRenderRecordSortJobData(records.data(), records.data() + records.size());
    EXPECT_EQ(static_cast<int64_t>(records.size()), data->depthBudget);
    data->depthBudget = budget;
    SortRenderRecordsJob(data);
}

TEST(SortRenderRecordsJob, OrdersByGroupThenKeyThenDescendingPriority)
{
    // Sizes around the insertion and ninther thresholds and large ones; budgets as
    // scheduled (the count), small (heap sort after a few steps) and none.
    for (size_t count : {0u, 1u, 2u, 31u, 32u, 64u, 65u, 1000u, 20000u}) {
        for (int64_t budgetKind = 0; budgetKind < 3; ++budgetKind) {
            for (int spread : {4, 1000000}) {
                std::vector<RenderSortRecord> records = RandomRenderRecords(count, 7u + count, spread);
                std::vector<uint32_t> inputOrder;
                for (const RenderSortRecord& r : records)
                    inputOrder.push_back(r.nodeIndex);
                const int64_t budget = budgetKind == 0 ? static_cast<int64_t>(count) : (budgetKind == 1 ? 2 : 0);
                RunRenderSort(records, budget);
                EXPECT_TRUE(std::is_sorted(records.begin(), records.end(), RenderBefore))
                    << count << " budget " << budget;
                std::vector<uint32_t> outputOrder;
                for (const RenderSortRecord& r : records)
                    outputOrder.push_back(r.nodeIndex);
                std::sort(outputOrder.begin(), outputOrder.end());
                EXPECT_EQ(inputOrder, outputOrder) << "records lost or duplicated, " << count;
            }
        }
    }
}

TEST(SortRenderRecordsJob, ThirtyOneRecordsAreSortedByInsertionSortAlone)
{
    // Insertion sort is the only stable step: equal records keep their input order.
    for (int64_t budget : {31, 0}) {
        std::vector<RenderSortRecord> records = RandomRenderRecords(31, 3, 2);
        RunRenderSort(records, budget);
        for (size_t i = 1; i < records.size(); ++i) {
            ASSERT_FALSE(RenderBefore(records[i], records[i - 1]));
            if (!RenderBefore(records[i - 1], records[i])) {
                EXPECT_LT(records[i - 1].nodeIndex, records[i].nodeIndex) << i;
            }
        }
    }
}

TEST(SortKeyedRecordsJob, OrdersByTheLeadingKeyOnRandomAndDegenerateInput)
{
    std::mt19937_64 random(11);
    std::vector<std::vector<KeyedSortRecord>> inputs;
    for (size_t count : {5u, 40u, 5000u}) {
        std::vector<KeyedSortRecord> shuffled(count), equal(count), ascending(count), descending(count);
        for (size_t i = 0; i < count; ++i) {
            shuffled[i] = KeyedSortRecord{random(), i};
            equal[i] = KeyedSortRecord{9, i};
            ascending[i] = KeyedSortRecord{i, i};
            descending[i] = KeyedSortRecord{count - i, i};
        }
        inputs.insert(inputs.end(), {shuffled, equal, ascending, descending});
    }
    for (std::vector<KeyedSortRecord>& records : inputs) {
        std::vector<uint64_t> expected;
        for (const KeyedSortRecord& r : records)
            expected.push_back(r.key);
        std::sort(expected.begin(), expected.end());
        SortKeyedRecordsJob(CreateKeyedRecordSortJobData(records.data(), records.data() + records.size()));
        std::vector<uint64_t> keys;
        for (const KeyedSortRecord& r : records)
            keys.push_back(r.key);
        EXPECT_EQ(expected, keys) << records.size();
    }
}

TEST(PushRenderRecord, AppendsAndDoublesTheCapacityFromOne)
{
    dynamic_array<RenderSortRecord> records;
    std::vector<size_t> capacities;
    for (uint32_t i = 0; i < 5; ++i) {
        PushRenderRecord(records, RenderSortRecord{i, 0, 0, 0, i, 0}).sortGroup = 7;
        capacities.push_back(records.capacity());
    }
    EXPECT_EQ((std::vector<size_t>{1, 2, 4, 4, 8}), capacities);
    EXPECT_EQ(4u, records[4].sortKey);
    EXPECT_EQ(7u, records[4].sortGroup);
    dynamic_array<KeyedSortRecord> keyed;
    PushKeyedRecord(keyed, KeyedSortRecord{3, 4});
    EXPECT_EQ(1u, keyed.capacity());
    EXPECT_EQ(3u, keyed[0].key);
}

TEST(SphericalHarmonics, CoefficientsBecomeTheSevenBuiltinVectors)
{
    float c[27];
    for (int i = 0; i < 27; ++i)
        c[i] = static_cast<float>(i + 1); // c[ch][k] = 9 ch + k + 1
    const Vector4f expected[7] = {
        {4, 2, 3, 1 - 7}, {13, 11, 12, 10 - 16}, {22, 20, 21, 19 - 25}, {5, 6, 21, 8},
        {14, 15, 48, 17}, {23, 24, 75, 26},      {9, 18, 27, 1},
    };
    ShaderPropertySheet sheet;
    ApplySphericalHarmonics(sheet, c);
    EXPECT_EQ(7, sheet.GetVectorCount());
    BuiltinShaderParamValues block;
    ApplySphericalHarmonics(block, c);
    const char* names[7] = {"vorla_SHAr", "vorla_SHAg", "vorla_SHAb", "vorla_SHBr",
                            "vorla_SHBg", "vorla_SHBb", "vorla_SHC"};
    for (int i = 0; i < 7; ++i) {
        const int32_t entry = sheet.FindEntry(kShaderPropVector, 0x4000003F + i);
        ASSERT_GE(entry, 0) << i;
        EXPECT_EQ(expected[i], sheet.GetVectorValue(entry)) << names[i];
        EXPECT_EQ(expected[i], block.GetVectorParam(static_cast<BuiltinShaderVectorParam>(63 + i))) << names[i];
        EXPECT_STREQ(names[i], GetBuiltinShaderVectorParamName(63 + i));
    }

    // Reset keeps the pointers, zeroes both sets and the global block's vectors.
    ApplySphericalHarmonics(GetGlobalBuiltinShaderParams(), c);
    SphericalHarmonicsState state;
    std::memset(&state, 0x7F, sizeof(state));
    int owner = 0;
    ResetSphericalHarmonics(state, &owner, &sheet);
    EXPECT_EQ(&owner, state.first);
    EXPECT_EQ(&sheet, state.second);
    for (int set = 0; set < 2; ++set) {
        for (float v : state.coefficients[set])
            EXPECT_EQ(0.0f, v);
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Vector4f(),
                  GetGlobalBuiltinShaderParams().GetVectorParam(static_cast<BuiltinShaderVectorParam>(63 + i)));
    EXPECT_EQ(Vector4f(0, 0, 0, 1), GetGlobalBuiltinShaderParams().GetVectorParam(kShaderVecSHC));
}

TEST(CopyGrowableBuffer, CopiesTheUsedBytesIntoABlockOfTheSourceCapacity)
{
    uint8_t bytes[100];
    for (int i = 0; i < 100; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7);
    const GrowableBuffer source{bytes, 37, 100};
    GrowableBuffer copy;
    CopyGrowableBuffer(copy, source);
    ASSERT_NE(nullptr, copy.data);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(copy.data) % 64);
    EXPECT_EQ(37u, copy.size);
    EXPECT_EQ(100u, copy.capacity);
    EXPECT_EQ(0, std::memcmp(bytes, copy.data, 37));
    // Copying over a buffer that holds a block replaces it; an empty source empties it.
    CopyGrowableBuffer(copy, GrowableBuffer{bytes + 1, 2, 16});
    EXPECT_EQ(16u, copy.capacity);
    EXPECT_EQ(bytes[2], copy.data[1]);
    CopyGrowableBuffer(copy, GrowableBuffer());
    EXPECT_EQ(nullptr, copy.data);
    EXPECT_EQ(0u, copy.capacity);
    ReleaseGrowableBuffer(copy);
}

struct CompletionLog
{
    std::vector<Object*> targets;
    int cleanups = 0;
};

void RecordCompletion(Object* target, void* userData)
{
    static_cast<CompletionLog*>(userData)->targets.push_back(target);
}

void RecordCleanup(void* userData)
{
    ++static_cast<CompletionLog*>(userData)->cleanups;
}

TEST(AsyncCompletionCallback, CallsOnceWithALiveTargetThenCleansUp)
{
    Object* target = CreateObjectByClassID(EditorExtension::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    ASSERT_NE(nullptr, target);
    CompletionLog log;
    AsyncCompletionCallback completion;
    completion.Invoke(); // nothing set: nothing happens
    completion.Set(&RecordCompletion, &RecordCleanup, &log, target);
    EXPECT_TRUE(completion.IsSet());
    completion.Invoke();
    completion.Invoke();
    EXPECT_EQ(std::vector<Object*>{target}, log.targets);
    EXPECT_EQ(1, log.cleanups);
    EXPECT_FALSE(completion.IsSet());

    // A target destroyed in the meantime is not called; the cleanup still runs.
    completion.Set(&RecordCompletion, &RecordCleanup, &log, target);
    DeleteObject(target);
    completion.Invoke();
    EXPECT_EQ(1u, log.targets.size());
    EXPECT_EQ(2, log.cleanups);

    // The second form only cleans up; without a target nothing is called either.
    completion.Set(&RecordCompletion, &RecordCleanup, &log, nullptr);
    completion.InvokeCleanupOnly();
    completion.InvokeCleanupOnly();
    completion.Set(&RecordCompletion, nullptr, &log, nullptr);
    completion.Invoke();
    EXPECT_EQ(1u, log.targets.size());
    EXPECT_EQ(3, log.cleanups);
}

TEST(SetDefaultCursor, KeepsTheTextureIdAndHotspot)
{
    Object* texture = CreateObjectByClassID(EditorExtension::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    SetDefaultCursor(texture, Vector2f(3.5f, 4.0f));
    ASSERT_NE(nullptr, GetDefaultCursorState());
    EXPECT_EQ(texture->GetInstanceID(), GetDefaultCursorState()->textureInstanceID);
    EXPECT_EQ(3.5f, GetDefaultCursorState()->hotspot.x);
    EXPECT_EQ(4.0f, GetDefaultCursorState()->hotspot.y);
    SetDefaultCursor(nullptr, Vector2f());
    EXPECT_EQ(0, GetDefaultCursorState()->textureInstanceID);
    DeleteObject(texture);
    CleanupDefaultCursorState();
    EXPECT_EQ(nullptr, GetDefaultCursorState());
}

} // namespace
