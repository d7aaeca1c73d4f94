// An object's stored fields as a tree of values in its type tree's layout: read from the
// object's own stream form (so a field the text leaves out keeps the value a new object
// has), changed from JSON by stored field names, and read back into the object with the
// checked reader. No class has code for this: the class's type tree says everything.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/serialization/typetree/TypeTree.h"

class Object;

// A fault in the text: the JSON path (a JSON pointer) and the reason.
struct ContentFault
{
    std::string path;
    std::string reason;
};

// Resolves a reference value (a local id or {"ref": ...}) to an instance id; false with
// the reason when it names nothing.
using ReferenceResolver = std::function<bool(const nlohmann::json& value, int32_t* instanceID, std::string* reason)>;

struct StoredValue
{
    uint32_t node = 0;
    std::vector<uint8_t> scalar;       // a leaf's bytes
    std::vector<StoredValue> children; // a composite's fields, or an array's elements
};

class StoredFields
{
public:
    // The object's type tree and current stored values.
    explicit StoredFields(Object& object);

    // Applies the JSON object's fields (every key but those in `skip`) at `path`; false with
    // the fault.
    bool Apply(const nlohmann::json& fields, const std::string& path, const std::vector<std::string>& skip,
               const ReferenceResolver& resolve, ContentFault* fault);
    // Reads the values into the object through the checked reader.
    bool ReadInto(Object& object, std::string* reason) const;
    // The values as JSON by stored names, for comparisons: references as instance ids, or as
    // `describe` gives them (objects made apart compare by what they name).
    nlohmann::json ToJson(nlohmann::json (*describe)(int32_t instanceID) = nullptr) const;
    const TypeTree& Tree() const { return m_Tree; }
    uint32_t NodeCount() const { return m_Tree.GetNodeCount(); }

private:
    bool ApplyValue(StoredValue& value, const nlohmann::json& json, const std::string& path,
                    const ReferenceResolver& resolve, ContentFault* fault);
    StoredValue DefaultValue(uint32_t node) const;
    nlohmann::json ValueToJson(const StoredValue& value, nlohmann::json (*describe)(int32_t)) const;

    TypeTree m_Tree;
    StoredValue m_Root;
};

// A registered, reset object of the named class; null with the fault (at `path`) when no
// stored class has that name.
Object* CreateObjectByClassName(const std::string& className, const std::string& path, ContentFault* fault);
// Fills the object from its JSON fields (the keys in `skip` are the text's own, not fields).
// A class whose stored fields grow once its first fields are read (a script component's
// script fields) is filled again over the new tree. False with the fault.
bool FillObjectFromJson(Object& object, const nlohmann::json& fields, const std::string& path,
                        const std::vector<std::string>& skip, const ReferenceResolver& resolve, ContentFault* fault);
// The two halves of it: the fields of the new object's own tree (a script component's script
// among them, which makes its script instance), then every field over the tree that gave.
// A build fills every object's own fields first, so that a script's field may name a script
// component that comes later.
bool FillOwnFieldsFromJson(Object& object, const nlohmann::json& fields, const std::string& path,
                           const std::vector<std::string>& skip, const ReferenceResolver& resolve, ContentFault* fault);
bool FillAllFieldsFromJson(Object& object, const nlohmann::json& fields, const std::string& path,
                           const std::vector<std::string>& skip, const ReferenceResolver& resolve, ContentFault* fault);
