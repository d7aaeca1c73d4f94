// What the engine calls back by name while it builds a log entry: the managed stack trace
// as text, the text of an exception and the clean-up of a trace.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/diagnostics/TarnicStackTrace.h"

namespace VorlaEngine {

class StackTraceUtility final : public System::Object
{
    TARNIC_CLASS(StackTraceUtility, System::Object)
    struct Statics
    {
        Ref<System::String> projectFolder;
    };
    static void StaticConstructor();

    static void SetProjectFolder(Ref<System::String> folder);
    static Ref<System::String> ExtractStackTrace();
    static Ref<System::String> FormatStackTrace(Ref<System::Diagnostics::StackTrace> stackTrace);
    static void ExtractStringFromExceptionInternal(Ref<System::Object> exceptionObject, Ref<System::String>& message,
                                                   Ref<System::String>& stackTrace);
    static Ref<System::String> PostprocessStacktrace(Ref<System::String> oldString,
                                                     bool stripEngineInternalInformation);
    static bool IsSystemStackLine(Ref<System::Object> line);
};

} // namespace VorlaEngine
