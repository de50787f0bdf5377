#include "data/Json.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <set>

#include "core/Tools.h"
#include "engine/Log.h"

namespace DemoLogic::Json {
namespace {

const Value* Member(const Value& obj, std::string_view key) {
    if (!obj.is_object())
        return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// Both limits are tested before the cast, because converting a double outside the int32_t range is
// undefined. NaN passes neither test, so the caller has to rule it out first.
int32_t SaturateToInt(double d) {
    if (d >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (d <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
}

// The library's SAX events as three: a scalar value, the start of an object or
// a list (given as an empty one) and its end; and the parse error's text.
class ValueEvents : public nlohmann::json_sax<Value> {
  public:
    bool null() override { return Scalar(Value(nullptr)); }
    bool boolean(bool v) override { return Scalar(Value(v)); }
    bool number_integer(number_integer_t v) override { return Scalar(Value(v)); }
    bool number_unsigned(number_unsigned_t v) override { return Scalar(Value(v)); }
    bool number_float(number_float_t v, const string_t&) override { return Scalar(Value(v)); }
    bool string(string_t& v) override { return Scalar(Value(std::move(v))); }
    bool binary(binary_t& v) override { return Scalar(Value::binary(std::move(v))); }
    bool start_object(std::size_t) override { return Open(Value::object()); }
    bool start_array(std::size_t) override { return Open(Value::array()); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& e) override {
        m_Error = e.what();
        return false;
    }

    const std::string& error() const { return m_Error; }

  protected:
    virtual bool Scalar(Value v) = 0;
    virtual bool Open(Value empty) = 0;
    virtual bool Close() = 0;

  private:
    std::string m_Error;
};

// The events of a top-level array, folded into one flat object per element.
class CatalogueReader final : public ValueEvents {
  public:
    CatalogueReader(std::initializer_list<std::string_view> keys,
                    const std::function<void(size_t, const Value&)>& each)
        : m_Keys(keys), m_Each(each) {}

    bool key(string_t& k) override {
        if (m_Depth == 2)
            m_Key = Wanted(k);
        return true;
    }
    /// The type of the whole document, once it has begun.
    const char* rootType() const { return m_RootType; }

  private:
    std::optional<size_t> Wanted(const std::string& k) const {
        size_t i = 0;
        for (std::string_view w : m_Keys) {
            if (w == k)
                return i;
            ++i;
        }
        return std::nullopt;
    }
    // A member of the element being read. The element's object is kept from one
    // element to the next, its members overwritten in place: a million songs
    // then cost no allocations of members.
    void Member(Value v) {
        m_Element[*(m_Keys.begin() + *m_Key)] = std::move(v);
        m_Seen |= 1u << *m_Key;
    }
    // A value at depth d: the document (0), an element (1), a member of an
    // element (2); deeper values belong to a member and are not kept.
    bool Scalar(Value v) override {
        if (m_Depth == 0) {
            m_RootType = v.type_name();
        } else if (m_Depth == 1 && m_InArray) {
            m_Each(m_Index++, v);
        } else if (m_Depth == 2 && m_InElement && m_Key) {
            Member(std::move(v));
        }
        return true;
    }
    bool Open(Value empty) override {
        if (m_Depth == 0) {
            m_RootType = empty.type_name();
            m_InArray = empty.is_array();
        } else if (m_Depth == 1 && m_InArray) {
            m_InElement = empty.is_object();
            m_Seen = 0;
        } else if (m_Depth == 2 && m_InElement && m_Key) {
            Member(std::move(empty));
        }
        ++m_Depth;
        return true;
    }
    bool Close() override {
        --m_Depth;
        if (m_Depth == 2)
            m_Key.reset();  // a nested value's own keys do not name members
        if (m_Depth == 1 && m_InArray) {
            if (m_InElement) {
                size_t i = 0;
                for (std::string_view k : m_Keys)
                    if (!(m_Seen & (1u << i++)))
                        m_Element.erase(std::string(k));
                m_Each(m_Index++, m_Element);
            } else {
                m_Each(m_Index++, Value::array());
            }
            m_InElement = false;
        }
        return true;
    }

    std::initializer_list<std::string_view> m_Keys;
    const std::function<void(size_t, const Value&)>& m_Each;
    int m_Depth = 0;
    bool m_InArray = false;
    bool m_InElement = false;
    const char* m_RootType = nullptr;
    size_t m_Index = 0;
    Value m_Element = Value::object();
    std::optional<size_t> m_Key;  ///< index in m_Keys of the member being read
    std::uint32_t m_Seen = 0;     ///< members of this element read so far, by index
};

// The document as the plain parser builds it, but a key repeated in an object
// keeps its first value. The object being built already holds the keys seen so
// far; a repeat's value is built aside and dropped, so repeats inside it are
// still found. (The library's callback parser does this in time quadratic in
// a list's length: it scans the whole list at the end of every element.)
class FirstKeyDomBuilder final : public ValueEvents {
  public:
    explicit FirstKeyDomBuilder(std::vector<std::string>& duplicates,
                                std::string_view listKey = {}, const ListElementFn* each = nullptr)
        : m_Duplicates(duplicates), m_ListKey(listKey), m_Each(each) {}

    bool key(string_t& k) override {
        m_Open.back().key = std::move(k);
        return true;
    }
    Value Take() { return std::move(m_Root); }

  private:
    struct Level {
        Value* value;
        std::string key;               ///< an object's current key
        size_t count = 0;              ///< a list's elements so far
        std::unique_ptr<Value> aside;  ///< owns `value` when it is a repeat's
        bool handedOff = false;        ///< the list whose elements go to m_Each
    };

    // Where the next value goes: the root, the end of a list, the object's
    // member, or (a repeated key) a value of its own that is dropped.
    // A scalar's key is needed no more once it is stored (the next key event
    // replaces it), so it is moved into the object; an opened value's key stays
    // for the paths of repeats inside it. try_emplace leaves a repeat's key as is.
    Value* Slot(std::unique_ptr<Value>& aside, bool keyStillNeeded) {
        if (m_Open.empty())
            return &m_Root;
        Level& top = m_Open.back();
        if (!top.value->is_object()) {
            ++top.count;
            top.value->push_back(nullptr);
            return &top.value->back();
        }
        auto& members = top.value->get_ref<Value::object_t&>();
        auto [member, added] = keyStillNeeded ? members.try_emplace(top.key)
                                              : members.try_emplace(std::move(top.key));
        if (!added) {
            m_Duplicates.push_back(Path());
            aside = std::make_unique<Value>();
            return aside.get();
        }
        return &member->second;
    }
    std::string Path() const {
        std::string path;
        for (const Level& level : m_Open) {
            if (level.value->is_object())
                path += (path.empty() ? "" : ".") + level.key;
            else
                path += "[" + std::to_string(level.count - 1) + "]";
        }
        return path;
    }
    // An element of the handed-off list, once read, leaves the document.
    void HandOffLast() {
        Level& list = m_Open.back();
        if (!list.handedOff)
            return;
        (*m_Each)(list.count - 1, list.value->back());
        list.value->get_ref<Value::array_t&>().pop_back();
    }
    bool Scalar(Value v) override {
        std::unique_ptr<Value> aside;
        *Slot(aside, false) = std::move(v);
        if (!m_Open.empty())
            HandOffLast();
        return true;
    }
    bool Open(Value empty) override {
        std::unique_ptr<Value> aside;
        Value* slot = Slot(aside, true);
        // Only the root object's own member: not a repeat of it, nor a list
        // of the same name deeper down.
        const bool handOff = m_Each && m_Open.size() == 1 && !aside && empty.is_array() &&
                             m_Open.front().value->is_object() && m_Open.front().key == m_ListKey;
        *slot = std::move(empty);
        m_Open.push_back({slot, {}, 0, std::move(aside), handOff});
        return true;
    }
    bool Close() override {
        m_Open.pop_back();
        if (!m_Open.empty())
            HandOffLast();
        return true;
    }

    std::vector<std::string>& m_Duplicates;
    std::string_view m_ListKey;
    const ListElementFn* m_Each;
    Value m_Root;
    std::vector<Level> m_Open;
};

std::optional<Value> ParseFirstKeys(std::string_view text, std::string* error,
                                    std::vector<std::string>& duplicates,
                                    std::string_view listKey, const ListElementFn* each) {
    text = SkipBom(text);
    FirstKeyDomBuilder builder(duplicates, listKey, each);
    try {
        if (Value::sax_parse(text.begin(), text.end(), &builder))
            return builder.Take();
        if (error)
            *error = builder.error();
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
    }
    return std::nullopt;
}

}  // namespace

std::string_view SkipBom(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    return text;
}

std::optional<Value> Parse(std::string_view text, std::string* error) {
    text = SkipBom(text);
    try {
        return Value::parse(text.begin(), text.end());
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
    }
    return std::nullopt;
}

std::optional<Value> ParseKeepingFirst(std::string_view text, std::string* error,
                                       std::vector<std::string>& duplicates) {
    return ParseFirstKeys(text, error, duplicates, {}, nullptr);
}

std::optional<Value> ParseKeepingFirst(std::string_view text, std::string* error,
                                       std::vector<std::string>& duplicates,
                                       std::string_view listKey, const ListElementFn& each) {
    return ParseFirstKeys(text, error, duplicates, listKey, &each);
}

std::optional<Value> ParseCatalogue(std::string_view text, std::string_view failLine,
                                    std::string_view logPrefix, std::string_view logSuffix) {
    if (text.empty()) {
        Tools::Debug(GlobalEnum::DebugColor::Red, failLine);
        return std::nullopt;
    }
    std::string error;
    auto doc = Parse(text, &error);
    if (doc && !doc->is_array())
        error = std::string("a JSON ") + doc->type_name() + ", not an array";
    if (!doc || !doc->is_array()) {
        Tools::Debug(GlobalEnum::DebugColor::Red, failLine);
        engine::LogError(std::string(logPrefix) + error + std::string(logSuffix));
        return std::nullopt;
    }
    return doc;
}

bool ForEachCatalogueEntry(std::string_view text, std::initializer_list<std::string_view> keys,
                           const std::function<void(size_t, const Value&)>& each,
                           std::string_view failLine, std::string_view logPrefix,
                           std::string_view logSuffix) {
    if (text.empty()) {
        Tools::Debug(GlobalEnum::DebugColor::Red, failLine);
        return false;
    }
    text = SkipBom(text);
    CatalogueReader reader(keys, each);
    std::string error;
    try {
        if (!Value::sax_parse(text.begin(), text.end(), &reader))
            error = reader.error();
    } catch (const std::exception& e) {
        error = e.what();
    }
    if (error.empty() && reader.rootType() && std::string_view(reader.rootType()) != "array")
        error = std::string("a JSON ") + reader.rootType() + ", not an array";
    if (!error.empty()) {
        Tools::Debug(GlobalEnum::DebugColor::Red, failLine);
        engine::LogError(std::string(logPrefix) + error + std::string(logSuffix));
        return false;
    }
    return true;
}

bool CutText(std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes)
        return false;
    std::size_t end = maxBytes;
    // Back to the start of the sequence the cut falls in (continuation bytes
    // are 10xxxxxx); a sequence is at most four bytes long.
    for (int i = 0; i < 3 && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80; ++i)
        --end;
    text.resize(end);
    return true;
}

int32_t ReadInt(const Value& obj, std::string_view key) {
    const Value* v = Member(obj, key);
    if (!v)
        return 0;
    // The unsigned case comes first because is_number_integer() is also true for unsigned values:
    // read as int64_t, a number above 2^63 - 1 would turn negative and saturate at the wrong end.
    if (v->is_number_unsigned()) {
        const auto u = v->get<uint64_t>();
        return u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                   ? std::numeric_limits<int32_t>::max()
                   : static_cast<int32_t>(u);
    }
    if (v->is_number_integer()) {
        const auto i = v->get<int64_t>();
        if (i > std::numeric_limits<int32_t>::max())
            return std::numeric_limits<int32_t>::max();
        if (i < std::numeric_limits<int32_t>::min())
            return std::numeric_limits<int32_t>::min();
        return static_cast<int32_t>(i);
    }
    if (v->is_number_float()) {
        const double d = v->get<double>();
        // 1e3 equals its own truncation and reads as 1000; 2.5 does not and reads as 0.
        if (!std::isfinite(d) || std::trunc(d) != d)
            return 0;
        return SaturateToInt(d);
    }
    return 0;
}

float ReadFloat(const Value& obj, std::string_view key) {
    const Value* v = Member(obj, key);
    if (!v || !v->is_number())
        return 0.0f;
    const double d = v->get<double>();
    constexpr double kMax = std::numeric_limits<float>::max();
    if (d > kMax)
        return std::numeric_limits<float>::infinity();
    if (d < -kMax)
        return -std::numeric_limits<float>::infinity();
    return static_cast<float>(d);
}

std::string ReadString(const Value& obj, std::string_view key) {
    const Value* v = Member(obj, key);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

const Value* ReadObject(const Value& obj, std::string_view key) {
    const Value* v = Member(obj, key);
    return v && v->is_object() ? v : nullptr;
}

const Value* ReadArray(const Value& obj, std::string_view key) {
    const Value* v = Member(obj, key);
    return v && v->is_array() ? v : nullptr;
}

// Widening 0.1f directly would expose its binary rounding, so the float is printed as its shortest
// text and that text is parsed as a double.
Writer FloatValue(float value) {
    if (!std::isfinite(value))
        return 0;
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof(buf), value);
    double shortest = value;
    std::from_chars(buf, res.ptr, shortest);
    return shortest;
}

std::string Dump(const Writer& doc) {
    // The default error handler throws on invalid UTF-8; this one writes U+FFFD instead.
    return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace DemoLogic::Json
