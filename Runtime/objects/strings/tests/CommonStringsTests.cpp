#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/strings/ConstantString.h"
#include "Runtime/serialization/typetree/CommonStrings.h"

namespace {

struct OffsetName
{
    int offset;
    const char* name;
};

// Every string of the buffer with its byte offset, in buffer order.
const OffsetName kLayout[] = {{0, "AABB"},
                              {5, "AnimationClip"},
                              {19, "AnimationCurve"},
                              {34, "AnimationState"},
                              {49, "Array"},
                              {55, "Base"},
                              {60, "BitField"},
                              {69, "bitset"},
                              {76, "bool"},
                              {81, "char"},
                              {86, "ColorRGBA"},
                              {96, "Component"},
                              {106, "data"},
                              {111, "deque"},
                              {117, "double"},
                              {124, "dynamic_array"},
                              {138, "FastPropertyName"},
                              {155, "first"},
                              {161, "float"},
                              {167, "Font"},
                              {172, "GameObject"},
                              {183, "Generic Managed"},
                              {199, "GradientNEW"},
                              {211, "GUID"},
                              {216, "GUIStyle"},
                              {225, "int"},
                              {229, "list"},
                              {234, "long long"},
                              {244, "map"},
                              {248, "Matrix4x4f"},
                              {259, "MdFour"},
                              {266, "ScriptBehaviour"},
                              {282, "ScriptAsset"},
                              {294, "m_ByteSize"},
                              {305, "m_Curve"},
                              {313, "m_EditorClassIdentifier"},
                              {337, "m_EditorHideFlags"},
                              {355, "m_Enabled"},
                              {365, "m_ExtensionPtr"},
                              {380, "m_GameObject"},
                              {393, "m_Index"},
                              {401, "m_IsArray"},
                              {411, "m_IsStatic"},
                              {422, "m_MetaFlag"},
                              {433, "m_Name"},
                              {440, "m_ObjectHideFlags"},
                              {458, "m_PrefabInternal"},
                              {475, "m_PrefabParentObject"},
                              {496, "m_Script"},
                              {505, "m_StaticEditorFlags"},
                              {525, "m_Type"},
                              {532, "m_Version"},
                              {542, "Object"},
                              {549, "pair"},
                              {554, "PPtr<Component>"},
                              {570, "PPtr<GameObject>"},
                              {587, "PPtr<Material>"},
                              {602, "PPtr<ScriptBehaviour>"},
                              {624, "PPtr<ScriptAsset>"},
                              {642, "PPtr<Object>"},
                              {655, "PPtr<Prefab>"},
                              {668, "PPtr<Sprite>"},
                              {681, "PPtr<TextAsset>"},
                              {697, "PPtr<Texture>"},
                              {711, "PPtr<Texture2D>"},
                              {727, "PPtr<Transform>"},
                              {743, "Prefab"},
                              {750, "Quaternionf"},
                              {762, "Rectf"},
                              {768, "RectInt"},
                              {776, "RectOffset"},
                              {787, "second"},
                              {794, "set"},
                              {798, "short"},
                              {804, "size"},
                              {809, "SInt16"},
                              {816, "SInt32"},
                              {823, "SInt64"},
                              {830, "SInt8"},
                              {836, "staticvector"},
                              {849, "string"},
                              {856, "TextAsset"},
                              {866, "TextMesh"},
                              {875, "Texture"},
                              {883, "Texture2D"},
                              {893, "Transform"},
                              {903, "TypelessData"},
                              {916, "UInt16"},
                              {923, "UInt32"},
                              {930, "UInt64"},
                              {937, "UInt8"},
                              {943, "unsigned int"},
                              {956, "unsigned long long"},
                              {975, "unsigned short"},
                              {990, "vector"},
                              {997, "Vector2f"},
                              {1006, "Vector3f"},
                              {1015, "Vector4f"},
                              {1024, "m_ScriptingClassIdentifier"},
                              {1051, ""}};

TEST(CommonStringsBuffer, IsByteExactToItsLayout)
{
    ASSERT_EQ(1052u, sizeof(CommonStringsBuffer));
    // Rebuilding the buffer from the layout must give every byte, the final NUL included.
    std::string expected;
    for (const OffsetName& entry : kLayout) {
        ASSERT_EQ(static_cast<size_t>(entry.offset), expected.size()) << entry.name;
        expected.append(entry.name);
        expected.push_back('\0');
    }
    ASSERT_EQ(expected.size(), kCommonStringsBufferSize);
    EXPECT_EQ(0, std::memcmp(expected.data(), CommonStringsBuffer, kCommonStringsBufferSize));
}

TEST(CommonStringsBuffer, NamedPointersMatchTheirTexts)
{
    const std::pair<const char*, const char*> named[] = {
        {CommonString::kBool, "bool"},
        {CommonString::kChar, "char"},
        {CommonString::kColorRGBA, "ColorRGBA"},
        {CommonString::kDouble, "double"},
        {CommonString::kFirst, "first"},
        {CommonString::kFloat, "float"},
        {CommonString::kInt, "int"},
        {CommonString::kMap, "map"},
        {CommonString::kPair, "pair"},
        {CommonString::kPPtrObject, "PPtr<Object>"},
        {CommonString::kQuaternionf, "Quaternionf"},
        {CommonString::kRectf, "Rectf"},
        {CommonString::kSecond, "second"},
        {CommonString::kSet, "set"},
        {CommonString::kSInt16, "SInt16"},
        {CommonString::kSInt32, "SInt32"},
        {CommonString::kSInt64, "SInt64"},
        {CommonString::kSInt8, "SInt8"},
        {CommonString::kStaticVector, "staticvector"},
        {CommonString::kString, "string"},
        {CommonString::kUInt16, "UInt16"},
        {CommonString::kUInt32, "UInt32"},
        {CommonString::kUInt64, "UInt64"},
        {CommonString::kUInt8, "UInt8"},
        {CommonString::kUnsignedInt, "unsigned int"},
        {CommonString::kVector, "vector"},
        {CommonString::kVector2f, "Vector2f"},
        {CommonString::kVector3f, "Vector3f"},
        {CommonString::kVector4f, "Vector4f"},
        {CommonString::kEmpty, ""},
    };
    for (const auto& [pointer, text] : named) {
        // The pointer is the one the lookup gives for a copy of the text.
        const std::string copy(text);
        EXPECT_EQ(pointer, FindCommonString(copy.c_str())) << text;
    }
}

TEST(CommonStringTable, HoldsEveryStringInItsElfHashBucketWithExactStorage)
{
    // Reference values of the System V ELF hash.
    EXPECT_EQ(0u, CommonStringHash(""));
    EXPECT_EQ(0x077905A6u, CommonStringHash("printf"));
    EXPECT_EQ(0x0ACFBCD5u, CommonStringHash("Texture"));
    EXPECT_EQ(0x03761A22u, CommonStringHash("m_ScriptingClassIdentifier"));

    const CommonStringTable* table = GetCommonStringTable();
    ASSERT_NE(nullptr, table);
    size_t total = 0;
    for (uint32_t b = 0; b < CommonStringTable::kBucketCount; ++b) {
        const dynamic_array<CommonStringEntry>& bucket = table->buckets[b];
        EXPECT_EQ(bucket.size(), bucket.capacity());
        EXPECT_EQ(kMemLabelString, bucket.get_label());
        const char* previous = nullptr;
        for (const CommonStringEntry& entry : bucket) {
            EXPECT_EQ(CommonStringHash(entry.text), entry.hash);
            EXPECT_EQ(b, entry.hash % 19);
            EXPECT_LT(previous, entry.text); // buffer order inside a bucket
            previous = entry.text;
        }
        total += bucket.size();
    }
    EXPECT_EQ(sizeof(kLayout) / sizeof(kLayout[0]), total);
}

TEST(FindCommonString, FindsCommonCopiesAndPassesBufferPointersThrough)
{
    const std::string texture("Texture");
    EXPECT_EQ(CommonStringsBuffer + 875, FindCommonString(texture.c_str()));
    const std::string pptr("PPtr<Texture>");
    EXPECT_EQ(CommonStringsBuffer + 697, FindCommonString(pptr.c_str()));
    // Inside the buffer, even in the middle of a string, the pointer comes back as it is.
    EXPECT_EQ(CommonStringsBuffer + 702, FindCommonString(CommonStringsBuffer + 702));
    for (const char* absent : {"texture", "Texture3", "Textur", "Generic", " AABB"})
        EXPECT_EQ(nullptr, FindCommonString(std::string(absent).c_str())) << absent;
    EXPECT_EQ(nullptr, FindCommonString(nullptr));
}

// Records the blocks of one custom label. It keeps its bookkeeping in a fixed array:
// the memory manager asks every allocator about foreign pointers, so it must not allocate.
class RecordingAllocator : public BaseAllocator
{
public:
    RecordingAllocator() : BaseAllocator("RecordingAllocator") {}

