#include "Runtime/objects/strings/ConstantString.h"

#include <cstring>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/serialization/typetree/CommonStrings.h"

namespace {
// The heap block's header sits right before the characters.
struct ConstantStringHeader
{
    int32_t refCount;
    int32_t label;
};
static_assert(sizeof(ConstantStringHeader) == 8);

ConstantStringHeader* HeaderOf(const char* buffer)
{
    return reinterpret_cast<ConstantStringHeader*>(const_cast<char*>(buffer) - sizeof(ConstantStringHeader));
}
} // namespace

ConstantString::ConstantString() : m_Buffer(CommonString::kEmpty) {}

ConstantString::ConstantString(const char* text, MemoryLabel label) : m_Buffer(nullptr)
{
    Assign(text, label);
}

ConstantString::ConstantString(const ConstantString& other) : m_Buffer(other.m_Buffer)
{
    Retain(m_Buffer);
}

ConstantString& ConstantString::operator=(const ConstantString& other)
{
    AssignShared(other);
    return *this;
}

ConstantString::~ConstantString()
{
    Release(m_Buffer);
    m_Buffer = nullptr;
}

void ConstantString::Assign(const char* text, MemoryLabel label)
{
    // The new target is made before the old one is released: text may be this string's own characters.
    const char* target = FindCommonString(text);
    if (target == nullptr) {
        const size_t length = std::strlen(text);
        char* block = static_cast<char*>(VORLA_MALLOC_ALIGNED(label, length + 9, 16));
        ConstantStringHeader* header = reinterpret_cast<ConstantStringHeader*>(block);
        header->refCount = 1;
        header->label = static_cast<int32_t>(label);
        char* characters = block + sizeof(ConstantStringHeader);
        std::memcpy(characters, text, length + 1);
        target = characters;
    }
    Release(m_Buffer);
    m_Buffer = target;
}

void ConstantString::AssignShared(const ConstantString& other)
{
    const char* target = other.m_Buffer;
    Retain(target); // before the release, so that assigning a string to itself keeps it alive
    Release(m_Buffer);
    m_Buffer = target;
}

bool ConstantString::IsCommonString() const
{
    return IsCommonStringPointer(m_Buffer);
}

bool ConstantString::operator==(const ConstantString& other) const
{
    return m_Buffer == other.m_Buffer || std::strcmp(c_str(), other.c_str()) == 0;
}

bool ConstantString::operator==(const char* text) const
{
    return std::strcmp(c_str(), text != nullptr ? text : "") == 0;
}

void ConstantString::Retain(const char* buffer)
{
    if (buffer == nullptr || IsCommonStringPointer(buffer))
        return;
    __atomic_add_fetch(&HeaderOf(buffer)->refCount, 1, __ATOMIC_RELAXED);
}

void ConstantString::Release(const char* buffer)
{
    if (buffer == nullptr || IsCommonStringPointer(buffer))
        return;
    ConstantStringHeader* header = HeaderOf(buffer);
    if (__atomic_sub_fetch(&header->refCount, 1, __ATOMIC_ACQ_REL) == 0)
        VORLA_FREE(static_cast<MemoryLabel>(header->label), header);
}
