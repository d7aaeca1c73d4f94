// What the stored-font fuzzer does with the fonts a file loaded: text is cached at the
// stored size and at a size of its own, and every character's record and advance read, as
// text drawing does.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/InstanceIDMap.h"
#include "Runtime/text-and-ui/text/Font.h"

inline void UseLoadedFonts()
{
    using TextRenderingPrivate::Font;
    dynamic_array<int32_t> fonts(kMemLabelTempAlloc);
    if (InstanceIDMap* map = GetInstanceIDMap())
        for (const auto& entry : *map)
            if (entry.second->GetClassID() == Font::kClassID)
                fonts.push_back(entry.first);
    static const uint16_t kText[] = {'S', 'c', 'o', 'r', 'e', ' ', '0', '1', '2', '3'};
    const int32_t count = static_cast<int32_t>(sizeof(kText) / sizeof(kText[0]));
    for (int32_t id : fonts) {
        Font* font = static_cast<Font*>(Object::IDToPointer(id));
        if (font == nullptr)
            continue;
        for (int32_t size : {0, 24}) {
            font->CacheFontForText(kText, count, size, 0, nullptr, 0, 1.0f);
            for (int32_t i = 0; i < count; ++i) {
                Rectf vert, uv;
                bool flipped = false;
                font->GetCharacterRenderInfo(kText[i], size, 0, 1.0f, vert, uv, flipped);
                font->GetCharacterAdvance(kText[i], size, 0, 1.0f);
            }
        }
    }
}
