#include "Tools/data-builder/content/StoredFields.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/transfer/TransferUtility.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/CheckedReadTransfer.h"

using nlohmann::json;

namespace {

// The stream form's scalar kinds, by type name.
enum ScalarKind
{
    kNotScalar,
    kBool,
    kChar,
    kSigned,
    kUnsigned,
    kFloat,
    kDouble,
};

ScalarKind KindOf(const char* type, int32_t size)
{
    static const struct
    {
        const char* name;
        ScalarKind kind;
    } kKinds[] = {{"bool", kBool},     {"char", kChar},       {"SInt8", kSigned},  {"UInt8", kUnsigned},
                  {"SInt16", kSigned}, {"UInt16", kUnsigned}, {"int", kSigned},    {"unsigned int", kUnsigned},
                  {"SInt32", kSigned}, {"UInt32", kUnsigned}, {"SInt64", kSigned}, {"UInt64", kUnsigned},
                  {"float", kFloat},   {"double", kDouble}};
    for (const auto& entry : kKinds) {
        if (std::strcmp(type, entry.name) == 0)
            return size >= 1 && size <= 8 ? entry.kind : kNotScalar;
    }
    return kNotScalar;
}

size_t Align4(size_t position)
{
    return (position + 3) & ~static_cast<size_t>(3);
}

// Parses the stream bytes of `node` at `position`; false when they end early or a count is
// out of reach (the object's own writer made them, so this would be a fault of its code).
bool ParseValue(const TypeTree& tree, uint32_t node, const dynamic_array<uint8_t>& bytes, size_t& position,
                StoredValue& value)
{
    value.node = node;
    const TypeTreeIterator it(&tree, node);
    const TypeTreeNode& stored = it.GetNode();
    if (stored.m_IsArray) {
        const TypeTreeIterator sizeNode = it.FirstChild();
        const TypeTreeIterator dataNode = sizeNode.IsNull() ? sizeNode : sizeNode.Next();
        int32_t count = 0;
        if (dataNode.IsNull() || position + 4 > bytes.size())
            return false;
        std::memcpy(&count, bytes.data() + position, 4);
        position += 4;
        if (count < 0 || static_cast<size_t>(count) > bytes.size() - position)
            return false;
        value.children.resize(static_cast<size_t>(count));
        for (StoredValue& element : value.children) {
            if (!ParseValue(tree, dataNode.GetNodeIndex(), bytes, position, element))
                return false;
        }
    } else if (it.FirstChild().IsNull()) {
        if (stored.m_ByteSize <= 0 || position + static_cast<size_t>(stored.m_ByteSize) > bytes.size())
            return false;
        value.scalar.assign(bytes.data() + position, bytes.data() + position + stored.m_ByteSize);
        position += static_cast<size_t>(stored.m_ByteSize);
    } else {
        for (TypeTreeIterator child = it.FirstChild(); !child.IsNull(); child = child.Next()) {
            value.children.emplace_back();
            if (!ParseValue(tree, child.GetNodeIndex(), bytes, position, value.children.back()))
                return false;
        }
    }
    if (stored.m_MetaFlag & kMetaFlagAlignAfter)
        position = Align4(position);
    return true;
}

void WriteValue(const TypeTree& tree, const StoredValue& value, dynamic_array<uint8_t>& bytes)
{
    const TypeTreeNode& stored = tree.GetNode(value.node);
    if (stored.m_IsArray) {
        const int32_t count = static_cast<int32_t>(value.children.size());
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&count);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(raw[i]);
    }
    for (uint8_t byte : value.scalar)
        bytes.push_back(byte);
    for (const StoredValue& child : value.children)
        WriteValue(tree, child, bytes);
    if (stored.m_MetaFlag & kMetaFlagAlignAfter) {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
}

bool IsStringNode(const TypeTreeIterator& it)
{
    const TypeTreeIterator array = it.FirstChild();
    return std::strcmp(it.Type(), "string") == 0 && !array.IsNull() && array.GetNode().m_IsArray;
}

bool IsReferenceNode(const TypeTreeIterator& it)
{
    const TypeTreeIterator file = it.FirstChild();
    return std::strncmp(it.Type(), "PPtr<", 5) == 0 && !file.IsNull() && std::strcmp(file.Name(), "m_FileID") == 0;
}

std::string TypeOfJson(const json& value)
{
    return value.type_name();
}

// Stores a JSON number or bool into a scalar of the node's kind, checking its type and range.
bool StoreScalar(const TypeTreeIterator& it, std::vector<uint8_t>& bytes, const json& value, std::string* reason)
{
    const int32_t size = it.GetNode().m_ByteSize;
    const ScalarKind kind = KindOf(it.Type(), size);
    const std::string type = it.Type();
    if (kind == kNotScalar) {
        *reason = "field of type " + type + " has no text form";
        return false;
    }
    if (kind == kBool) {
        if (!value.is_boolean()) {
            *reason = "expected a bool, got " + TypeOfJson(value);
            return false;
        }
        bytes.assign(1, value.get<bool>() ? 1 : 0);
        return true;
    }
    if (kind == kChar && value.is_string() && value.get_ref<const std::string&>().size() == 1) {
        bytes.assign(1, static_cast<uint8_t>(value.get_ref<const std::string&>()[0]));
        return true;
    }
    if (!value.is_number()) {
        *reason = "expected a number (" + type + "), got " + TypeOfJson(value);
        return false;
    }
    bytes.assign(static_cast<size_t>(size), 0);
    if (kind == kFloat || kind == kDouble) {
        const double number = value.get<double>();
        if (kind == kFloat && std::isfinite(number) && std::fabs(number) > std::numeric_limits<float>::max()) {
            *reason = "value out of range for " + type;
            return false;
        }
        if (kind == kFloat && size == 4) {
            const float narrow = static_cast<float>(number);
            std::memcpy(bytes.data(), &narrow, 4);
        } else if (size == 8) {
            std::memcpy(bytes.data(), &number, 8);
        } else {
            *reason = "field of type " + type + " has no text form";
            return false;
        }
        return true;
    }
    if (!value.is_number_integer()) {
        *reason = "expected a whole number (" + type + ")";
        return false;
    }
    const int bits = size * 8;
    if (kind == kUnsigned || (kind == kChar && value.is_number_unsigned())) {
        if (value.is_number_unsigned() || value.get<int64_t>() >= 0) {
            const uint64_t number = value.get<uint64_t>();
            if (bits < 64 && number > (uint64_t(1) << bits) - 1) {
                *reason = "value out of range for " + type;
                return false;
            }
            std::memcpy(bytes.data(), &number, static_cast<size_t>(size)); // little-endian
            return true;
        }
        *reason = "value out of range for " + type;
        return false;
    }
    if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) {
        *reason = "value out of range for " + type;
        return false;
    }
    const int64_t number = value.get<int64_t>();
    if (bits < 64 && (number < -(int64_t(1) << (bits - 1)) || number > (int64_t(1) << (bits - 1)) - 1)) {
        *reason = "value out of range for " + type;
        return false;
    }
    std::memcpy(bytes.data(), &number, static_cast<size_t>(size));
    return true;
}

