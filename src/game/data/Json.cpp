#include "data/Json.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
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

int32_t SaturateToInt(double d) {
    if (d >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (d <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(d);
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
    text = SkipBom(text);
    // One level per open object or list: its path, the keys seen so far (an
    // object) or the index of the next element (a list).
    struct Level {
        std::string path;
        bool object = false;
        std::set<std::string> keys;
        size_t next = 0;
        std::string key;
    };
    std::vector<Level> open;
    auto childPath = [&]() -> std::string {
        if (open.empty())
            return {};
        Level& top = open.back();
        if (top.object)
            return top.path.empty() ? top.key : top.path + "." + top.key;
        return top.path + "[" + std::to_string(top.next++) + "]";
    };
    // The parser skips the end events of a value it leaves out, so the levels
    // follow the depth it gives with every event instead.
    auto reach = [&](int depth) {
        if (depth < 0 || open.size() < static_cast<size_t>(depth))
            return false;
        open.resize(static_cast<size_t>(depth));
        return true;
    };
    const Value::parser_callback_t noteKeys = [&](int depth, Value::parse_event_t event,
                                                  Value& parsed) {
        using Event = Value::parse_event_t;
        switch (event) {
            case Event::object_start:
            case Event::array_start:
                if (reach(depth)) {
                    std::string path = childPath();
                    open.push_back({std::move(path), event == Event::object_start, {}, 0, {}});
                }
                break;
            case Event::object_end:
            case Event::array_end:
                reach(depth);
                break;
            case Event::key: {
                if (!reach(depth) || open.empty() || !open.back().object)
                    break;
                Level& top = open.back();
                top.key = parsed.get<std::string>();
                if (!top.keys.insert(top.key).second) {
                    duplicates.push_back(top.path.empty() ? top.key : top.path + "." + top.key);
                    return false;
                }
                break;
            }
            case Event::value:
                // A scalar element of a list takes an index as objects and lists do.
                if (reach(depth) && !open.empty() && !open.back().object)
                    ++open.back().next;
                break;
        }
        return true;
    };
    try {
        return Value::parse(text.begin(), text.end(), noteKeys);
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
    }
    return std::nullopt;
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

int32_t ReadInt(const Value& obj, std::string_view key) {
    const Value* v = Member(obj, key);
    if (!v)
        return 0;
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
    return doc.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace DemoLogic::Json