    void* Allocate(size_t size, size_t align) override
    {
        void* ptr = std::aligned_alloc(align, (size + align - 1) / align * align);
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (Block& block : m_Blocks) {
            if (block.ptr == nullptr) {
                block = Block{ptr, size};
                break;
            }
        }
        ++allocations;
        lastSize = size;
        lastAlign = align;
        return ptr;
    }
    void* Reallocate(void*, size_t, size_t) override { return nullptr; }
    void Deallocate(void* ptr) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (Block* block = Find(ptr))
            *block = Block{};
        ++frees;
        std::free(ptr);
    }
    bool Contains(const void* ptr) const override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return Find(ptr) != nullptr;
    }
    size_t GetPtrSize(const void* ptr) const override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const Block* block = Find(ptr);
        return block != nullptr ? block->size : 0;
    }

    std::atomic<int> allocations{0};
    std::atomic<int> frees{0};
    size_t lastSize = 0;
    size_t lastAlign = 0;

private:
    struct Block
    {
        void* ptr = nullptr;
        size_t size = 0;
    };
    Block* Find(const void* ptr) const
    {
        for (const Block& block : m_Blocks) {
            if (ptr != nullptr && block.ptr == ptr)
                return const_cast<Block*>(&block);
        }
        return nullptr;
    }

    mutable std::mutex m_Mutex;
    Block m_Blocks[16];
};

class ConstantStringTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Label = GetMemoryManager().RegisterCustomAllocator(&m_Allocator);
        ASSERT_NE(kMemLabelNoCustomSlot, m_Label);
    }
    void TearDown() override { GetMemoryManager().UnregisterCustomAllocator(m_Label); }

    static int32_t CountOf(const ConstantString& s) { return reinterpret_cast<const int32_t*>(s.c_str())[-2]; }
    static int32_t LabelOf(const ConstantString& s) { return reinterpret_cast<const int32_t*>(s.c_str())[-1]; }

    RecordingAllocator m_Allocator;
    MemoryLabel m_Label = kMemLabelDefault;
};

TEST_F(ConstantStringTest, CommonNamesPointIntoTheBufferAndAllocateNothing)
{
    ConstantString empty;
    EXPECT_EQ(CommonString::kEmpty, empty.c_str());
    empty.Assign(std::string().c_str(), m_Label);
    EXPECT_EQ(CommonString::kEmpty, empty.c_str());
    {
        ConstantString texture(std::string("Texture").c_str(), m_Label);
        EXPECT_EQ(CommonStringsBuffer + 875, texture.c_str());
        EXPECT_TRUE(texture.IsCommonString());
        ConstantString copy(texture);
        copy = texture;
        EXPECT_EQ(texture.c_str(), copy.c_str());
    }
    EXPECT_EQ(0, m_Allocator.allocations);
    EXPECT_EQ(0, m_Allocator.frees);
}

TEST_F(ConstantStringTest, OtherNamesShareOneCountedBlockFreedOnceWithItsLabel)
{
    {
        ConstantString first("NotCommon", m_Label); // nine characters
        EXPECT_FALSE(first.IsCommonString());
        EXPECT_STREQ("NotCommon", first.c_str());
        EXPECT_EQ(1, m_Allocator.allocations);
        EXPECT_EQ(18u, m_Allocator.lastSize);
        EXPECT_EQ(16u, m_Allocator.lastAlign);
        EXPECT_EQ(1, CountOf(first));
        EXPECT_EQ(m_Label, LabelOf(first));

        ConstantString second;
        second.AssignShared(first);
        EXPECT_EQ(first.c_str(), second.c_str());
        EXPECT_EQ(2, CountOf(first));
        ConstantString third(second);
        EXPECT_EQ(3, CountOf(first));
        third.Assign("Texture", m_Label); // back to a common string: one count less
        EXPECT_EQ(2, CountOf(first));
        EXPECT_TRUE(first == ConstantString("NotCommon", kMemLabelString));
    }
    EXPECT_EQ(1, m_Allocator.allocations);
    EXPECT_EQ(1, m_Allocator.frees);
}

TEST_F(ConstantStringTest, AssigningAStringItsOwnTextKeepsIt)
{
    ConstantString s("SelfAssigned", m_Label);
    s.Assign(s.c_str(), m_Label);
    EXPECT_STREQ("SelfAssigned", s.c_str());
    const ConstantString& alias = s;
    s = alias;
    s.AssignShared(s);
    EXPECT_STREQ("SelfAssigned", s.c_str());
    EXPECT_EQ(1, CountOf(s));
    EXPECT_EQ(m_Allocator.allocations - 1, m_Allocator.frees);
}

TEST_F(ConstantStringTest, WithoutTheTableCommonNamesAllocate)
{
    CleanupCommonStringTable();
    {
        ConstantString texture("Texture", m_Label);
        EXPECT_FALSE(texture.IsCommonString());
        EXPECT_EQ(1, m_Allocator.allocations);
        // A pointer into the buffer is still recognised.
        ConstantString direct(CommonStringsBuffer + 875, m_Label);
        EXPECT_TRUE(direct.IsCommonString());
    }
    InitializeCommonStringTable();
    EXPECT_EQ(1, m_Allocator.frees);
    EXPECT_NE(nullptr, GetCommonStringTable());
}

TEST_F(ConstantStringTest, CopiesMadeAndDroppedOnManyThreadsKeepTheCount)
{
    ConstantString shared("SharedAcrossThreads", m_Label);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                ConstantString copy(shared);
                ConstantString other;
                other = copy;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(1, CountOf(shared));
    EXPECT_EQ(0, m_Allocator.frees);
}

} // namespace
