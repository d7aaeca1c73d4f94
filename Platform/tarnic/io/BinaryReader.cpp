#include "Platform/tarnic/io/BinaryReader.h"

#include <cstring>
#include <string>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/io/IOExceptions.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"

namespace System::IO {

BinaryReader::BinaryReader(Ref<Stream> input)
{
    if (!input)
        tarnic_raise_argument_null("input");
    m_Stream = input;
    m_Scratch = Array<uint8_t>::New(8);
}

void BinaryReader::Fill(int32_t count)
{
    if (m_Stream->Read(m_Scratch, 0, count) != count)
        tarnic_raise_new_exception(EndOfStreamException::StaticClass(), nullptr);
}

uint8_t BinaryReader::ReadByte()
{
    Fill(1);
    return m_Scratch->Data()[0];
}

bool BinaryReader::ReadBoolean()
{
    return ReadByte() != 0;
}

uint32_t BinaryReader::ReadUInt32()
{
    Fill(4);
    const uint8_t* b = m_Scratch->Data();
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}

int32_t BinaryReader::ReadInt32()
{
    return static_cast<int32_t>(ReadUInt32());
}

int64_t BinaryReader::ReadInt64()
{
    Fill(8);
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | m_Scratch->Data()[i];
    return static_cast<int64_t>(value);
}

float BinaryReader::ReadSingle()
{
    const uint32_t bits = ReadUInt32();
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

double BinaryReader::ReadDouble()
{
    const int64_t bits = ReadInt64();
    double value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

int32_t BinaryReader::Read7BitEncodedInt()
{
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        const uint8_t b = ReadByte();
        if (shift == 28 && b > 0x0F)
            break;
        value |= static_cast<uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0)
            return static_cast<int32_t>(value);
    }
    tarnic_raise_format_exception("Too many bytes in what should have been a 7-bit encoded integer.");
}

Ref<String> BinaryReader::ReadString()
{
    const int32_t count = Read7BitEncodedInt();
    if (count < 0) {
        tarnic_raise_io_exception(IOException::StaticClass(), "Invalid string length", nullptr);
    }
    if (count > m_Stream->GetRemaining())
        tarnic_raise_new_exception(EndOfStreamException::StaticClass(), nullptr);
    if (count == 0)
        return String::get_Empty();
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(count);
    if (m_Stream->Read(bytes, 0, count) != count)
        tarnic_raise_new_exception(EndOfStreamException::StaticClass(), nullptr);
    return tarnic_string_new_len(reinterpret_cast<const char*>(bytes->Data()), static_cast<size_t>(count));
}

Ref<Array<uint8_t>> BinaryReader::ReadBytes(int32_t count)
{
    if (count < 0)
        tarnic_raise_argument_out_of_range("count", "Non-negative number required.");
    const int64_t left = m_Stream->GetRemaining();
    const int32_t size = count < left ? count : static_cast<int32_t>(left > 0 ? left : 0);
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(size);
    const int32_t got = m_Stream->Read(bytes, 0, size);
    if (got == size)
        return bytes;
    Ref<Array<uint8_t>> cut = Array<uint8_t>::New(got);
    std::memcpy(cut->Data(), bytes->Data(), static_cast<size_t>(got));
    return cut;
}

int32_t BinaryReader::Read(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    return m_Stream->Read(buffer, offset, count);
}

void BinaryReader::Close()
{
    if (m_Stream)
        m_Stream->Close();
}

// ---- BinaryWriter ------------------------------------------------------------------------

BinaryWriter::BinaryWriter(Ref<Stream> output)
{
    if (!output)
        tarnic_raise_argument_null("output");
    m_Stream = output;
    m_Scratch = Array<uint8_t>::New(8);
}

void BinaryWriter::WriteScratch(uint64_t value, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        m_Scratch->Data()[i] = static_cast<uint8_t>(value >> (8 * i));
    m_Stream->Write(m_Scratch, 0, count);
}

void BinaryWriter::Write(uint8_t value)
{
    WriteScratch(value, 1);
}

void BinaryWriter::Write(bool value)
{
    WriteScratch(value ? 1 : 0, 1);
}

void BinaryWriter::Write(int32_t value)
{
    WriteScratch(static_cast<uint32_t>(value), 4);
}

void BinaryWriter::Write(uint32_t value)
{
    WriteScratch(value, 4);
}

void BinaryWriter::Write(int64_t value)
{
    WriteScratch(static_cast<uint64_t>(value), 8);
}

void BinaryWriter::Write(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    WriteScratch(bits, 4);
}

void BinaryWriter::Write(double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    WriteScratch(bits, 8);
}

void BinaryWriter::Write7BitEncodedInt(int32_t value)
{
    uint32_t rest = static_cast<uint32_t>(value);
    while (rest >= 0x80) {
        Write(static_cast<uint8_t>(rest | 0x80));
        rest >>= 7;
    }
    Write(static_cast<uint8_t>(rest));
}

void BinaryWriter::Write(Ref<String> value)
{
    if (!value)
        tarnic_raise_argument_null("value");
    const std::string utf8 = tarnic_string_to_utf8(value.Get());
    Write7BitEncodedInt(static_cast<int32_t>(utf8.size()));
    if (utf8.empty())
        return;
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::New(static_cast<int32_t>(utf8.size()));
    std::memcpy(bytes->Data(), utf8.data(), utf8.size());
    m_Stream->Write(bytes, 0, bytes->GetLength());
}

void BinaryWriter::Write(Ref<Array<uint8_t>> buffer)
{
    if (!buffer)
        tarnic_raise_argument_null("buffer");
    m_Stream->Write(buffer, 0, buffer->GetLength());
}

void BinaryWriter::Write(Ref<Array<uint8_t>> buffer, int32_t offset, int32_t count)
{
    m_Stream->Write(buffer, offset, count);
}

void BinaryWriter::Flush()
{
    m_Stream->Flush();
}

void BinaryWriter::Close()
{
    if (m_Stream)
        m_Stream->Close();
}

} // namespace System::IO

using namespace System::IO;

TARNIC_DEFINE_CLASS(System::IO::BinaryReader, "System.IO", "BinaryReader", [](TarnicClassBuilder& b) {
    b.Field("_stream", &BinaryReader::m_Stream, kTarnicFieldPrivate);
    b.Field("_buffer", &BinaryReader::m_Scratch, kTarnicFieldPrivate);
    TARNIC_METHOD(b, BinaryReader, ReadByte);
    TARNIC_METHOD(b, BinaryReader, ReadInt32);
    TARNIC_METHOD(b, BinaryReader, ReadString);
})
TARNIC_DEFINE_CLASS(System::IO::BinaryWriter, "System.IO", "BinaryWriter", [](TarnicClassBuilder& b) {
    b.Field("OutStream", &BinaryWriter::m_Stream, kTarnicFieldPrivate);
    b.Field("_buffer", &BinaryWriter::m_Scratch, kTarnicFieldPrivate);
    TARNIC_METHOD(b, BinaryWriter, Flush);
})
