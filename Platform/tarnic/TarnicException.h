// The managed exception classes of the core library and TarnicExceptionWrapper, the native
// type managed exceptions travel in while they unwind through compiled code.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicRef.h"
#include "Platform/tarnic/TarnicString.h"

namespace System {

class Exception : public Object
{
    TARNIC_CLASS(Exception, Object)
    explicit Exception(Ref<String> message) { m_Message = message; }

    // The message, or the class's default message when none was given.
    virtual Ref<String> get_Message();
    Ref<Exception> get_InnerException() const { return m_InnerException; }
    // "  at <frame>" lines of the stack captured when the exception was raised (classes that
    // carry a trace of their own put it first).
    virtual Ref<String> get_StackTrace();
    // "<full class name>: <message>" followed by the stack trace lines.
    Ref<String> ToString() override;
    // Text used when no message is given.
    virtual const char* GetDefaultMessage() const { return "Exception of type 'System.Exception' was thrown."; }

    Ref<String> m_Message;
    Ref<Exception> m_InnerException;
    Ref<Array<int64_t>> m_StackFrames; // code addresses, innermost first
    int32_t m_HResult;                 // the result code, 0 unless a subclass sets one

    int32_t get_HResult() const { return m_HResult; }
};

#define TARNIC_EXCEPTION_CLASS(Type, Base, DefaultMessage)                                                             \
    class Type : public Base                                                                                           \
    {                                                                                                                  \
        TARNIC_CLASS(Type, Base)                                                                                       \
        explicit Type(Ref<String> message) : Base(message) {}                                                          \
        const char* GetDefaultMessage() const override { return DefaultMessage; }                                      \
    };

TARNIC_EXCEPTION_CLASS(SystemException, Exception, "System error.")
TARNIC_EXCEPTION_CLASS(NullReferenceException, SystemException, "Object reference not set to an instance of an object.")
TARNIC_EXCEPTION_CLASS(IndexOutOfRangeException, SystemException, "Index was outside the bounds of the array.")
TARNIC_EXCEPTION_CLASS(InvalidCastException, SystemException, "Specified cast is not valid.")
TARNIC_EXCEPTION_CLASS(ArithmeticException, SystemException, "Overflow or underflow in the arithmetic operation.")
TARNIC_EXCEPTION_CLASS(OverflowException, ArithmeticException, "Arithmetic operation resulted in an overflow.")
TARNIC_EXCEPTION_CLASS(OutOfMemoryException, SystemException,
                       "Insufficient memory to continue the execution of the program.")
TARNIC_EXCEPTION_CLASS(ExecutionEngineException, SystemException, "Internal error in the runtime.")
TARNIC_EXCEPTION_CLASS(MemberAccessException, SystemException, "Cannot access member.")
TARNIC_EXCEPTION_CLASS(MissingMemberException, MemberAccessException, "Attempted to access a missing member.")
TARNIC_EXCEPTION_CLASS(MissingMethodException, MissingMemberException, "Attempted to access a missing method.")
TARNIC_EXCEPTION_CLASS(ArgumentException, SystemException, "Value does not fall within the expected range.")
TARNIC_EXCEPTION_CLASS(ArgumentNullException, ArgumentException, "Value cannot be null.")
TARNIC_EXCEPTION_CLASS(InvalidOperationException, SystemException,
                       "Operation is not valid due to the current state of the object.")
TARNIC_EXCEPTION_CLASS(TypeInitializationException, SystemException, "An exception was thrown by the type initializer.")

#undef TARNIC_EXCEPTION_CLASS

} // namespace System

// The native carrier of a managed exception. It keeps the exception reachable for the
// collector (an uncollectable cell) while it is in flight.
class TarnicExceptionWrapper
{
public:
    explicit TarnicExceptionWrapper(System::Exception* exception);
    TarnicExceptionWrapper(const TarnicExceptionWrapper& other);
    TarnicExceptionWrapper& operator=(const TarnicExceptionWrapper&) = delete;
    ~TarnicExceptionWrapper();

    System::Exception* GetException() const;

private:
    System::Exception** m_Cell;
    System::Exception* m_Borrowed = nullptr; // the shared out-of-memory exception, when no cell could be made
};
