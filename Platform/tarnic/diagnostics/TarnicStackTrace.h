// System.Diagnostics.StackTrace and StackFrame, System.Reflection.MethodBase and
// ParameterInfo. A frame's method is the registered method record whose compiled code
// starts at the frame's symbol; its file and line come from the build's line tables
// (through libdw) when asked for, else they stay null and 0.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRef.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"

struct TarnicMethodInfo;

namespace System::Reflection {

class ParameterInfo : public Object
{
    TARNIC_CLASS(ParameterInfo, Object)
    Ref<Type> get_ParameterType() { return m_ParameterType; }
    int32_t get_Position() { return m_Position; }

    Ref<Type> m_ParameterType;
    int32_t m_Position;
};

class MethodBase : public Object
{
    TARNIC_CLASS_WITH_CTORS(MethodBase, Object)
    explicit MethodBase(const TarnicMethodInfo* method) : m_Method(const_cast<TarnicMethodInfo*>(method)) {}

    Ref<String> get_Name();
    // Null for a method record without a declaring class.
    Ref<Type> get_DeclaringType();
    Ref<Array<Ref<ParameterInfo>>> GetParameters();
    bool get_IsStatic();

    const TarnicMethodInfo* GetRecord() const { return static_cast<const TarnicMethodInfo*>(m_Method); }

    void* m_Method; // the TarnicMethodInfo
};

} // namespace System::Reflection

namespace System::Diagnostics {

class StackFrame : public Object
{
    TARNIC_CLASS_WITH_CTORS(StackFrame, Object)
    StackFrame() {}
    StackFrame(Ref<Reflection::MethodBase> method, Ref<String> fileName, int32_t lineNumber)
        : m_Method(method), m_FileName(fileName), m_LineNumber(lineNumber)
    {
    }

    // Null for a frame of code that is no registered method.
    Ref<Reflection::MethodBase> GetMethod() { return m_Method; }
    Ref<String> GetFileName() { return m_FileName; }
    int32_t GetFileLineNumber() { return m_LineNumber; }

    Ref<Reflection::MethodBase> m_Method;
    Ref<String> m_FileName;
    int32_t m_LineNumber;
};

class StackTrace : public Object
{
    TARNIC_CLASS_WITH_CTORS(StackTrace, Object)
    // The calling stack without the runtime's own capture frames and, of the frames that
    // belong to methods, the first `skipFrames` (the caller's own method comes first).
    StackTrace(int32_t skipFrames, bool needFileInfo);
    // The frames where the exception was raised.
    StackTrace(Ref<Exception> exception, bool needFileInfo);
    // Frames put together by the caller.
    explicit StackTrace(Ref<Array<Ref<StackFrame>>> frames) : m_Frames(frames) {}

    int32_t get_FrameCount() { return m_Frames ? m_Frames->GetLength() : 0; }
    // Null outside 0..FrameCount-1.
    Ref<StackFrame> GetFrame(int32_t index);

    Ref<Array<Ref<StackFrame>>> m_Frames;
};

} // namespace System::Diagnostics

// The method record whose compiled code starts where the symbol holding `address` starts;
// null when none does.
const TarnicMethodInfo* tarnic_method_for_code_address(const void* address);
