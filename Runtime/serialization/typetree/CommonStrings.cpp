#include "Runtime/serialization/typetree/CommonStrings.h"

#include <cstring>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

// The byte offset of every string stands beside it.
const char CommonStringsBuffer[kCommonStringsBufferSize] = "AABB\0"                       // 0
                                                           "AnimationClip\0"              // 5
                                                           "AnimationCurve\0"             // 19
                                                           "AnimationState\0"             // 34
                                                           "Array\0"                      // 49
                                                           "Base\0"                       // 55
                                                           "BitField\0"                   // 60
                                                           "bitset\0"                     // 69
                                                           "bool\0"                       // 76
                                                           "char\0"                       // 81
                                                           "ColorRGBA\0"                  // 86
                                                           "Component\0"                  // 96
                                                           "data\0"                       // 106
                                                           "deque\0"                      // 111
                                                           "double\0"                     // 117
                                                           "dynamic_array\0"              // 124
                                                           "FastPropertyName\0"           // 138
                                                           "first\0"                      // 155
                                                           "float\0"                      // 161
                                                           "Font\0"                       // 167
                                                           "GameObject\0"                 // 172
                                                           "Generic Managed\0"            // 183
                                                           "GradientNEW\0"                // 199
                                                           "GUID\0"                       // 211
                                                           "GUIStyle\0"                   // 216
                                                           "int\0"                        // 225
                                                           "list\0"                       // 229
                                                           "long long\0"                  // 234
                                                           "map\0"                        // 244
                                                           "Matrix4x4f\0"                 // 248
                                                           "MdFour\0"                     // 259
                                                           "ScriptBehaviour\0"            // 266
                                                           "ScriptAsset\0"                // 282
                                                           "m_ByteSize\0"                 // 294
                                                           "m_Curve\0"                    // 305
                                                           "m_EditorClassIdentifier\0"    // 313
                                                           "m_EditorHideFlags\0"          // 337
                                                           "m_Enabled\0"                  // 355
                                                           "m_ExtensionPtr\0"             // 365
                                                           "m_GameObject\0"               // 380
                                                           "m_Index\0"                    // 393
                                                           "m_IsArray\0"                  // 401
                                                           "m_IsStatic\0"                 // 411
                                                           "m_MetaFlag\0"                 // 422
                                                           "m_Name\0"                     // 433
                                                           "m_ObjectHideFlags\0"          // 440
                                                           "m_PrefabInternal\0"           // 458
                                                           "m_PrefabParentObject\0"       // 475
                                                           "m_Script\0"                   // 496
                                                           "m_StaticEditorFlags\0"        // 505
                                                           "m_Type\0"                     // 525
                                                           "m_Version\0"                  // 532
                                                           "Object\0"                     // 542
                                                           "pair\0"                       // 549
                                                           "PPtr<Component>\0"            // 554
                                                           "PPtr<GameObject>\0"           // 570
                                                           "PPtr<Material>\0"             // 587
                                                           "PPtr<ScriptBehaviour>\0"      // 602
                                                           "PPtr<ScriptAsset>\0"          // 624
                                                           "PPtr<Object>\0"               // 642
                                                           "PPtr<Prefab>\0"               // 655
                                                           "PPtr<Sprite>\0"               // 668
                                                           "PPtr<TextAsset>\0"            // 681
                                                           "PPtr<Texture>\0"              // 697
                                                           "PPtr<Texture2D>\0"            // 711
                                                           "PPtr<Transform>\0"            // 727
                                                           "Prefab\0"                     // 743
                                                           "Quaternionf\0"                // 750
                                                           "Rectf\0"                      // 762
                                                           "RectInt\0"                    // 768
                                                           "RectOffset\0"                 // 776
                                                           "second\0"                     // 787
                                                           "set\0"                        // 794
                                                           "short\0"                      // 798
                                                           "size\0"                       // 804
                                                           "SInt16\0"                     // 809
                                                           "SInt32\0"                     // 816
                                                           "SInt64\0"                     // 823
                                                           "SInt8\0"                      // 830
                                                           "staticvector\0"               // 836
                                                           "string\0"                     // 849
                                                           "TextAsset\0"                  // 856
                                                           "TextMesh\0"                   // 866
                                                           "Texture\0"                    // 875
                                                           "Texture2D\0"                  // 883
                                                           "Transform\0"                  // 893
                                                           "TypelessData\0"               // 903
                                                           "UInt16\0"                     // 916
                                                           "UInt32\0"                     // 923
                                                           "UInt64\0"                     // 930
                                                           "UInt8\0"                      // 937
                                                           "unsigned int\0"               // 943
                                                           "unsigned long long\0"         // 956
                                                           "unsigned short\0"             // 975
                                                           "vector\0"                     // 990
                                                           "Vector2f\0"                   // 997
                                                           "Vector3f\0"                   // 1006
                                                           "Vector4f\0"                   // 1015
                                                           "m_ScriptingClassIdentifier\0" // 1024
    ; // the closing NUL is the empty string at 1051

