#include "Platform/tarnic/text/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <string>

#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"

namespace System::Text::RegularExpressions {

namespace {

PCRE2_SPTR16 Units(Ref<String> text)
{
    return reinterpret_cast<PCRE2_SPTR16>(text->GetChars());
}

// Compiled patterns live on the collected heap (they hold no managed references), so they go
// with their regex and nothing is left for a finalizer that may never run before exit.
void* CollectedAlloc(PCRE2_SIZE size, void*)
{
    return tarnic_gc_alloc(size, true);
}

void CollectedFree(void*, void*) {}

} // namespace

Ref<String> Match::get_Value() const
{
    if (!m_Success)
        return String::get_Empty();
    return m_Text->Substring(m_Index, m_Length);
}

Regex::Regex(Ref<String> pattern) : m_Code(nullptr)
{
    if (!pattern)
        tarnic_raise_argument_null("pattern");
    m_Pattern = pattern;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_general_context_16* memory = pcre2_general_context_create_16(&CollectedAlloc, &CollectedFree, nullptr);
    pcre2_compile_context_16* context = pcre2_compile_context_create_16(memory);
    pcre2_code_16* code =
        pcre2_compile_16(Units(pattern), static_cast<PCRE2_SIZE>(pattern->GetLength()), 0, &error, &offset, context);
    pcre2_compile_context_free_16(context);
    pcre2_general_context_free_16(memory);
    if (code == nullptr) {
        PCRE2_UCHAR16 units[256];
        const int length = pcre2_get_error_message_16(error, units, sizeof(units) / sizeof(units[0]));
        std::string message =
            "Invalid pattern '" + tarnic_string_to_utf8(pattern.Get()) + "' at offset " + std::to_string(offset) + ". ";
        for (int i = 0; i < length; ++i)
            message += static_cast<char>(units[i] < 128 ? units[i] : '?');
        tarnic_raise_new_exception(ArgumentException::StaticClass(), message.c_str());
    }
    m_Code = code;
}

Ref<RegularExpressions::Match> Regex::Match(Ref<String> input)
{
    if (!input)
        tarnic_raise_argument_null("input");
    pcre2_code_16* code = static_cast<pcre2_code_16*>(m_Code);
    pcre2_match_data_16* data = pcre2_match_data_create_from_pattern_16(code, nullptr);
    pcre2_match_context_16* context = pcre2_match_context_create_16(nullptr);
    if (data == nullptr || context == nullptr) {
        pcre2_match_data_free_16(data);
        pcre2_match_context_free_16(context);
        tarnic_raise_new_exception(OutOfMemoryException::StaticClass(), "No memory for a regular expression match.");
    }
    pcre2_set_match_limit_16(context, kMatchLimit);
    const int result =
        pcre2_match_16(code, Units(input), static_cast<PCRE2_SIZE>(input->GetLength()), 0, 0, data, context);
    Ref<RegularExpressions::Match> match = TarnicNew<RegularExpressions::Match>();
    match->m_Text = input;
    if (result >= 0) {
        const PCRE2_SIZE* vector = pcre2_get_ovector_pointer_16(data);
        match->m_Success = true;
        match->m_Index = static_cast<int32_t>(vector[0]);
        match->m_Length = static_cast<int32_t>(vector[1] - vector[0]);
    }
    pcre2_match_data_free_16(data);
    pcre2_match_context_free_16(context);
    if (result == PCRE2_ERROR_MATCHLIMIT || result == PCRE2_ERROR_DEPTHLIMIT || result == PCRE2_ERROR_HEAPLIMIT) {
        std::string message = "The match of '" + tarnic_string_to_utf8(m_Pattern.Get()) + "' ran past its limit.";
        tarnic_raise_new_exception(RegexMatchTimeoutException::StaticClass(), message.c_str());
    }
    return match;
}

bool Regex::IsMatch(Ref<String> input)
{
    return Match(input)->m_Success;
}

bool Regex::IsMatch(Ref<String> input, Ref<String> pattern)
{
    return TarnicNew<Regex>(pattern)->IsMatch(input);
}

Ref<RegularExpressions::Match> Regex::Match(Ref<String> input, Ref<String> pattern)
{
    return TarnicNew<Regex>(pattern)->Match(input);
}

} // namespace System::Text::RegularExpressions

using System::Text::RegularExpressions::Match;
using System::Text::RegularExpressions::Regex;
using System::Text::RegularExpressions::RegexMatchTimeoutException;

TARNIC_DEFINE_CLASS(System::Text::RegularExpressions::Match, "System.Text.RegularExpressions", "Match",
                    [](TarnicClassBuilder& b) {
                        b.Field("text", &Match::m_Text, kTarnicFieldPrivate);
                        b.Field("index", &Match::m_Index, kTarnicFieldPrivate);
                        b.Field("length", &Match::m_Length, kTarnicFieldPrivate);
                        b.Field("success", &Match::m_Success, kTarnicFieldPrivate);
                        TARNIC_METHOD(b, Match, get_Success);
                        TARNIC_METHOD(b, Match, get_Value);
                        TARNIC_METHOD(b, Match, get_Index);
                        TARNIC_METHOD(b, Match, get_Length);
                    })
TARNIC_DEFINE_CLASS(System::Text::RegularExpressions::Regex, "System.Text.RegularExpressions", "Regex",
                    [](TarnicClassBuilder& b) {
                        b.Field("pattern", &Regex::m_Pattern, kTarnicFieldPrivate);
                        b.Field("code", &Regex::m_Code, kTarnicFieldPrivate);
                        TarnicAddConstructor<Regex, Ref<System::String>>(b);
                        b.Method<static_cast<bool (Regex::*)(Ref<System::String>)>(&Regex::IsMatch)>("IsMatch");
                        b.Method<static_cast<Ref<Match> (Regex::*)(Ref<System::String>)>(&Regex::Match)>("Match");
                    })
TARNIC_DEFINE_CLASS(System::Text::RegularExpressions::RegexMatchTimeoutException, "System.Text.RegularExpressions",
                    "RegexMatchTimeoutException", &TarnicNoMembers)
