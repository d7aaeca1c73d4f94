#include "Scripting/VorlaEngine/debug/StackTraceUtility.h"

#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/text/StringBuilder.h"
#include "Scripting/VorlaEngine/debug/DebugTexts.h"

namespace VorlaEngine {

using System::String;
using System::Text::StringBuilder;
namespace T = DebugTexts;

namespace {

Ref<String> Managed(const std::u16string& text)
{
    return tarnic_string_new_utf16(text.data(), static_cast<int32_t>(text.size()));
}

Ref<String> Managed(const char16_t* text)
{
    return Managed(std::u16string(text));
}

std::u16string Units(const Ref<String>& text)
{
    return text ? std::u16string(text->GetChars(), static_cast<size_t>(text->GetLength())) : std::u16string();
}

bool StartsWith(const std::u16string& text, const std::u16string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::u16string& text, const std::u16string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsWhiteSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0;
}

std::u16string Trim(const std::u16string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsWhiteSpace(text[begin]))
        ++begin;
    while (end > begin && IsWhiteSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

void EraseAll(std::u16string& text, const std::u16string& what)
{
    if (what.empty())
        return;
    for (size_t at = text.find(what); at != std::u16string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

Ref<String> ProjectFolder()
{
    TarnicClass* klass = StackTraceUtility::StaticClass();
    TarnicEnsureStatics(klass);
    return static_cast<StackTraceUtility::Statics*>(klass->m_StaticFields)->projectFolder;
}

bool IsExcludedFromLocation(const std::u16string& name, const std::u16string& nameSpace)
{
    if (nameSpace == T::kExcludedNamespace) {
        for (const char16_t* type : T::kExcludedTypes)
            if (name == type)
                return true;
    }
    return name == T::kExcludedFourthType && nameSpace == T::kExcludedFourthNamespace;
}

} // namespace

void StackTraceUtility::StaticConstructor()
{
    static_cast<Statics*>(StaticClass()->m_StaticFields)->projectFolder = String::get_Empty();
}

void StackTraceUtility::SetProjectFolder(Ref<String> folder)
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    static_cast<Statics*>(klass->m_StaticFields)->projectFolder = folder;
}

Ref<String> StackTraceUtility::ExtractStackTrace()
{
    return FormatStackTrace(TarnicNew<System::Diagnostics::StackTrace>(1, true));
}

Ref<String> StackTraceUtility::FormatStackTrace(Ref<System::Diagnostics::StackTrace> stackTrace)
{
    Ref<StringBuilder> builder = TarnicNew<StringBuilder>(255);
    const std::u16string projectFolder = Units(ProjectFolder());
    for (int32_t i = 0; i < stackTrace->get_FrameCount(); ++i) {
        Ref<System::Diagnostics::StackFrame> frame = stackTrace->GetFrame(i);
        Ref<System::Reflection::MethodBase> method = frame->GetMethod();
        if (!method)
            continue;
        Ref<System::Type> type = method->get_DeclaringType();
        if (!type)
            continue;
        Ref<String> nameSpace = type->get_Namespace();
        if (nameSpace && nameSpace->GetLength() != 0) {
            builder->Append(nameSpace);
            builder->Append(Managed(T::kNamespaceSeparator));
        }
        builder->Append(type->get_Name());
        builder->Append(Managed(T::kMemberSeparator));
        builder->Append(method->get_Name());
        builder->Append(Managed(T::kOpening));
        Ref<Array<Ref<System::Reflection::ParameterInfo>>> parameters = method->GetParameters();
        for (int32_t p = 0; p < parameters->GetLength(); ++p) {
            if (p != 0)
                builder->Append(Managed(T::kListSeparator));
            Ref<System::Type> parameterType = parameters[p]->get_ParameterType();
            builder->Append(parameterType ? parameterType->get_Name() : Managed(u"?"));
        }
        builder->Append(Managed(T::kClosing));
        Ref<String> file = frame->GetFileName();
        if (!file || IsExcludedFromLocation(Units(type->get_Name()), Units(nameSpace))) {
            builder->Append(Managed(T::kLineBreak));
            continue;
        }
        builder->Append(Managed(T::kLocationOpening));
        std::u16string fileName = Units(file);
        if (StartsWith(fileName, projectFolder))
            fileName = fileName.substr(projectFolder.size());
        builder->Append(Managed(fileName));
        builder->Append(Managed(T::kMemberSeparator));
        builder->Append(frame->GetFileLineNumber());
        builder->Append(Managed(T::kClosing));
        builder->Append(Managed(T::kLineBreak));
    }
    return builder->ToString();
}

void StackTraceUtility::ExtractStringFromExceptionInternal(Ref<System::Object> exceptionObject, Ref<String>& message,
                                                           Ref<String>& stackTrace)
{
    if (!exceptionObject)
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(), T::kNullExceptionMessage);
    Ref<System::Exception> exception = TarnicIsInst<System::Exception>(exceptionObject.Get());
    if (!exception)
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(), T::kNotAnExceptionMessage);
    Ref<String> ownTrace = exception->get_StackTrace();
    Ref<StringBuilder> builder = TarnicNew<StringBuilder>(ownTrace ? ownTrace->GetLength() * 2 : 512);
    message = String::get_Empty();
    std::u16string trace;
    for (Ref<System::Exception> current = exception; current;) {
        const std::u16string own = Units(current->get_StackTrace());
        trace = trace.empty() ? own : own + T::kLineBreak + trace;
        std::u16string description = Units(tarnic_type_get_object(current->GetClass())->get_Name());
        Ref<String> text = current->get_Message();
        if (text && !Trim(Units(text)).empty())
            description += std::u16string(T::kDescriptionSeparator) + Units(text);
        message = Managed(description);
        Ref<System::Exception> inner = current->get_InnerException();
        if (inner)
            trace = std::u16string(T::kOuterExceptionPrefix) + description + T::kLineBreak + trace;
        current = inner;
    }
    builder->Append(Managed(trace + T::kLineBreak));
    builder->Append(FormatStackTrace(TarnicNew<System::Diagnostics::StackTrace>(1, true)));
    stackTrace = builder->ToString();
}

Ref<String> StackTraceUtility::PostprocessStacktrace(Ref<String> oldString, bool stripEngineInternalInformation)
{
    if (!oldString)
        return String::get_Empty();
    const std::u16string input = Units(oldString);
    std::vector<std::u16string> lines;
    for (size_t start = 0;;) {
        const size_t end = input.find(u'\n', start);
        lines.push_back(Trim(input.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start)));
        if (end == std::u16string::npos)
            break;
        start = end + 1;
    }
    const std::u16string projectFolder = Units(ProjectFolder());
    std::u16string result;
    result.reserve(input.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        std::u16string line = lines[i];
        if (line.empty() || line[0] == u'\n' || StartsWith(line, T::kSkipLine))
            continue;
        if (stripEngineInternalInformation) {
            if (StartsWith(line, T::kStopLine))
                break;
            if (i + 1 < lines.size() && IsSystemStackLine(Ref<System::Object>(Managed(line).Get()))) {
                if (IsSystemStackLine(Ref<System::Object>(Managed(lines[i + 1]).Get())))
                    continue;
                const size_t cut = line.find(T::kCutAt);
                if (cut != std::u16string::npos)
                    line.erase(cut);
            }
        }
        bool omit = false;
        for (const char16_t* literal : T::kOmitWhenContains)
            omit = omit || line.find(literal) != std::u16string::npos;
        if (omit ||
            (stripEngineInternalInformation && StartsWith(line, T::kBracketLine) && EndsWith(line, T::kClosingBracket)))
            continue;
        if (StartsWith(line, T::kAtPrefix))
            line.erase(0, 3);
        const size_t block = line.find(T::kBlockStart);
        if (block != std::u16string::npos) {
            const size_t close = line.find(T::kClosingBracket, block);
            if (close != std::u16string::npos && close > block)
                line.erase(block, close - block + 1);
        }
        EraseAll(line, T::kErase);
        EraseAll(line, projectFolder);
        for (char16_t& c : line)
            if (c == u'\\')
                c = u'/';
        const size_t marker = line.rfind(T::kLocationMarker);
        if (marker != std::u16string::npos) {
            line.erase(marker, 5);
            line.insert(marker, T::kLocationOpening);
            line += T::kClosing;
        }
        result += line;
        result += T::kLineBreak;
    }
    return Managed(result);
}