json ScalarToJson(const TypeTreeIterator& it, const std::vector<uint8_t>& bytes)
{
    const ScalarKind kind = KindOf(it.Type(), static_cast<int32_t>(bytes.size()));
    uint64_t raw = 0;
    std::memcpy(&raw, bytes.data(), bytes.size());
    switch (kind) {
    case kBool:
        return raw != 0;
    case kFloat: {
        float value;
        std::memcpy(&value, bytes.data(), 4);
        return value;
    }
    case kDouble: {
        double value;
        std::memcpy(&value, bytes.data(), 8);
        return value;
    }
    case kSigned:
    case kChar: {
        const int shift = 64 - static_cast<int>(bytes.size()) * 8;
        return static_cast<int64_t>(raw << shift) >> shift;
    }
    default:
        return raw;
    }
}

std::string Escape(const std::string& key)
{
    std::string out;
    for (char c : key) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

} // namespace

StoredFields::StoredFields(Object& object)
{
    GenerateTypeTree(object, m_Tree);
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    WriteObjectToVector(object, &bytes);
    size_t position = 0;
    if (!ParseValue(m_Tree, 0, bytes, position, m_Root) || position != bytes.size())
        m_Root = DefaultValue(0);
}

StoredValue StoredFields::DefaultValue(uint32_t node) const
{
    StoredValue value;
    value.node = node;
    const TypeTreeIterator it(&m_Tree, node);
    if (it.GetNode().m_IsArray)
        return value;
    if (it.FirstChild().IsNull()) {
        value.scalar.assign(static_cast<size_t>(std::max(it.GetNode().m_ByteSize, 0)), 0);
        return value;
    }
    for (TypeTreeIterator child = it.FirstChild(); !child.IsNull(); child = child.Next())
        value.children.push_back(DefaultValue(child.GetNodeIndex()));
    return value;
}

