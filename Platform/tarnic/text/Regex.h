// System.Text.RegularExpressions.Regex, the least the game uses: a pattern compiled once over
// PCRE2's 16-bit library (UTF-16 units, as strings hold them), a first match with its value and
// place, and a match limit so that a pattern with catastrophic backtracking fails instead of
// running away.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRef.h"
#include "Platform/tarnic/TarnicString.h"

namespace System::Text::RegularExpressions {

class Match final : public Object
{
    TARNIC_CLASS(Match, Object)

    bool get_Success() const { return m_Success; }
    // The matched text; the empty string for a failed match.
    Ref<String> get_Value() const;
    int32_t get_Index() const { return m_Index; }
    int32_t get_Length() const { return m_Length; }

    Ref<String> m_Text;
    int32_t m_Index;
    int32_t m_Length;
    bool m_Success;
};

class Regex final : public Object
{
    TARNIC_CLASS_WITH_CTORS(Regex, Object)

    // Backtracking steps one match may take before it is given up.
    static constexpr uint32_t kMatchLimit = 1000000;

    // A pattern that does not compile raises System.ArgumentException; null raises
    // System.ArgumentNullException.
    explicit Regex(Ref<String> pattern);

    // A match past the limit raises RegexMatchTimeoutException.
    bool IsMatch(Ref<String> input);
    Ref<RegularExpressions::Match> Match(Ref<String> input);
    static bool IsMatch(Ref<String> input, Ref<String> pattern);
    static Ref<RegularExpressions::Match> Match(Ref<String> input, Ref<String> pattern);
    Ref<TarnicString> ToString() override { return m_Pattern; }

    Ref<String> m_Pattern;
    void* m_Code; // pcre2_code_16, on the collected heap
};

class RegexMatchTimeoutException final : public SystemException
{
    TARNIC_CLASS(RegexMatchTimeoutException, SystemException)
    explicit RegexMatchTimeoutException(Ref<String> message) : SystemException(message) {}
    const char* GetDefaultMessage() const override
    {
        return "The regular expression engine gave up on a match that ran past its limit.";
    }
};

} // namespace System::Text::RegularExpressions
