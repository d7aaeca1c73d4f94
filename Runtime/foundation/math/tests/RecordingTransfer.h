// A minimal transfer backend for tests: records every scalar field under its dotted path
// in transfer order (arrays as "name.size" then "name.data" elements), or plays recorded
// values back into an object in reading mode.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/foundation/containers/dynamic_array.h"

class RecordingTransfer
{
public:
    struct Field
    {
        std::string name;
        double value;
    };

    std::vector<Field> fields;
    int version = 1;

    // A writer, or a reader of the given fields.
    RecordingTransfer() = default;
    explicit RecordingTransfer(std::vector<Field> recorded) : fields(std::move(recorded)), m_Reading(true) {}

    bool IsReading() const { return m_Reading; }
    void SetVersion(int v) { version = v; }
    void Align() { Scalar(m_Dummy, "<align>", false); }

    template <class T> void Transfer(T& value, const char* name)
    {
        if constexpr (std::is_arithmetic_v<T>)
            Scalar(value, name, true);
        else {
            m_Path.push_back(name);
            value.Transfer(*this);
            m_Path.pop_back();
        }
    }
    template <class T> void Transfer(dynamic_array<T>& array, const char* name)
    {
        m_Path.push_back(name);
        int size = static_cast<int>(array.size());
        Scalar(size, "size", true);
        if (m_Reading)
            array.resize(size);
        for (T& element : array)
            Transfer(element, "data");
        m_Path.pop_back();
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Field& f : fields)
            names.push_back(f.name);
        return names;
    }
    // Value of the first field with that name.
    double& At(const std::string& name)
    {
        for (Field& f : fields)
            if (f.name == name)
                return f.value;
        ADD_FAILURE() << "no field " << name;
        return m_Dummy;
    }

private:
    template <class T> void Scalar(T& value, const char* name, bool qualified)
    {
        std::string full;
        if (qualified)
            for (const std::string& part : m_Path)
                full += part + ".";
        full += name;
        if (!m_Reading) {
            fields.push_back({full, static_cast<double>(value)});
            return;
        }
        if (m_Cursor >= fields.size() || fields[m_Cursor].name != full) {
            ADD_FAILURE() << "unexpected field " << full;
            return;
        }
        value = static_cast<T>(fields[m_Cursor++].value);
    }

    bool m_Reading = false;
    size_t m_Cursor = 0;
    std::vector<std::string> m_Path;
    double m_Dummy = 0.0;
};
