// The exceptions of System.IO, and the class library's ObjectDisposedException that its
// streams raise.
#pragma once

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/collections/TarnicCollectionErrors.h"

namespace System {

class ObjectDisposedException : public InvalidOperationException
{
    TARNIC_CLASS(ObjectDisposedException, InvalidOperationException)
    explicit ObjectDisposedException(Ref<String> message) : InvalidOperationException(message) {}
    const char* GetDefaultMessage() const override { return "Cannot access a disposed object."; }
};

} // namespace System

namespace System::IO {

class IOException : public SystemException
{
    TARNIC_CLASS(IOException, SystemException)
    explicit IOException(Ref<String> message) : SystemException(message) {}
    const char* GetDefaultMessage() const override { return "I/O error occurred."; }
};

class FileNotFoundException : public IOException
{
    TARNIC_CLASS(FileNotFoundException, IOException)
    explicit FileNotFoundException(Ref<String> message) : IOException(message) {}
    const char* GetDefaultMessage() const override { return "Unable to find the specified file."; }
};

class EndOfStreamException : public IOException
{
    TARNIC_CLASS(EndOfStreamException, IOException)
    explicit EndOfStreamException(Ref<String> message) : IOException(message) {}
    const char* GetDefaultMessage() const override { return "Unable to read beyond the end of the stream."; }
};

// Data read from a stream that is not in the expected format.
class InvalidDataException : public SystemException
{
    TARNIC_CLASS(InvalidDataException, SystemException)
    explicit InvalidDataException(Ref<String> message) : SystemException(message) {}
    const char* GetDefaultMessage() const override { return "Found invalid data while decoding."; }
};

} // namespace System::IO

// Raises the exception with a UTF-8 message followed by ": " and the path when one is given.
[[noreturn]] void tarnic_raise_io_exception(TarnicClass* exceptionClass, const char* message, const char* path);
