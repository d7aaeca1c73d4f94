#include "Platform/tarnic/io/File.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/io/IOExceptions.h"

namespace System::IO {

namespace {

std::string PathOf(Ref<String> path, const char* parameter)
{
    if (String::IsNullOrEmpty(path)) {
        std::string message = std::string("Empty path name is not legal (") + parameter + ").";
        tarnic_raise_new_exception(ArgumentException::StaticClass(), message.c_str());
    }
    std::string name = tarnic_string_to_utf8(path.Get());
    if (name.find('\0') != std::string::npos)
        tarnic_raise_new_exception(ArgumentException::StaticClass(), "Illegal characters in path.");
    return name;
}

[[noreturn]] void RaiseErrno(int error, const std::string& path)
{
    tarnic_raise_io_exception(error == ENOENT ? FileNotFoundException::StaticClass() : IOException::StaticClass(),
                              std::strerror(error), path.c_str());
}

// Closes a descriptor when the scope ends.
struct Descriptor
{
    int value = -1;
    ~Descriptor()
    {
        if (value >= 0)
            ::close(value);
    }
};

} // namespace

bool File::Exists(Ref<String> path)
{
    if (String::IsNullOrEmpty(path))
        return false;
    const std::string name = tarnic_string_to_utf8(path.Get());
    struct stat info;
    return ::stat(name.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void File::Delete(Ref<String> path)
{
    const std::string name = PathOf(path, "path");
    if (::unlink(name.c_str()) != 0 && errno != ENOENT)
        RaiseErrno(errno, name);
}

void File::Copy(Ref<String> source, Ref<String> destination, bool overwrite)
{
    const std::string from = PathOf(source, "sourceFileName");
    const std::string to = PathOf(destination, "destFileName");
    Descriptor in;
    in.value = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in.value < 0)
        RaiseErrno(errno, from);
    Descriptor out;
    out.value = ::open(to.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (overwrite ? O_TRUNC : O_EXCL), 0644);
    if (out.value < 0)
        RaiseErrno(errno, to);
    char chunk[16384];
    for (;;) {
        const ssize_t got = ::read(in.value, chunk, sizeof(chunk));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            RaiseErrno(errno, from);
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out.value, chunk + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                RaiseErrno(errno, to);
            done += put;
        }
    }
    if (::fsync(out.value) != 0)
        RaiseErrno(errno, to);
}

void File::Move(Ref<String> source, Ref<String> destination, bool overwrite)
{
    const std::string from = PathOf(source, "sourceFileName");
    const std::string to = PathOf(destination, "destFileName");
    if (!overwrite) {
        // link(2) fails on an existing destination, so no other file can appear in between.
        if (::link(from.c_str(), to.c_str()) != 0)
            RaiseErrno(errno, to);
        ::unlink(from.c_str());
        return;
    }
    if (::rename(from.c_str(), to.c_str()) != 0)
        RaiseErrno(errno, to);
}

} // namespace System::IO

using System::IO::File;

TARNIC_DEFINE_CLASS(System::IO::File, "System.IO", "File", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, File, Exists);
    TARNIC_METHOD(b, File, Delete);
    TARNIC_METHOD(b, File, Copy);
    TARNIC_METHOD(b, File, Move);
})
