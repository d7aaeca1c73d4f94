// System.IO.File: the file operations the game's stores use. Paths are UTF-8 file-system
// paths made from managed strings; null or empty paths raise System.ArgumentException.
#pragma once

#include "Platform/tarnic/TarnicString.h"

namespace System::IO {

class File final : public Object
{
    TARNIC_CLASS(File, Object)

    // True when the path names an existing regular file (never raises).
    static bool Exists(Ref<String> path);
    // Deletes the file; a missing file is no error. Other failures raise System.IO.IOException.
    static void Delete(Ref<String> path);
    // Copies source to destination; an existing destination is replaced only when overwrite
    // is set, else System.IO.IOException.
    static void Copy(Ref<String> source, Ref<String> destination, bool overwrite);
    // Renames source to destination in one step (rename(2)); with overwrite an existing
    // destination is replaced atomically, so a reader sees either file whole.
    static void Move(Ref<String> source, Ref<String> destination, bool overwrite);
};

} // namespace System::IO
