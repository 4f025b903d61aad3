// JSON text written value by value into buffers that are kept from one text to the next, so
// that writing a text of a shape written before allocates nothing. The text is the one a
// nlohmann::json document of the same values would dump: an object's members come out in the
// order of their names, whatever order they were written in, a name written twice keeps the
// value written last, and numbers and strings are formatted by that library's serializer, bytes
// that are not UTF-8 replaced by U+FFFD.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Engine {

class JsonWriter {
public:
    JsonWriter();
    JsonWriter(const JsonWriter&) = delete;
    JsonWriter& operator=(const JsonWriter&) = delete;

    // Starts a new text; the buffers keep their room.
    void Clear();
    // The text written since Clear; whole once every object and array begun is ended.
    const std::string& text() const { return text_; }

    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    // The name of the next value, in the object begun last.
    void Key(std::string_view name);

    void Null();
    void Bool(bool value);
    void Int(int64_t value);
    void Uint(uint64_t value);
    void Float(double value);
    void String(std::string_view value);
    // A value by its type: bool, an integer, a floating-point number, text (std::string,
    // std::string_view, a C string), nullptr, or a std::optional of these (null when empty).
    template <class T>
    void Value(const T& value);

    template <class T>
    void Member(std::string_view name, const T& value) {
        Key(name);
        Value(value);
    }
    // An object or array, as a member or as an element, whose contents `write()` writes.
    template <class Write>
    void Object(std::string_view name, Write write) {
        Key(name);
        Object(write);
    }
    template <class Write>
    void Array(std::string_view name, Write write) {
        Key(name);
        Array(write);
    }
    template <class Write>
    void Object(Write write) {
        BeginObject();
        write();
        EndObject();
    }
    template <class Write>
    void Array(Write write) {
        BeginArray();
        write();
        EndArray();
    }

private:
    // A member of an open object: its name in `names_`, its text ("name":value) in `text_`.
    struct Entry {
        size_t nameBegin;
        size_t nameSize;
        size_t begin;
        size_t end;
    };
    struct Open {
        bool object;
        size_t bodyBegin;     // in text_, after the bracket
        size_t firstMember;   // in members_
        size_t namesBegin;    // in names_
        size_t elements = 0;  // of an array
    };

    void BeforeValue();
    void WriteString(std::string_view value);
    void WriteScalar(const nlohmann::json& value);
    std::string_view NameOf(const Entry& member) const;
    void PutMembersInOrder(const Open& open);

    std::string text_;
    std::string names_;
    std::string scratch_;
    std::vector<Entry> members_;
    std::vector<Open> open_;
    nlohmann::json string_;  // keeps its room for the next string
    nlohmann::detail::serializer<nlohmann::json> serializer_;
};

namespace JsonWriterDetail {
template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};
}  // namespace JsonWriterDetail

template <class T>
void JsonWriter::Value(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        Bool(value);
    } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
        Null();
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        Int(value);
    } else if constexpr (std::is_integral_v<T>) {
        Uint(value);
    } else if constexpr (std::is_floating_point_v<T>) {
        Float(value);
    } else if constexpr (JsonWriterDetail::IsOptional<T>::value) {
        if (value) {
            Value(*value);
        } else {
            Null();
        }
    } else {
        String(std::string_view(value));
    }
}

// The document of the object whose members `write(writer)` writes.
template <class Write>
nlohmann::json JsonDocument(Write write) {
    JsonWriter writer;
    writer.Object([&] { write(writer); });
    return nlohmann::json::parse(writer.text());
}

}  // namespace Engine
