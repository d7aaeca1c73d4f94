#include "Platform/tarnic/TarnicException.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntimeInternal.h"
#include "Platform/tarnic/TarnicStringUtf8.h"

namespace {
void ExceptionMembers(TarnicClassBuilder& b)
{
    b.Field("_message", &System::Exception::m_Message, kTarnicFieldPrivate);
    b.Field("_innerException", &System::Exception::m_InnerException, kTarnicFieldPrivate);
    b.Field("_stackFrames", &System::Exception::m_StackFrames, kTarnicFieldPrivate);
    b.Field("_HResult", &System::Exception::m_HResult, kTarnicFieldPrivate);
    b.Method<&System::Exception::get_HResult>("get_HResult");
    b.VirtualMethod<&System::Exception::get_Message>("get_Message");
    b.Method<&System::Exception::get_InnerException>("get_InnerException");
    b.VirtualMethod<&System::Exception::get_StackTrace>("get_StackTrace");
    b.VirtualMethod<&System::Exception::ToString>("ToString");
}
} // namespace

TARNIC_DEFINE_CLASS(System::Exception, "System", "Exception", &ExceptionMembers)
TARNIC_DEFINE_CLASS(System::SystemException, "System", "SystemException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::NullReferenceException, "System", "NullReferenceException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::IndexOutOfRangeException, "System", "IndexOutOfRangeException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::InvalidCastException, "System", "InvalidCastException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::ArithmeticException, "System", "ArithmeticException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::OverflowException, "System", "OverflowException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::OutOfMemoryException, "System", "OutOfMemoryException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::ExecutionEngineException, "System", "ExecutionEngineException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::MemberAccessException, "System", "MemberAccessException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::MissingMemberException, "System", "MissingMemberException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::MissingMethodException, "System", "MissingMethodException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::ArgumentException, "System", "ArgumentException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::ArgumentNullException, "System", "ArgumentNullException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::InvalidOperationException, "System", "InvalidOperationException", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(System::TypeInitializationException, "System", "TypeInitializationException", &TarnicNoMembers)

namespace System {

Ref<String> Exception::get_Message()
{
    if (m_Message)
        return m_Message;
    return tarnic_string_new(GetDefaultMessage());
}

Ref<String> Exception::get_StackTrace()
{
    if (!m_StackFrames)
        return nullptr;
    std::string text;
    Array<int64_t>* frames = m_StackFrames.Get();
    for (int32_t i = 0; i < frames->GetLength(); ++i) {
        void* address = reinterpret_cast<void*>((*frames)[i]);
        Dl_info info;
        std::string name;
        if (dladdr(address, &info) != 0 && info.dli_sname != nullptr) {
            int status = 0;
            char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            name = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
            std::free(demangled);
        } else {
            char buffer[32];
            std::snprintf(buffer, sizeof(buffer), "%p", address);
            name = buffer;
        }
        if (!text.empty())
            text += '\n';
        text += "  at " + name;
    }
    return tarnic_string_new(text.c_str());
}

Ref<String> Exception::ToString()
{
    std::string text = tarnic_class_get_full_name(GetClass()) + ": " + tarnic_string_to_utf8(get_Message().Get());
    Ref<String> trace = get_StackTrace();
    if (trace && trace->GetLength() != 0)
        text += "\n" + tarnic_string_to_utf8(trace.Get());
    return tarnic_string_new(text.c_str());
}

} // namespace System

// Records the calling stack (innermost first, without the runtime's own raise frames).
void TarnicCaptureStack(System::Exception* exception)
{
    constexpr int kMaxFrames = 64;
    constexpr int kSkipped = 2; // this function and tarnic_codegen_raise_exception
    void* frames[kMaxFrames];
    int count = backtrace(frames, kMaxFrames);
    int kept = count > kSkipped ? count - kSkipped : 0;
    Array<int64_t>* array = Array<int64_t>::New(kept);
    for (int i = 0; i < kept; ++i)
        array->Data()[i] = reinterpret_cast<int64_t>(frames[i + kSkipped]);
    exception->m_StackFrames = array;
}

TarnicExceptionWrapper::TarnicExceptionWrapper(System::Exception* exception)
    : m_Cell(static_cast<System::Exception**>(tarnic_gc_alloc_uncollectable(sizeof(void*))))
{
    if (m_Cell != nullptr) {
        *m_Cell = exception;
        return;
    }
    // No memory left for the cell: carry the shared out-of-memory exception, which the
    // runtime keeps alive itself.
    m_Borrowed = TarnicOutOfMemoryException();
}

TarnicExceptionWrapper::TarnicExceptionWrapper(const TarnicExceptionWrapper& other)
    : TarnicExceptionWrapper(other.GetException())
{
}

TarnicExceptionWrapper::~TarnicExceptionWrapper()
{
    tarnic_gc_free_uncollectable(m_Cell);
}

System::Exception* TarnicExceptionWrapper::GetException() const
{
    return m_Cell != nullptr ? *m_Cell : m_Borrowed;
}
