#pragma once
// The one JSON wrapper of the game. Every record of outside input reads through
// it so that all of them follow the same rules: a missing key reads as 0 or an
// empty string, unknown keys are ignored, and a value of the wrong type reads as
// missing. Nothing here throws on bad input.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/JsonFwd.h"

namespace DemoLogic::Json {

/// `text` without a leading UTF-8 byte-order mark (EF BB BF), if it has one.
std::string_view SkipBom(std::string_view text);

/// Parses `text` (a leading byte-order mark is skipped). Malformed text gives
/// nullopt and, when `error` is given, a short description of the fault.
std::optional<Value> Parse(std::string_view text, std::string* error = nullptr);

/// Parse, but a key written twice in one object keeps its first value, and
/// `duplicates` gets each such key's path ("Coin", "playerMusicDatas[2].id"),
/// once per repeat. Plain Parse keeps the last one silently.
std::optional<Value> ParseKeepingFirst(std::string_view text, std::string* error,
                                       std::vector<std::string>& duplicates);

using ListElementFn = std::function<void(size_t, const Value&)>;
/// The same, but the elements of the root object's list `listKey` (its first
/// one, as for any key) are not kept: each reaches `each` with its index as
/// soon as it is read, and the document holds that list empty. A list of a
/// million records then never stands as one document. Repeats inside an element
/// are named as above. On a parse error `each` may have seen elements.
std::optional<Value> ParseKeepingFirst(std::string_view text, std::string* error,
                                       std::vector<std::string>& duplicates,
                                       std::string_view listKey, const ListElementFn& each);

/// An integer member: whole numbers (also written as 3.0 or 1e3) saturate at the
/// 32-bit limits; a fraction, a non-number or a missing key reads as 0.
int32_t ReadInt(const Value& obj, std::string_view key);
/// A number member as float; beyond the float range it reads as +/- infinity, so
/// callers that need a finite value must check. Non-numbers read as 0.
float ReadFloat(const Value& obj, std::string_view key);
/// A string member; anything else reads as the empty string.
std::string ReadString(const Value& obj, std::string_view key);
/// The member if it is an object (or an array), else null. Points into `obj`.
const Value* ReadObject(const Value& obj, std::string_view key);
const Value* ReadArray(const Value& obj, std::string_view key);

/// The elements of `array` that are objects, each read with `read`; `skipped`
/// (if given) counts the elements that were not objects.
template <class T, class ReadFn>
std::vector<T> ReadList(const Value& array, ReadFn read, int* skipped = nullptr) {
    std::vector<T> out;
    if (!array.is_array())
        return out;
    out.reserve(array.size());
    for (const auto& element : array) {
        if (element.is_object()) {
            out.push_back(read(element));
        } else if (skipped) {
            ++*skipped;
        }
    }
    return out;
}

/// A catalogue's text (the song list, the store list) as a JSON array. Empty
/// text gives nullopt after the red console line `failLine`; text that is not
/// JSON, or not an array, also logs the error `logPrefix` + why + `logSuffix`.
std::optional<Value> ParseCatalogue(std::string_view text, std::string_view failLine,
                                    std::string_view logPrefix, std::string_view logSuffix = {});

/// The same for a catalogue too large to hold as one document (a million songs):
/// reads the array one element at a time. Each element reaches `each` with its
/// index: an object holds only the members named in `keys` (as the document
/// would have them, the last of a repeated key winning; one that is an object or
/// a list is kept empty), anything else reaches it as an empty value of its type
/// (its scalar value for a scalar). False, with the same log lines, when the text
/// is empty, not JSON or not an array; `each` may then have seen elements, so a
/// caller keeps what it collected apart until this returns true. At most 32 keys.
bool ForEachCatalogueEntry(std::string_view text, std::initializer_list<std::string_view> keys,
                           const std::function<void(size_t, const Value&)>& each,
                           std::string_view failLine, std::string_view logPrefix,
                           std::string_view logSuffix = {});

/// Longest text the content may hand the game (a song's or a skin's name, the
/// A/B group), in bytes: far more than any label shows, and a name of megabytes
/// would otherwise be laid out, drawn and saved as it is.
inline constexpr std::size_t kMaxContentText = 256;
/// Cuts `text` to at most `maxBytes`, never inside a UTF-8 sequence; true when
/// it cut. Constant time.
bool CutText(std::string& text, std::size_t maxBytes = kMaxContentText);

/// A float as the shortest decimal that reads back as the same float (0.1f is
/// written 0.1, not 0.10000000149011612). Non-finite values are written as 0.
Writer FloatValue(float value);

/// Compact text (no spaces or newlines); invalid UTF-8 in strings is replaced.
std::string Dump(const Writer& doc);

}  // namespace DemoLogic::Json