bool StoredFields::Apply(const json& fields, const std::string& path, const std::vector<std::string>& skip,
                         const ReferenceResolver& resolve, ContentFault* fault)
{
    if (!fields.is_object()) {
        *fault = {path, "expected an object, got " + TypeOfJson(fields)};
        return false;
    }
    for (auto entry = fields.begin(); entry != fields.end(); ++entry) {
        bool skipped = false;
        for (const std::string& key : skip)
            skipped = skipped || key == entry.key();
        if (skipped)
            continue;
        const std::string fieldPath = path + "/" + Escape(entry.key());
        StoredValue* target = nullptr;
        for (StoredValue& child : m_Root.children) {
            if (entry.key() == TypeTreeIterator(&m_Tree, child.node).Name())
                target = &child;
        }
        if (target == nullptr) {
            *fault = {fieldPath, std::string("no stored field of that name in ") + m_Tree.Root().Type()};
            return false;
        }
        if (!ApplyValue(*target, entry.value(), fieldPath, resolve, fault))
            return false;
    }
    return true;
}

bool StoredFields::ApplyValue(StoredValue& value, const json& input, const std::string& path,
                              const ReferenceResolver& resolve, ContentFault* fault)
{
    const TypeTreeIterator it(&m_Tree, value.node);
    std::string reason;
    if (IsReferenceNode(it)) {
        int32_t instanceID = 0;
        if (!input.is_null() && !resolve(input, &instanceID, &reason)) {
            *fault = {path, reason};
            return false;
        }
        // The plain stream form stores the instance id in m_FileID and a zero m_PathID.
        StoreScalar(it.FirstChild(), value.children[0].scalar, instanceID, &reason);
        value.children[1].scalar.assign(value.children[1].scalar.size(), 0);
        return true;
    }
    if (IsStringNode(it)) {
        if (!input.is_string()) {
            *fault = {path, "expected a string, got " + TypeOfJson(input)};
            return false;
        }
        StoredValue& array = value.children[0];
        const uint32_t charNode = it.FirstChild().FirstChild().Next().GetNodeIndex();
        array.children.clear();
        for (char c : input.get_ref<const std::string&>()) {
            StoredValue element;
            element.node = charNode;
            element.scalar.assign(1, static_cast<uint8_t>(c));
            array.children.push_back(std::move(element));
        }
        return true;
    }
    if (it.GetNode().m_IsArray) {
        if (!input.is_array()) {
            *fault = {path, "expected an array, got " + TypeOfJson(input)};
            return false;
        }
        const uint32_t dataNode = it.FirstChild().Next().GetNodeIndex();
        value.children.resize(input.size(), DefaultValue(dataNode));
        for (size_t i = 0; i < input.size(); ++i) {
            if (!ApplyValue(value.children[i], input[i], path + "/" + std::to_string(i), resolve, fault))
                return false;
        }
        return true;
    }
    if (value.children.empty()) {
        if (!StoreScalar(it, value.scalar, input, &reason)) {
            *fault = {path, reason};
            return false;
        }
        return true;
    }
    // A component pair (a class id and a reference, as a game object's component list stores
    // it) written as the reference alone takes the referenced object's class id.
    if (value.children.size() == 2 && !input.is_object() && !input.is_array() &&
        std::strcmp(it.FirstChild().Name(), "first") == 0 && it.FirstChild().FirstChild().IsNull() &&
        IsReferenceNode(it.FirstChild().Next())) {
        if (!ApplyValue(value.children[1], input, path, resolve, fault))
            return false;
        int32_t instanceID = 0;
        std::memcpy(&instanceID, value.children[1].children[0].scalar.data(), 4);
        const Object* target = Object::IDToPointer(instanceID);
        return StoreScalar(it.FirstChild(), value.children[0].scalar, target != nullptr ? target->GetClassID() : 0,
                           &reason);
    }
    // A composite with one field (a wrapped array, a pair's one member) takes that field's text.
    if (value.children.size() == 1 && !input.is_object())
        return ApplyValue(value.children[0], input, path, resolve, fault);
    // A composite of scalars written as an array of its fields in order ([x, y, z]).
    if (input.is_array()) {
        if (input.size() != value.children.size()) {
            *fault = {path, "expected " + std::to_string(value.children.size()) + " values for " + it.Type()};
            return false;
        }
        for (size_t i = 0; i < input.size(); ++i) {
            if (!ApplyValue(value.children[i], input[i], path + "/" + std::to_string(i), resolve, fault))
                return false;
        }
        return true;
    }
    if (!input.is_object()) {
        *fault = {path, std::string("expected an object (") + it.Type() + "), got " + TypeOfJson(input)};
        return false;
    }
    for (auto entry = input.begin(); entry != input.end(); ++entry) {
        StoredValue* target = nullptr;
        for (StoredValue& child : value.children) {
            if (entry.key() == TypeTreeIterator(&m_Tree, child.node).Name())
                target = &child;
        }
        const std::string fieldPath = path + "/" + Escape(entry.key());
        if (target == nullptr) {
            *fault = {fieldPath, std::string("no stored field of that name in ") + it.Type()};
            return false;
        }
        if (!ApplyValue(*target, entry.value(), fieldPath, resolve, fault))
            return false;
    }
    return true;
}

