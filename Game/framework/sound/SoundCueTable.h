// Game.SoundCueTable: the static catalogue of the project's audio data: one project (ACF)
// record with the eight cue-sheet records in id order (id = the sound service's slot), each
// with a map from cue id to cue record. Built by the static constructor on first use;
// nothing of the running game reads it.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/collections/TarnicDictionary.h"
#include "Platform/tarnic/collections/TarnicList.h"

namespace Game {

// The base of every record; a cue record is the base alone.
class SoundCueRecord : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(SoundCueRecord, System::Object)
    SoundCueRecord(Ref<System::String> recordName, int32_t recordId, Ref<System::String> recordComment);

    Ref<System::String> name;
    int32_t id;
    Ref<System::String> comment;
};

class SoundCueSheetRecord final : public SoundCueRecord
{
    TARNIC_CLASS_WITH_CTORS(SoundCueSheetRecord, SoundCueRecord)
    SoundCueSheetRecord(Ref<System::String> recordName, int32_t recordId, Ref<System::String> recordComment,
                        Ref<System::String> acb, Ref<System::String> awb, Ref<System::String> text);

    Ref<System::String> acbFile;
    Ref<System::String> awbFile;
    Ref<System::String> text3;
    Ref<System::Collections::Generic::Dictionary<int32_t, Ref<SoundCueRecord>>> cues;
};

class SoundAcfRecord final : public SoundCueRecord
{
    TARNIC_CLASS_WITH_CTORS(SoundAcfRecord, SoundCueRecord)
    SoundAcfRecord(Ref<System::String> recordName, int32_t recordId, Ref<System::String> recordComment,
                   Ref<System::String> path, Ref<System::String> secondText, Ref<System::String> thirdText);

    Ref<System::String> filePath;
    Ref<System::Collections::Generic::List<Ref<SoundCueSheetRecord>>> cueSheets;
    Ref<System::String> text2;
    Ref<System::String> text3;
    Ref<System::Collections::Generic::List<Ref<System::String>>> names;
    Ref<System::String> foundPath;
};

class SoundCueTable final : public System::Object
{
    TARNIC_CLASS(SoundCueTable, System::Object)

    struct Statics
    {
        Ref<SoundAcfRecord> instance;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    static Ref<SoundAcfRecord> get_Instance() { return GetStatics().instance; }
};

} // namespace Game
