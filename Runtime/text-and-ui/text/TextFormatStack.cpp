#include "Runtime/text-and-ui/text/TextFormatStack.h"

TextFormatStack::TextFormatStack(uint32_t color, int32_t size, uint32_t style) : m_Formats(kMemLabelDynamicArray)
{
    TextFormat bottom;
    bottom.style = style;
    bottom.color = color;
    bottom.size = size;
    m_Formats.push_back(bottom);
}

void TextFormatStack::PushFormat(const TextFormatChange& change)
{
    if ((change.flags & kTextFormatClosing) != 0) {
        if (m_Formats.size() > 1)
            m_Formats.pop_back();
        return;
    }
    TextFormat next = m_Formats.back();
    if ((change.flags & kTextFormatBold) != 0)
        next.style |= 1u;
    if ((change.flags & kTextFormatItalic) != 0)
        next.style |= 2u;
    if ((change.flags & kTextFormatColor) != 0)
        next.color = change.color;
    if ((change.flags & kTextFormatSize) != 0)
        next.size = change.size;
    if ((change.flags & kTextFormatMaterial) != 0)
        next.material = change.material;
    m_Formats.push_back(next);
}
