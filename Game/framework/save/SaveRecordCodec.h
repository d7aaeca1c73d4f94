// Game.SaveRecordCodec: the file store's formatter, for the save record only. It writes and
// reads Game.SaveData in the object-graph binary format (header, the library record "Game",
// one class record "Game.SaveData" with its 30 members by name and type, the string as an
// object-string record, the arrays as single-primitive array records reached through member
// references, message end). Reading takes exactly those records, with the written names,
// types and array lengths; anything else raises System.IO.InvalidDataException (a cut
// record System.IO.EndOfStreamException) and nothing is allocated for a length that is not
// there.
#pragma once

#include "Platform/tarnic/TarnicObject.h"

namespace System::IO {
class Stream;
}

namespace Game {

class SaveData;

class SaveRecordCodec final : public System::Object
{
    TARNIC_CLASS(SaveRecordCodec, System::Object)

    static constexpr const char* kLibraryName = "Game";
    static constexpr const char* kClassName = "Game.SaveData";

    // A graph that is no Game.SaveData, or one whose arrays are missing or of other lengths,
    // raises System.IO.InvalidDataException before anything is written.
    void Serialize(Ref<System::IO::Stream> stream, Ref<System::Object> graph);
    // A new record, checked by SaveData::OnLoaded.
    Ref<System::Object> Deserialize(Ref<System::IO::Stream> stream);
};

} // namespace Game
