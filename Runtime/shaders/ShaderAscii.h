// ASCII case folding for shader names and keywords, independent of the C locale.
#pragma once

namespace ShaderDesc {

inline char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace ShaderDesc
