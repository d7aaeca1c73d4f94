#include "Runtime/serialization/files/ByteSwapByTypeTree.h"

#include <cstring>

#include "Runtime/serialization/transfer/SerializeTraits.h"
#include "Runtime/serialization/typetree/TypeTree.h"

namespace {
struct Walker
{
    uint8_t* data;
    size_t size;
    bool failed;

    size_t Walk(const TypeTreeIterator& it, size_t position)
    {
        if (failed)
            return size;
        const TypeTreeNode& node = it.GetNode();
        if (node.m_IsArray) {
            if (size - position < 4) {
                failed = true;
                return size;
            }
            int32_t count;
            std::memcpy(&count, data + position, 4);
            SwapEndianBytes(data + position, 4);
            position += 4;
            if (count < 0 || static_cast<size_t>(count) > size - position) {
                failed = true;
                return size;
            }
            const TypeTreeIterator element = it.FirstChild().Next();
            for (int32_t i = 0; i < count && !failed; ++i)
                position = Walk(element, position);
        } else if (it.FirstChild().IsNull()) {
            if (node.m_ByteSize > 0) {
                const size_t bytes = static_cast<size_t>(node.m_ByteSize);
                if (size - position < bytes) {
                    failed = true;
                    return size;
                }
                if (bytes == 2 || bytes == 4 || bytes == 8)
                    SwapEndianBytes(data + position, bytes);
                position += bytes;
            }
        } else {
            for (TypeTreeIterator child = it.FirstChild(); !child.IsNull() && !failed; child = child.Next())
                position = Walk(child, position);
        }
        if (node.m_MetaFlag & kMetaFlagAlignAfter)
            position = (position + 3) & ~static_cast<size_t>(3);
        if (position > size) {
            failed = true;
            return size;
        }
        return position;
    }
};
} // namespace

bool ByteSwapByTypeTree(uint8_t* data, size_t size, const TypeTree& tree)
{
    Walker walker{data, size, false};
    const size_t end = walker.Walk(tree.Root(), 0);
    return !walker.failed && end == size;
}
