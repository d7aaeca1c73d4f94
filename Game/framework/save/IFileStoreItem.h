// Game.IFileStoreItem: an object the file store can save and load. It names its file, the
// format tag and version written in the file's header, and how it is written.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicString.h"

namespace Game {

class IFileStoreItem
{
    TARNIC_INTERFACE(IFileStoreItem)
    // Written as the file's tag; a read requires the file's tag to equal it exactly.
    virtual Ref<System::String> GetFormatTag() = 0;
    // Written as the file's version; a loaded object of a newer version than the file's is
    // upgraded from it, an older one fails the load.
    virtual int32_t GetVersion() = 0;
    virtual Ref<System::String> GetPath() = 0;
    virtual bool IsEncrypted() = 0;
    virtual bool KeepsBackup() = 0;
    // Called on an object loaded from a file of an older version; the result is not used.
    virtual bool Upgrade(int32_t fromVersion) = 0;
};

} // namespace Game
