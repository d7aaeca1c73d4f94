// System.IO.BinaryReader and BinaryWriter: little-endian integers and floating-point values,
// and strings as their UTF-8 byte count (a 7-bit variable-length integer) then the bytes.
#pragma once

#include <cstdint>

#include "Platform/tarnic/io/Stream.h"

namespace System::IO {

class BinaryReader : public Object
{
    TARNIC_CLASS_WITH_CTORS(BinaryReader, Object)
    explicit BinaryReader(Ref<Stream> input);

    // Every read of a fixed size raises System.IO.EndOfStreamException when the stream
    // holds fewer bytes.
    uint8_t ReadByte();
    bool ReadBoolean();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    float ReadSingle();
    double ReadDouble();
    // A count larger than the bytes left raises System.IO.EndOfStreamException before
    // anything is allocated; malformed UTF-8 becomes U+FFFD.
    Ref<String> ReadString();
    // At most count bytes (fewer at the end of the stream).
    Ref<Array<uint8_t>> ReadBytes(int32_t count);
    int32_t Read(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count);
    // More than five bytes, or a value past 32 bits, raises System.FormatException.
    int32_t Read7BitEncodedInt();
    Ref<Stream> get_BaseStream() { return m_Stream; }
    void Close();

    Ref<Stream> m_Stream;
    Ref<Array<uint8_t>> m_Scratch; // 8 bytes for the fixed-size reads

private:
    void Fill(int32_t count);
};

class BinaryWriter : public Object
{
    TARNIC_CLASS_WITH_CTORS(BinaryWriter, Object)
    explicit BinaryWriter(Ref<Stream> output);

    void Write(uint8_t value);
    void Write(bool value);
    void Write(int32_t value);
    void Write(uint32_t value);
    void Write(int64_t value);
    void Write(float value);
    void Write(double value);
    // Unpaired surrogates are written as U+FFFD; null raises System.ArgumentNullException.
    void Write(Ref<String> value);
    // A raw string pointer would otherwise convert to bool.
    void Write(String* value) { Write(Ref<String>(value)); }
    void Write(const char*) = delete;
    void Write(Ref<Array<uint8_t>> buffer);
    void Write(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count);
    void Write7BitEncodedInt(int32_t value);
    void Flush();
    Ref<Stream> get_BaseStream() { return m_Stream; }
    void Close();

    Ref<Stream> m_Stream;
    Ref<Array<uint8_t>> m_Scratch;

private:
    void WriteScratch(uint64_t value, int32_t count);
};

} // namespace System::IO
