// Compiles the input's first line as a pattern and matches it against the rest, both taken
// as UTF-16 units (two bytes each): bad patterns must raise the argument error, runaway
// matches the match-limit error, and nothing else may escape or crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/text/Regex.h"

using System::Text::RegularExpressions::Regex;
using System::Text::RegularExpressions::RegexMatchTimeoutException;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tarnic_runtime_initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char16_t> units(size / 2);
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    size_t split = 0;
    while (split < units.size() && units[split] != u'\n')
        ++split;
    const int32_t patternLength = static_cast<int32_t>(split);
    const int32_t inputStart = static_cast<int32_t>(split < units.size() ? split + 1 : split);
    Ref<System::String> pattern = tarnic_string_new_utf16(units.data(), patternLength);
    Ref<System::String> input =
        tarnic_string_new_utf16(units.data() + inputStart, static_cast<int32_t>(units.size()) - inputStart);
    try {
        Ref<Regex> regex = TarnicNew<Regex>(pattern);
        Ref<System::Text::RegularExpressions::Match> match = regex->Match(input);
        if (match->get_Success()) {
            if (match->get_Index() < 0 || match->get_Index() + match->get_Length() > input->GetLength())
                std::abort(); // a match lies inside its input
            match->get_Value();
        }
    } catch (const TarnicExceptionWrapper& wrapper) {
        TarnicClass* klass = wrapper.GetException()->GetClass();
        if (klass != System::ArgumentException::StaticClass() && klass != RegexMatchTimeoutException::StaticClass())
            std::abort();
    }
    return 0;
}
