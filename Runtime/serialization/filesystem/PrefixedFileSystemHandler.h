// Base of the mounted file systems that serve every path under a prefix ("mem:",
// "archive:"): the prefix alone or followed by "/". Their paths are already absolute.
#pragma once

#include <string>

#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/serialization/filesystem/FileSystemHandler.h"

class PrefixedFileSystemHandler : public FileSystemHandler
{
public:
    // prefix: a literal that outlives the handler, such as "mem:".
    explicit PrefixedFileSystemHandler(const char* prefix);

    bool Claims(const char* path) const override;
    EngineString ToAbsolutePath(const char* path) const override;

protected:
    typedef std::basic_string<char, std::char_traits<char>, LabelledStlAllocator<char, kMemLabelFile>> Key;

    // The path below the prefix with repeated, leading and trailing "/" removed ("" is
    // the root); false for paths not claimed or holding "." or ".." parts.
    bool PathKey(const char* path, Key& key) const;

private:
    const char* m_Prefix;
    size_t m_PrefixLength;
};
