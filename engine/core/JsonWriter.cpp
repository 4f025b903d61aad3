#include "engine/core/JsonWriter.h"

#include <algorithm>
#include <cassert>

namespace Engine {

JsonWriter::JsonWriter()
    : string_(std::string()),
      serializer_(nlohmann::detail::output_adapter<char>(text_), ' ',
                  nlohmann::json::error_handler_t::replace) {}

void JsonWriter::Clear() {
    text_.clear();
    names_.clear();
    members_.clear();
    open_.clear();
}

void JsonWriter::BeginObject() {
    BeforeValue();
    text_.push_back('{');
    open_.push_back({true, text_.size(), members_.size(), names_.size()});
}

void JsonWriter::EndObject() {
    assert(!open_.empty() && open_.back().object);
    const Open open = open_.back();
    open_.pop_back();
    if (members_.size() > open.firstMember) {
        members_.back().end = text_.size();
        PutMembersInOrder(open);
    }
    members_.resize(open.firstMember);
    names_.resize(open.namesBegin);
    text_.push_back('}');
}

void JsonWriter::BeginArray() {
    BeforeValue();
    text_.push_back('[');
    open_.push_back({false, text_.size(), members_.size(), names_.size()});
}

void JsonWriter::EndArray() {
    assert(!open_.empty() && !open_.back().object);
    open_.pop_back();
    text_.push_back(']');
}

void JsonWriter::Key(std::string_view name) {
    assert(!open_.empty() && open_.back().object);
    if (members_.size() > open_.back().firstMember) {
        members_.back().end = text_.size();
        text_.push_back(',');
    }
    members_.push_back({names_.size(), name.size(), text_.size(), text_.size()});
    names_.append(name);
    WriteString(name);
    text_.push_back(':');
}

void JsonWriter::Null() {
    BeforeValue();
    text_.append("null");
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    text_.append(value ? "true" : "false");
}

void JsonWriter::Int(int64_t value) {
    BeforeValue();
    WriteScalar(nlohmann::json(value));
}

void JsonWriter::Uint(uint64_t value) {
    BeforeValue();
    WriteScalar(nlohmann::json(value));
}

void JsonWriter::Float(double value) {
    BeforeValue();
    WriteScalar(nlohmann::json(value));
}

void JsonWriter::String(std::string_view value) {
    BeforeValue();
    WriteString(value);
}

// A value in an array follows a comma unless it is the first; in an object its name has
// placed it.
void JsonWriter::BeforeValue() {
    if (open_.empty() || open_.back().object) return;
    if (open_.back().elements++ > 0) text_.push_back(',');
}

namespace {

// Printable ASCII other than a quote or a backslash stands in JSON text as it is.
bool NeedsNoEscape(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
    });
}

}  // namespace

// Names and most values are plain ASCII: those are copied; the serializer escapes the rest.
void JsonWriter::WriteString(std::string_view value) {
    if (NeedsNoEscape(value)) {
        text_.push_back('"');
        text_.append(value);
        text_.push_back('"');
        return;
    }
    string_.get_ref<std::string&>().assign(value);
    WriteScalar(string_);
}

void JsonWriter::WriteScalar(const nlohmann::json& value) {
    serializer_.dump(value, false, false, 0);
}

std::string_view JsonWriter::NameOf(const Entry& entry) const {
    return std::string_view(names_).substr(entry.nameBegin, entry.nameSize);
}

// Rewrites the object's body with its members in the order of their names; of the members of
// one name only the last written stays, as in a document.
void JsonWriter::PutMembersInOrder(const Open& open) {
    const auto first = members_.begin() + static_cast<std::ptrdiff_t>(open.firstMember);
    const auto last = members_.end();
    const auto notBefore = [this](const Entry& a, const Entry& b) {
        return NameOf(a) >= NameOf(b);
    };
    if (std::adjacent_find(first, last, notBefore) == last) return;
    std::sort(first, last, [this](const Entry& a, const Entry& b) {
        const int order = NameOf(a).compare(NameOf(b));
        return order < 0 || (order == 0 && a.begin < b.begin);
    });
    scratch_.assign(text_, open.bodyBegin);
    text_.resize(open.bodyBegin);
    bool firstWritten = true;
    for (auto entry = first; entry != last; ++entry) {
        const auto next = entry + 1;
        if (next != last && NameOf(*next) == NameOf(*entry)) continue;
        if (!firstWritten) text_.push_back(',');
        text_.append(scratch_, entry->begin - open.bodyBegin, entry->end - entry->begin);
        firstWritten = false;
    }
}

}  // namespace Engine
