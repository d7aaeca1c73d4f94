// The fixed texts of the logger and of the stack-trace utility, in one table. Trace lines
// end with "\n": the clean-up splits at the line feed.
#pragma once

namespace VorlaEngine::DebugTexts {

// Logger.
constexpr const char16_t kNullMessage[] = u"Null";
constexpr const char16_t kSingleArgumentFormat[] = u"{0}";

// A formatted frame: "Namespace.Type:Method(Param, Param) (at File:Line)\n".
constexpr const char16_t kNamespaceSeparator[] = u".";
constexpr const char16_t kMemberSeparator[] = u":";
constexpr const char16_t kOpening[] = u"(";
constexpr const char16_t kListSeparator[] = u", ";
constexpr const char16_t kClosing[] = u")";
constexpr const char16_t kLocationOpening[] = u" (at ";
constexpr const char16_t kLineBreak[] = u"\n";
// Frames that get no location: three types of one namespace, and a fourth.
constexpr const char16_t kExcludedNamespace[] = u"VorlaEngine";
constexpr const char16_t* const kExcludedTypes[] = {u"Debug", u"Logger", u"DebugLogHandler"};
constexpr const char16_t kExcludedFourthType[] = u"StackTraceUtility";
constexpr const char16_t kExcludedFourthNamespace[] = u"VorlaEngine";

// Exception text.
constexpr const char16_t kOuterExceptionPrefix[] = u"Rethrow as ";
constexpr const char16_t kDescriptionSeparator[] = u": ";
constexpr const char kNullExceptionMessage[] = "ExtractStringFromExceptionInternal called with null exception";
constexpr const char kNotAnExceptionMessage[] =
    "ExtractStringFromExceptionInternal called with an exception that was not of type System.Exception";

// Clean-up of a trace.
constexpr const char16_t kSkipLine[] = u"(wrapper managed-to-native)";
constexpr const char16_t kStopLine[] = u"VorlaEngine.StackTraceUtility:";
constexpr const char16_t kCutAt[] = u" (at";
constexpr const char16_t* const kOmitWhenContains[] = {u"Tarnic.Runtime.Invoke", u"(wrapper delegate-invoke)",
                                                       u"System.Reflection.MethodBase:Invoke"};
constexpr const char16_t kBracketLine[] = u"[";
constexpr const char16_t kClosingBracket[] = u"]";
constexpr const char16_t kAtPrefix[] = u"at ";
constexpr const char16_t kBlockStart[] = u" [0x";
constexpr const char16_t kErase[] = u"(wrapper remoting-invoke-with-check) ";
constexpr const char16_t kLocationMarker[] = u" in: "; // at least 5 characters
constexpr const char16_t* const kSystemLinePrefixes[] = {
    u"System.", u"Tarnic.", u"Microsoft.", u"(wrapper", u"VorlaEngine.Internal.", u"TarnicRuntime."};

} // namespace VorlaEngine::DebugTexts