bool StoredFields::ReadInto(Object& object, std::string* reason) const
{
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    WriteValue(m_Tree, m_Root, bytes);
    MemoryCacheReader source(bytes);
    CheckedReadTransfer transfer;
    BufferedCacheReader& reader =
        transfer.Setup(0, kMemLabelTempAlloc, 0, static_cast<int32_t>(bytes.size()), m_Tree.Root());
    reader.InitRead(source, 0, bytes.size());
    object.Transfer(transfer);
    const bool failed = reader.HasFailed();
    reader.EndRead();
    if (failed)
        *reason = "the stored fields could not be read back";
    return !failed;
}

json StoredFields::ValueToJson(const StoredValue& value, json (*describe)(int32_t)) const
{
    const TypeTreeIterator it(&m_Tree, value.node);
    if (IsReferenceNode(it)) {
        const json id = ScalarToJson(it.FirstChild(), value.children[0].scalar);
        return describe != nullptr ? describe(id.get<int32_t>()) : id;
    }
    if (IsStringNode(it)) {
        std::string text;
        for (const StoredValue& c : value.children[0].children)
            text += static_cast<char>(c.scalar[0]);
        return text;
    }
    if (it.GetNode().m_IsArray) {
        json out = json::array();
        for (const StoredValue& element : value.children)
            out.push_back(ValueToJson(element, describe));
        return out;
    }
    if (value.children.empty())
        return ScalarToJson(it, value.scalar);
    json out = json::object();
    for (const StoredValue& child : value.children)
        out[TypeTreeIterator(&m_Tree, child.node).Name()] = ValueToJson(child, describe);
    return out;
}

json StoredFields::ToJson(json (*describe)(int32_t)) const
{
    return ValueToJson(m_Root, describe);
}

Object* CreateObjectByClassName(const std::string& className, const std::string& path, ContentFault* fault)
{
    const int32_t classID = StringToClassID(className.c_str());
    Object* object = classID > 0 ? CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister) : nullptr;
    if (object == nullptr) {
        *fault = {path, "no stored class named " + className};
        return nullptr;
    }
    object->Reset();
    return object;
}

bool FillObjectFromJson(Object& object, const json& fields, const std::string& path,
                        const std::vector<std::string>& skip, const ReferenceResolver& resolve, ContentFault* fault)
{
    return FillOwnFieldsFromJson(object, fields, path, skip, resolve, fault) &&
           FillAllFieldsFromJson(object, fields, path, skip, resolve, fault);
}

bool FillOwnFieldsFromJson(Object& object, const json& fields, const std::string& path,
                           const std::vector<std::string>& skip, const ReferenceResolver& resolve, ContentFault* fault)
{
    std::string reason;
    {
        StoredFields first(object);
        std::vector<std::string> lenientSkip = skip;
        for (auto entry = fields.begin(); fields.is_object() && entry != fields.end(); ++entry) {
            bool known = false;
            for (TypeTreeIterator child = first.Tree().Root().FirstChild(); !child.IsNull(); child = child.Next())
                known = known || entry.key() == child.Name();
            if (!known)
                lenientSkip.push_back(entry.key());
        }
        if (!first.Apply(fields, path, lenientSkip, resolve, fault))
            return false;
        if (!first.ReadInto(object, &reason)) {
            *fault = {path, reason};
            return false;
        }
    }
    return true;
}

bool FillAllFieldsFromJson(Object& object, const json& fields, const std::string& path,
                           const std::vector<std::string>& skip, const ReferenceResolver& resolve, ContentFault* fault)
{
    std::string reason;
    StoredFields second(object);
    if (!second.Apply(fields, path, skip, resolve, fault))
        return false;
    if (!second.ReadInto(object, &reason)) {
        *fault = {path, reason};
        return false;
    }
    return true;
}