static_assert(sizeof(CommonStringsBuffer) == kCommonStringsBufferSize);

namespace {
CommonStringTable* g_CommonStringTable = nullptr;

[[maybe_unused]] int s_Registered =
    RegisterStartupCallbacks(0, &InitializeCommonStringTable, &CleanupCommonStringTable, 0, nullptr);
} // namespace

uint32_t CommonStringHash(const char* text)
{
    uint32_t h = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p) {
        h = (h << 4) + *p;
        const uint32_t high = h & 0xF0000000u;
        if (high != 0)
            h ^= high >> 24;
        h &= ~high;
    }
    return h;
}

CommonStringTable::CommonStringTable()
{
    buckets = static_cast<dynamic_array<CommonStringEntry>*>(
        VORLA_MALLOC(kMemLabelString, sizeof(dynamic_array<CommonStringEntry>) * kBucketCount));
    for (uint32_t i = 0; i < kBucketCount; ++i)
        new (&buckets[i]) dynamic_array<CommonStringEntry>(kMemLabelString);

    // Every string of the buffer in buffer order, the final empty one included.
    const char* end = CommonStringsBuffer + kCommonStringsBufferSize;
    for (const char* text = CommonStringsBuffer; text < end; text += std::strlen(text) + 1) {
        const uint32_t hash = CommonStringHash(text);
        buckets[hash % kBucketCount].push_back(CommonStringEntry{hash, text});
    }
    // Shrink every bucket's storage to its size.
    for (uint32_t i = 0; i < kBucketCount; ++i) {
        dynamic_array<CommonStringEntry> exact(kMemLabelString);
        exact.AssignRange(buckets[i].begin(), buckets[i].end());
        buckets[i].swap(exact);
    }
}

CommonStringTable::~CommonStringTable()
{
    for (uint32_t i = 0; i < kBucketCount; ++i)
        buckets[i].~dynamic_array<CommonStringEntry>();
    VORLA_FREE(kMemLabelString, buckets);
}

const char* FindCommonString(const char* text)
{
    if (text == nullptr)
        return nullptr;
    if (IsCommonStringPointer(text))
        return text;
    const CommonStringTable* table = g_CommonStringTable;
    if (table == nullptr)
        return nullptr;
    const uint32_t hash = CommonStringHash(text);
    const dynamic_array<CommonStringEntry>& bucket = table->buckets[hash % CommonStringTable::kBucketCount];
    for (const CommonStringEntry& entry : bucket) {
        if (entry.hash == hash && std::strcmp(entry.text, text) == 0)
            return entry.text;
    }
    return nullptr;
}

const CommonStringTable* GetCommonStringTable()
{
    return g_CommonStringTable;
}

void InitializeCommonStringTable(void*)
{
    if (g_CommonStringTable == nullptr)
        g_CommonStringTable = VorlaNew<CommonStringTable>(kMemLabelString);
}

void CleanupCommonStringTable(void*)
{
    VorlaDelete(g_CommonStringTable, kMemLabelString);
    g_CommonStringTable = nullptr;
}