bool StackTraceUtility::IsSystemStackLine(Ref<System::Object> line)
{
    Ref<String> text = TarnicCast<String>(line.Get());
    const std::u16string units = Units(text);
    for (const char16_t* prefix : T::kSystemLinePrefixes)
        if (StartsWith(units, prefix))
            return true;
    return false;
}

} // namespace VorlaEngine

using VorlaEngine::StackTraceUtility;

TARNIC_DEFINE_CLASS(VorlaEngine::StackTraceUtility, "VorlaEngine", "StackTraceUtility", [](TarnicClassBuilder& b) {
    b.Statics<StackTraceUtility::Statics>();
    TARNIC_STATIC_FIELD(b, StackTraceUtility::Statics, projectFolder, kTarnicFieldPrivate);
    b.StaticConstructor(&StackTraceUtility::StaticConstructor);
    TARNIC_METHOD(b, StackTraceUtility, SetProjectFolder);
    TARNIC_METHOD(b, StackTraceUtility, ExtractStackTrace);
    TARNIC_METHOD(b, StackTraceUtility, FormatStackTrace);
    TARNIC_METHOD(b, StackTraceUtility, ExtractStringFromExceptionInternal);
    TARNIC_METHOD(b, StackTraceUtility, PostprocessStacktrace);
    TARNIC_METHOD(b, StackTraceUtility, IsSystemStackLine);
})
