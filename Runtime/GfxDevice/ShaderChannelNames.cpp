#include "Runtime/GfxDevice/ShaderChannelNames.h"

namespace {
const char* const kShaderChannelNames[] = {"VERTEX",    "NORMAL",    "COLOR",     "TEXCOORD",
                                           "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};

bool EqualsUpperCased(const char* text, const char* upper)
{
    for (;; ++text, ++upper) {
        char c = *text;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != *upper)
            return false;
        if (c == '\0')
            return true;
    }
}
} // namespace

int GetShaderChannelFromName(const char* name)
{
    if (name == nullptr)
        return -1;
    for (int i = 0; i < static_cast<int>(sizeof(kShaderChannelNames) / sizeof(kShaderChannelNames[0])); ++i) {
        if (EqualsUpperCased(name, kShaderChannelNames[i]))
            return i;
    }
    return -1;
}
