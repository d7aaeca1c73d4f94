#include "Game/framework/save/SaveRecordCodec.h"

#include <cstring>
#include <string>

#include "Game/framework/save/SaveData.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/io/BinaryReader.h"
#include "Platform/tarnic/io/IOExceptions.h"

namespace Game {

namespace {

using System::IO::BinaryReader;
using System::IO::BinaryWriter;

// Record types and type codes of the object-graph binary format.
enum : uint8_t
{
    kRecordHeader = 0,
    kRecordClassWithMembersAndTypes = 5,
    kRecordObjectString = 6,
    kRecordMemberReference = 9,
    kRecordObjectNull = 10,
    kRecordMessageEnd = 11,
    kRecordLibrary = 12,
    kRecordArraySinglePrimitive = 15,
};
enum : uint8_t
{
    kBinaryPrimitive = 0,
    kBinaryString = 1,
    kBinaryPrimitiveArray = 7,
};
enum : uint8_t
{
    kPrimitiveBoolean = 1,
    kPrimitiveDouble = 6,
    kPrimitiveInt32 = 8,
    kPrimitiveInt64 = 9,
    kPrimitiveSingle = 11,
};

constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;
constexpr int32_t kStringId = 3;
constexpr int32_t kFirstArrayId = 4;
constexpr int32_t kMemberCount = 30;

template <class T> struct PrimitiveOf;
template <> struct PrimitiveOf<bool>
{
    static constexpr uint8_t kCode = kPrimitiveBoolean;
};
template <> struct PrimitiveOf<int32_t>
{
    static constexpr uint8_t kCode = kPrimitiveInt32;
};
template <> struct PrimitiveOf<int64_t>
{
    static constexpr uint8_t kCode = kPrimitiveInt64;
};
template <> struct PrimitiveOf<float>
{
    static constexpr uint8_t kCode = kPrimitiveSingle;
};
template <> struct PrimitiveOf<double>
{
    static constexpr uint8_t kCode = kPrimitiveDouble;
};

// The record's members in their written order, with their types and array lengths: the
// one list that the description, the writer and the reader all walk.
template <class V> void VisitMembers(V& v, SaveData& d)
{
    v.Text("filePath", d.filePath);
    v.Value("settingsChanged", d.settingsChanged);
    v.Value("selection", d.selection);
    v.Value("musicOn", d.musicOn);
    v.Value("voiceOn", d.voiceOn);
    v.Value("seOn", d.seOn);
    v.Value("musicVolume", d.musicVolume);
    v.Value("seVolume", d.seVolume);
    v.Value("voiceVolume", d.voiceVolume);
    v.Value("optionScale", d.optionScale);
    v.Value("fireOption", d.fireOption);
    v.Value("optionLevel", d.optionLevel);
    v.Value("gameOption", d.gameOption);
    v.Value("controlMode", d.controlMode);
    v.Value("optionFlag1", d.optionFlag1);
    v.Value("optionFlag2", d.optionFlag2);
    v.Value("qualityLevel", d.qualityLevel);
    v.Values("flags", d.flags, SaveData::kFlagCount);
    v.Value("createdAt", d.createdAt);
    v.Value("gameOverCount", d.gameOverCount);
    v.Value("stage", d.stage);
    v.Value("menuStage", d.menuStage);
    v.Values("playMode", d.playMode, 1);
    v.Values("bestMode0", d.bestMode0, SaveData::kStageCount);
    v.Values("bestMode0Time", d.bestMode0Time, SaveData::kStageCount);
    v.Values("bestMode1", d.bestMode1, SaveData::kStageCount);
    v.Values("bestMode1Time", d.bestMode1Time, SaveData::kStageCount);
    v.Values("bestMode2", d.bestMode2, SaveData::kStageCount);
    v.Values("bestMode2Time", d.bestMode2Time, SaveData::kStageCount);
    v.Values("playCounts", d.playCounts, SaveData::kPlayModeCount);
}

[[noreturn]] void Invalid(const std::string& what)
{
    const std::string message = "Save record: " + what;
    tarnic_raise_new_exception(System::IO::InvalidDataException::StaticClass(), message.c_str());
}

struct MemberInfo
{
    const char* name;
    uint8_t binaryType;
    uint8_t primitive; // for primitives and primitive arrays
    int32_t length;    // arrays only
};

// Collects the member table.
struct MemberTableBuilder
{
    MemberInfo members[kMemberCount];
    int32_t count = 0;
    void Text(const char* name, Ref<System::String>&) { members[count++] = {name, kBinaryString, 0, 0}; }
    template <class T> void Value(const char* name, T&)
    {
        members[count++] = {name, kBinaryPrimitive, PrimitiveOf<T>::kCode, 0};
    }
    template <class T> void Values(const char* name, Ref<Array<T>>&, int32_t length)
    {
        members[count++] = {name, kBinaryPrimitiveArray, PrimitiveOf<T>::kCode, length};
    }
};

// The table is the same for every record; any record serves to walk it once.
const MemberTableBuilder& Members(SaveData& any)
{
    static const MemberTableBuilder table = [&any] {
        MemberTableBuilder describe;
        VisitMembers(describe, any);
        return describe;
    }();
    return table;
}

template <class T> void WriteValue(BinaryWriter* w, T value)
{
    w->Write(value);
}

// Checks the arrays before anything is written.
struct CheckArrays
{
    void Text(const char*, Ref<System::String>&) {}
    template <class T> void Value(const char*, T&) {}
    template <class T> void Values(const char* name, Ref<Array<T>>& values, int32_t length)
    {
        if (!values || values->GetLength() != length)
            Invalid(std::string("the array ") + name + " is missing or not of length " + std::to_string(length));
    }
};

struct WriteMembers
{
    BinaryWriter* w;
    int32_t nextArray = kFirstArrayId;
    void Text(const char*, Ref<System::String>& value)
    {
        if (!value) {
            w->Write(static_cast<uint8_t>(kRecordObjectNull));
            return;
        }
        w->Write(static_cast<uint8_t>(kRecordObjectString));
        w->Write(kStringId);
        w->Write(value);
    }
    template <class T> void Value(const char*, T& value) { WriteValue(w, value); }
    template <class T> void Values(const char*, Ref<Array<T>>&, int32_t)
    {
        w->Write(static_cast<uint8_t>(kRecordMemberReference));
        w->Write(nextArray++);
    }
};

struct WriteArrays
{
    BinaryWriter* w;
    int32_t nextArray = kFirstArrayId;
    void Text(const char*, Ref<System::String>&) {}
    template <class T> void Value(const char*, T&) {}
    template <class T> void Values(const char*, Ref<Array<T>>& values, int32_t length)
    {
        w->Write(static_cast<uint8_t>(kRecordArraySinglePrimitive));
        w->Write(nextArray++);
        w->Write(length);
        w->Write(PrimitiveOf<T>::kCode);
        for (int32_t i = 0; i < length; ++i)
            WriteValue(w, values->Data()[i]);
    }
};

template <class T> T ReadValue(BinaryReader* r);
template <> bool ReadValue<bool>(BinaryReader* r)
{
    return r->ReadBoolean();
}
template <> int32_t ReadValue<int32_t>(BinaryReader* r)
{
    return r->ReadInt32();
}
template <> int64_t ReadValue<int64_t>(BinaryReader* r)
{
    return r->ReadInt64();
}
template <> float ReadValue<float>(BinaryReader* r)
{
    return r->ReadSingle();
}
template <> double ReadValue<double>(BinaryReader* r)
{
    return r->ReadDouble();
}

uint8_t ReadRecordType(BinaryReader* r, uint8_t expected, const char* what)
{
    const uint8_t type = r->ReadByte();
    if (type != expected)
        Invalid(std::string("expected ") + what + ", found record type " + std::to_string(type));
    return type;
}

void ExpectInt(BinaryReader* r, int32_t expected, const char* what)
{
    const int32_t value = r->ReadInt32();
    if (value != expected)
        Invalid(std::string(what) + " is " + std::to_string(value) + ", not " + std::to_string(expected));
}

void ExpectText(BinaryReader* r, const char* expected, const char* what)
{
    Ref<System::String> text = r->ReadString();
    if (tarnic_string_to_utf8(text.Get()) != expected)
        Invalid(std::string(what) + " is not \"" + expected + "\"");
}

// Reads the member values; arrays are read afterwards, by the ids the references name.
struct ReadMembers
{
    BinaryReader* r;
    int32_t nextArray = kFirstArrayId;
    void Text(const char* name, Ref<System::String>& value)
    {
        const uint8_t type = r->ReadByte();
        if (type == kRecordObjectNull) {
            value = nullptr;
            return;
        }
        if (type != kRecordObjectString)
            Invalid(std::string("the member ") + name + " is no string record");
        ExpectInt(r, kStringId, "the string's object id");
        value = r->ReadString();
    }
    template <class T> void Value(const char*, T& value) { value = ReadValue<T>(r); }
    template <class T> void Values(const char* name, Ref<Array<T>>&, int32_t)
    {
        if (r->ReadByte() != kRecordMemberReference)
            Invalid(std::string("the member ") + name + " is no member reference");
        ExpectInt(r, nextArray++, "an array reference");
    }
};

struct ReadArrays
{
    BinaryReader* r;
    int32_t nextArray = kFirstArrayId;
    void Text(const char*, Ref<System::String>&) {}
    template <class T> void Value(const char*, T&) {}
    template <class T> void Values(const char* name, Ref<Array<T>>& values, int32_t length)
    {
        ReadRecordType(r, kRecordArraySinglePrimitive, "an array record");
        ExpectInt(r, nextArray++, "an array's object id");
        ExpectInt(r, length, (std::string("the length of ") + name).c_str());
        if (r->ReadByte() != PrimitiveOf<T>::kCode)
            Invalid(std::string("the element type of ") + name + " differs");
        // The length is one of ours, but the bytes must still be there.
        if (static_cast<int64_t>(length) * static_cast<int64_t>(sizeof(T)) > r->get_BaseStream()->GetRemaining())
            tarnic_raise_new_exception(System::IO::EndOfStreamException::StaticClass(), nullptr);
        values = Array<T>::New(length);
        for (int32_t i = 0; i < length; ++i)
            values->Data()[i] = ReadValue<T>(r);
    }
};

} // namespace

void SaveRecordCodec::Serialize(Ref<System::IO::Stream> stream, Ref<System::Object> graph)
{
    SaveData* record = TarnicIsInst<SaveData>(graph.Get());
    if (record == nullptr)
        Invalid("the graph is no Game.SaveData");
    CheckArrays check;
    VisitMembers(check, *record);

    Ref<BinaryWriter> w = TarnicNew<BinaryWriter>(stream);
    w->Write(static_cast<uint8_t>(kRecordHeader));
    w->Write(kRootId);
    w->Write(int32_t(-1));
    w->Write(int32_t(1));
    w->Write(int32_t(0));

    w->Write(static_cast<uint8_t>(kRecordLibrary));
    w->Write(kLibraryId);
    w->Write(tarnic_string_new(kLibraryName));

    const MemberTableBuilder& members = Members(*record);
    w->Write(static_cast<uint8_t>(kRecordClassWithMembersAndTypes));
    w->Write(kRootId);
    w->Write(tarnic_string_new(kClassName));
    w->Write(kMemberCount);
    for (const MemberInfo& m : members.members)
        w->Write(tarnic_string_new(m.name));
    for (const MemberInfo& m : members.members)
        w->Write(m.binaryType);
    for (const MemberInfo& m : members.members) {
        if (m.binaryType != kBinaryString)
            w->Write(m.primitive);
    }
    w->Write(kLibraryId);

    WriteMembers values{w.Get()};
    VisitMembers(values, *record);
    WriteArrays arrays{w.Get()};
    VisitMembers(arrays, *record);
    w->Write(static_cast<uint8_t>(kRecordMessageEnd));
}

Ref<System::Object> SaveRecordCodec::Deserialize(Ref<System::IO::Stream> stream)
{
    Ref<BinaryReader> r = TarnicNew<BinaryReader>(stream);
    ReadRecordType(r.Get(), kRecordHeader, "the header");
    ExpectInt(r.Get(), kRootId, "the root id");
    ExpectInt(r.Get(), -1, "the header id");
    ExpectInt(r.Get(), 1, "the major version");
    ExpectInt(r.Get(), 0, "the minor version");

    ReadRecordType(r.Get(), kRecordLibrary, "the library record");
    ExpectInt(r.Get(), kLibraryId, "the library id");
    ExpectText(r.Get(), kLibraryName, "the library name");

    ReadRecordType(r.Get(), kRecordClassWithMembersAndTypes, "the class record");
    ExpectInt(r.Get(), kRootId, "the object id");
    ExpectText(r.Get(), kClassName, "the class name");
    ExpectInt(r.Get(), kMemberCount, "the member count");
    // The values go into a fresh record whose arrays the array records replace.
    Ref<SaveData> record = TarnicNew<SaveData>();
    const MemberTableBuilder& members = Members(*record.Get());
    for (const MemberInfo& m : members.members)
        ExpectText(r.Get(), m.name, "a member name");
    for (const MemberInfo& m : members.members) {
        if (r->ReadByte() != m.binaryType)
            Invalid(std::string("the kind of member ") + m.name + " differs");
    }
    for (const MemberInfo& m : members.members) {
        if (m.binaryType != kBinaryString && r->ReadByte() != m.primitive)
            Invalid(std::string("the type of member ") + m.name + " differs");
    }
    ExpectInt(r.Get(), kLibraryId, "the class's library id");

    ReadMembers values{r.Get()};
    VisitMembers(values, *record.Get());
    ReadArrays arrays{r.Get()};
    VisitMembers(arrays, *record.Get());
    ReadRecordType(r.Get(), kRecordMessageEnd, "the message end");
    record->OnLoaded();
    return Ref<System::Object>(record.Get());
}

} // namespace Game

TARNIC_DEFINE_CLASS(Game::SaveRecordCodec, "Game", "SaveRecordCodec", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Game::SaveRecordCodec, Serialize);
    TARNIC_METHOD(b, Game::SaveRecordCodec, Deserialize);
})
