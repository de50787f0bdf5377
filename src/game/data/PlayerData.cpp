/*
 * Turns a player's save from JSON into PlayerData and back into text. PlayerData::FromJson first
 * insists on the three record lists, then reads field by field through SaveFieldReader, which
 * mends a bad value instead of rejecting the save. Mends gather in SaveReadNotes, whose lossy flag
 * marks those that drop or replace what the file held. Missing keys are counted per field and
 * become warnings only at the end, through SayMissing. Song records can also be read ahead, one at
 * a time, into SaveSongRecords and handed over whole. ToJsonText writes the same keys that the
 * readers look up.
 */
#include "data/PlayerData.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "data/Json.h"
#include "data/Saturating.h"

namespace DemoLogic {
namespace {

// Inclusive bounds for a whole-number field. The default spans all of int32_t, so even a field
// without a range of its own is held to what the final cast can represent.
struct Range {
    int32_t lo = std::numeric_limits<int32_t>::min();
    int32_t hi = std::numeric_limits<int32_t>::max();
};
constexpr Range kAnyInt{};
constexpr Range kCountRange{0, std::numeric_limits<int32_t>::max()};
// With these bounds a stored level of 5 reads as 3 and one of -4 reads as -1, both noted as lossy.
constexpr Range kStarRange{-1, 3};

/// A value for a mend to show: scalars as written (shortened), containers by kind.
std::string Shown(const Json::Value& v) {
    if (v.is_object())
        return "an object";
    if (v.is_array())
        return "a list";
    // The replace handler keeps dump from throwing on text that is not valid UTF-8, so describing
    // a bad value cannot abort the read.
    std::string text = v.dump(-1, ' ', false, Json::Value::error_handler_t::replace);
    constexpr size_t kMax = 40;
    // Text over 40 bytes is cut to 37 plus three dots, which keeps a warning short however long
    // the stored value is.
    return text.size() > kMax ? text.substr(0, kMax - 3) + "..." : text;
}

/// The number a string holds when it holds exactly one finite number.
std::optional<double> NumberInString(const std::string& text) {
    double d = 0;
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, d);
    // The whole text must be consumed: "12" gives 12, while "12 ", "12abc" and the empty string
    // give nothing. from_chars also accepts "inf" and "nan", hence the finite check.
    if (res.ec != std::errc() || res.ptr != end || !std::isfinite(d))
        return std::nullopt;
    return d;
}

/// Reads the fields of one save object, noting every mend under the field's
/// path ("playerMusicDatas[2].musicStarLevel").
class SaveFieldReader {
  public:
    // `where` is only read when a field is noted: a million records build no paths.
    SaveFieldReader(const Json::Value& obj, SaveReadNotes* notes, std::string_view where)
        : m_Obj(obj), m_Notes(notes), m_Where(where) {}

    /// A missing key reads as 0, as it always has, but is noted: the file
    /// as read is kept, since a misspelt key ("coin") would otherwise be lost.
    int32_t Int(const char* key, int32_t newPlayer, Range range = kAnyInt) {
        const Json::Value* v = Member(key);
        if (!v) {
            NoteMissing(key, "0");
            return 0;
        }
        std::optional<double> n;
        bool fromString = false;
        if (v->is_number()) {
            // A double holds each int32_t exactly, so going through it loses nothing that can pass
            // the range check below, and 3.0 is accepted as 3.
            n = v->get<double>();
        } else if (v->is_string()) {
            n = NumberInString(v->get_ref<const std::string&>());
            fromString = n.has_value();
        }
        // Booleans, null, lists and objects leave n empty and end here, as do fractions such as
        // 2.5. Unlike a missing key, which reads as 0, these give newPlayer.
        if (!n || !std::isfinite(*n) || std::trunc(*n) != *n) {
            Note(key,
                 Shown(*v) + " is not a whole number; read as the new-player value " +
                     (newPlayer == kUnreadableField ? std::string("of the catalogue")
                                                    : std::to_string(newPlayer)),
                 true);
            // Returned before the range check, so a marker such as kUnreadableField gets through
            // unchanged whatever the field's range is.
            return newPlayer;
        }
        // The limits lie within int32_t, which is what makes the cast at the end well defined. A
        // Coin of 3000000000 becomes 2147483647 here.
        if (*n < range.lo || *n > range.hi) {
            const int32_t clamped = *n < range.lo ? range.lo : range.hi;
            Note(key,
                 Shown(*v) + " is out of its range " + std::to_string(range.lo) + ".." +
                     std::to_string(range.hi) + "; read as " + std::to_string(clamped),
                 true);
            return clamped;
        }
        // Not lossy, since "7" and 7 carry the same value. A string that was out of range has
        // already returned with the clamping note instead.
        if (fromString)
            Note(key, Shown(*v) + " is a number written as a string; read as its value", false);
        return static_cast<int32_t>(*n);
    }

    /// A missing key or null reads as the empty string.
    std::string String(const char* key) {
        const Json::Value* v = Member(key);
        if (!v)
            NoteMissing(key, "\"\"");
        // Null is accepted without a note, while an absent key has just been noted as missing.
        if (!v || v->is_null())
            return {};
        if (v->is_string())
            return v->get<std::string>();
        Note(key, Shown(*v) + " is not a text; read as the new-player value \"\"", true);
        return {};
    }

    /// The current song; null (as written for none) reads as none.
    std::optional<MusicData> Song(const char* key) {
        const Json::Value* v = Member(key);
        if (!v)
            NoteMissing(key, "the catalogue's first song");
        if (!v || v->is_null())
            return std::nullopt;
        if (v->is_object())
            return MusicData::FromJson(*v);
        Note(key, Shown(*v) + " is not a song record; the catalogue's first song stands in", true);
        return std::nullopt;
    }

    // T needs a static FromJson taking the element, the notes and its path. Elements that are not
    // objects are skipped, so the result can be shorter than the array and later records move up,
    // while warnings still give the index in the file.
    template <class T>
    std::vector<T> List(const char* key, const Json::Value& array) {
        std::vector<T> out;
        out.reserve(array.size());
        std::string where = Path(key);
        const size_t base = where.size();
        for (size_t i = 0; i < array.size(); ++i)
            Element(out, array[i], i, m_Notes, where, base);
        return out;
    }
    /// Element `index` of the list whose path is the first `base` bytes of
    /// `where`; the rest is rewritten in place: one buffer for a million records.
    template <class T>
    static void Element(std::vector<T>& out, const Json::Value& element, size_t index,
                        SaveReadNotes* notes, std::string& where, size_t base) {
        where.resize(base);
        where += '[';
        where += std::to_string(index);
        where += "].";
        // The path now ends in a dot, as in "playerActorDatas[3].", so the record's reader only
        // has to append its key. It is passed on as a view or reference, so the buffer must stay
        // unchanged until FromJson returns.
        if (element.is_object()) {
            out.push_back(T::FromJson(element, notes, where));
        } else if (notes) {
            where.pop_back();
            // Without its dot the path names the element itself. Dropping a record loses data, so
            // the notes turn lossy even though the rest of the list is kept.
            notes->warnings.push_back("save field " + where + ": " + Shown(element) +
                                      " is not a record; left out");
            notes->lossy = true;
        }
    }

  private:
    const Json::Value* Member(const char* key) const {
        auto it = m_Obj.find(key);
        return it == m_Obj.end() ? nullptr : &*it;
    }
    std::string Path(const char* key) const { return std::string(m_Where) + key; }
    void NoteMissing(const char* key, const char* readAs) {
        if (!m_Notes)
            return;
        m_Notes->lossy = true;
        // Indices are stripped so that one field missing from many records shares a single entry.
        // The first miss stores its full path and hint; later ones only raise the count, which
        // keeps the key search below from running for each record.
        auto& missing = m_Notes->missing[WithoutIndices(Path(key))];
        if (missing.count++ > 0)
            return;
        missing.firstPath = Path(key);
        missing.readAs = readAs;
        // A key written in another case is most likely this one, misspelt.
        const std::string wanted = Lower(key);
        for (auto it = m_Obj.begin(); it != m_Obj.end(); ++it) {
            if (Lower(it.key()) == wanted) {
                missing.hint = " (the save has \"" + it.key() + "\", which is not this key)";
                break;
            }
        }
    }
    static std::string Lower(std::string text) {
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The cast to unsigned char above is needed because tolower is undefined for negative
        // values other than EOF, which a plain char can hold for non-ASCII bytes.
        return text;
    }
    /// "playerMusicDatas[12].passed" as "playerMusicDatas[].passed".
    static std::string WithoutIndices(const std::string& path) {
        std::string out;
        out.reserve(path.size());
        bool inIndex = false;
        for (char c : path) {
            // Skips everything after '[' up to the ']', which is itself copied and ends the
            // skipping. Both brackets therefore stay and only the digits go.
            if (inIndex && c != ']')
                continue;
            inIndex = c == '[';
            out += c;
        }
        return out;
    }
    void Note(const char* key, const std::string& what, bool lossy) {
        if (!m_Notes)
            return;
        m_Notes->warnings.push_back("save field " + Path(key) + ": " + what);
        // Only ever raised: a later harmless note must not clear a loss recorded earlier.
        m_Notes->lossy = m_Notes->lossy || lossy;
    }

    // The reader owns neither the object, the notes nor the path, so all three must outlive it. It
    // is meant as a local for reading one object.
    const Json::Value& m_Obj;
    SaveReadNotes* m_Notes;
    std::string_view m_Where;
};

}  // namespace

// Turns the counted misses into one warning per field, for example "save field
// playerMusicDatas[0].passed: missing; read as 0 (missing from 12 records in all)". It must run
// after the last field is read, or counts would be incomplete; clearing the map keeps a second
// call from repeating the lines.
void SaveReadNotes::SayMissing() {
    for (const auto& [field, m] : missing) {
        std::string line =
            "save field " + m.firstPath + ": missing" + m.hint + "; read as " + m.readAs;
        if (m.count > 1)
            line += " (missing from " + std::to_string(m.count) + " records in all)";
        warnings.push_back(std::move(line));
    }
    missing.clear();
}

// A song whose unlock_state is not 0 starts at star level -1, others at 0. The remaining fields
// keep their defaults.
PlayerMusicData PlayerMusicData::New(const MusicData& song) {
    PlayerMusicData d;
    d.id = song.id;
    d.musicStarLevel = song.unlock_state != 0 ? -1 : 0;
    return d;
}

PlayerMusicData PlayerMusicData::FromJson(const Json::Value& obj, SaveReadNotes* notes,
                                          const std::string& where) {
    SaveFieldReader r(obj, notes, where);
    PlayerMusicData d;
    d.id = r.Int("id", 0);
    // An unreadable level gets a marker rather than a guess, because the right starting level
    // depends on the song's unlock_state, which the record does not hold.
    d.musicStarLevel = r.Int("musicStarLevel", kUnreadableField, kStarRange);
    d.musicMaxScoreNum = r.Int("musicMaxScoreNum", 0, kCountRange);
    d.musicListened = r.Int("musicListened", 0);
    d.passed = r.Int("passed", 0);
    return d;
}

// AppendJsonText writes the same record by hand for the save text. A field added or renamed here
// must change there and in FromJson too, in the same order.
Json::Writer PlayerMusicData::ToJson() const {
    Json::Writer j = Json::Writer::object();
    j["id"] = id;
    j["musicStarLevel"] = musicStarLevel;
    j["musicMaxScoreNum"] = musicMaxScoreNum;
    j["musicListened"] = musicListened;
    j["passed"] = passed;
    return j;
}

// Starting state shared by actor and food skins. An unlock_num of 0 means free: state 1 and
// already previewed. Otherwise the state is unlock_type plus 2, so type 1 gives 3, which keeps
// locked skins of type 0 and up clear of state 1.
void PlayerSkinData::Fill(PlayerSkinData& d, const SkinData& skin) {
    d.id = skin.id;
    const bool free = skin.unlock_num == 0;
    d.state = free ? 1 : Saturating::Add(skin.unlock_type, 2);
    d.previewed = free ? 1 : 0;
}

void PlayerSkinData::Read(PlayerSkinData& d, const Json::Value& obj, SaveReadNotes* notes,
                          const std::string& where) {
    SaveFieldReader r(obj, notes, where);
    d.id = r.Int("id", 0);
    d.state = r.Int("state", kUnreadableField);
    d.ad_count = r.Int("ad_count", 0, kCountRange);
    d.play_progress = r.Int("play_progress", 0, kCountRange);
    d.previewed = r.Int("previewed", 0);
}

Json::Writer PlayerSkinData::ToJson() const {
    Json::Writer j = Json::Writer::object();
    j["id"] = id;
    j["state"] = state;
    j["ad_count"] = ad_count;
    j["play_progress"] = play_progress;
    j["previewed"] = previewed;
    return j;
}

PlayerActorData PlayerActorData::New(const ActorData& skin) {
    PlayerActorData d;
    Fill(d, skin);
    return d;
}

PlayerActorData PlayerActorData::FromJson(const Json::Value& obj, SaveReadNotes* notes,
                                          const std::string& where) {
    PlayerActorData d;
    Read(d, obj, notes, where);
    return d;
}

PlayerFoodData PlayerFoodData::New(const FoodData& skin) {
    PlayerFoodData d;
    Fill(d, skin);
    return d;
}

PlayerFoodData PlayerFoodData::FromJson(const Json::Value& obj, SaveReadNotes* notes,
                                        const std::string& where) {
    PlayerFoodData d;
    Read(d, obj, notes, where);
    return d;
}

// Reads one song record ahead of the rest of the document. The path buffer is a member reused
// between calls, and notes collect here until PlayerData::FromJson takes them over. The caller
// supplies the index, which is used only for the path in warnings.
void SaveSongRecords::Read(size_t index, const Json::Value& element) {
    const std::string_view key = kKey;
    SaveFieldReader::Element(records, element, index, &notes, m_Where.assign(key), key.size());
}

std::optional<PlayerData> PlayerData::FromJson(const Json::Value& doc, std::string* error,
                                               SaveReadNotes* notes, SaveSongRecords* readAhead) {
    auto fail = [&](const char* why) -> std::optional<PlayerData> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // These structural checks are the only ones that reject a save. They run before anything is
    // read or moved, so on failure the notes and readAhead are left untouched.
    if (!doc.is_object())
        return fail("the save is not a JSON object");
    const Json::Value* songs = Json::ReadArray(doc, "playerMusicDatas");
    const Json::Value* actors = Json::ReadArray(doc, "playerActorDatas");
    const Json::Value* foods = Json::ReadArray(doc, "playerFoodDatas");
    if (!songs)
        return fail("the save has no \"playerMusicDatas\" list");
    if (!actors)
        return fail("the save has no \"playerActorDatas\" list");
    if (!foods)
        return fail("the save has no \"playerFoodDatas\" list");

    SaveFieldReader r(doc, notes, "");
    PlayerData d;
    // The second argument applies to an unreadable value, not a missing key: openEffectSound reads
    // as 1 when it holds text such as "on", but as 0 when absent.
    d.openEffectSound = r.Int("openEffectSound", 1);
    d.canListenLoopBGM = r.Int("canListenLoopBGM", 0);
    d.curMusicData = r.Song("curMusicData");
    d.Coin = r.Int("Coin", 0, kCountRange);
    // With records read ahead, the contents of the document's own list are ignored, though the
    // list must still be present. Their warnings are inserted at this point, where a direct read
    // would have put them.
    if (readAhead) {
        d.playerMusicDatas = std::move(readAhead->records);
        if (notes) {
            auto& w = readAhead->notes.warnings;
            notes->warnings.insert(notes->warnings.end(), std::make_move_iterator(w.begin()),
                                   std::make_move_iterator(w.end()));
            // merge moves only entries whose field is not yet in the target. Song record paths
            // contain "[]", so they cannot collide with the top-level fields read above.
            notes->missing.merge(readAhead->notes.missing);
            notes->lossy = notes->lossy || readAhead->notes.lossy;
        }
        readAhead->notes = {};
    } else {
        d.playerMusicDatas = r.List<PlayerMusicData>("playerMusicDatas", *songs);
    }
    d.playerActorDatas = r.List<PlayerActorData>("playerActorDatas", *actors);
    d.playerFoodDatas = r.List<PlayerFoodData>("playerFoodDatas", *foods);
    d.totalStarNum_Meower = r.Int("totalStarNum_Meower", 0, kCountRange);
    d.totalStarNum_KPop = r.Int("totalStarNum_KPop", 0, kCountRange);
    d.curUsingActorSkinId_Lf = r.Int("curUsingActorSkinId_Lf", 5001);
    d.curUsingActorSkinId_Rt = r.Int("curUsingActorSkinId_Rt", 5002);
    d.curUsingFoodSkinId = r.Int("curUsingFoodSkinId", 6001);
    d.signDay = r.Int("signDay", 0, kCountRange);
    d.getSignReward = r.Int("getSignReward", 0);
    d.lastLoginDay = r.String("lastLoginDay");
    d.guideState = r.Int("guideState", 1);
    d.winCount = r.Int("winCount", 0, kCountRange);
    d.hasRecommend = r.Int("hasRecommend", 0);
    d.hasRated = r.Int("hasRated", 0);
    d.userType = r.String("userType");
    d.numberOfSettlements = r.Int("numberOfSettlements", 0, kCountRange);
    if (notes)
        notes->SayMissing();
    return d;
}

std::string PlayerData::ToJsonText() const {
    auto list = [](const auto& records) {
        Json::Writer a = Json::Writer::array();
        for (const auto& r : records)
            a.push_back(r.ToJson());
        return a;
    };
    Json::Writer head = Json::Writer::object();
    head["openEffectSound"] = openEffectSound;
    head["canListenLoopBGM"] = canListenLoopBGM;
    // No current song is written as null, which Song reads back as none without a warning.
    head["curMusicData"] = curMusicData ? curMusicData->ToJson() : Json::Writer(nullptr);
    head["Coin"] = Coin;
    Json::Writer tail = Json::Writer::object();
    tail["playerActorDatas"] = list(playerActorDatas);
    tail["playerFoodDatas"] = list(playerFoodDatas);
    tail["totalStarNum_Meower"] = totalStarNum_Meower;
    tail["totalStarNum_KPop"] = totalStarNum_KPop;
    tail["curUsingActorSkinId_Lf"] = curUsingActorSkinId_Lf;
    tail["curUsingActorSkinId_Rt"] = curUsingActorSkinId_Rt;
    tail["curUsingFoodSkinId"] = curUsingFoodSkinId;
    tail["signDay"] = signDay;
    tail["getSignReward"] = getSignReward;
    tail["lastLoginDay"] = lastLoginDay;
    tail["guideState"] = guideState;
    tail["winCount"] = winCount;
    tail["hasRecommend"] = hasRecommend;
    tail["hasRated"] = hasRated;
    tail["userType"] = userType;
    tail["numberOfSettlements"] = numberOfSettlements;
    // The song records, a million with a large catalogue, are written as text:
    // as a document they would cost most of a second to build and dump. The
    // text is the document's dump, the records between the head and the tail.
    std::string text = Json::Dump(head);
    // Drops the closing brace of the head so that the record list and the tail continue the same
    // object. The comma that follows relies on the head having at least one member.
    text.pop_back();
    text += R"(,"playerMusicDatas":[)";
    // A record takes 73 bytes with its separator before any digits, so 90 leaves 17 for the five
    // numbers. Longer records still fit, at the cost of the string growing again.
    text.reserve(text.size() + playerMusicDatas.size() * 90);
    for (size_t i = 0; i < playerMusicDatas.size(); ++i) {
        if (i > 0)
            text += ',';
        playerMusicDatas[i].AppendJsonText(text);
    }
    text += "],";
    // Skips the tail's opening brace; its closing brace ends the whole document. The view refers
    // to a temporary that lives until the end of this statement, so it must not be kept in a
    // variable.
    text += std::string_view(Json::Dump(tail)).substr(1);
    return text;
}

void PlayerMusicData::AppendJsonText(std::string& out) const {
    const auto member = [&out](std::string_view key, int32_t value, char end) {
        // The longest value, -2147483648, takes 11 characters, so to_chars cannot run out of room
        // and its error code needs no check.
        char digits[12];
        const auto r = std::to_chars(digits, digits + sizeof digits, value);
        // Keys are copied without escaping, which holds only while they are plain names like the
        // ones below.
        out += '"';
        out += key;
        out += "\":";
        out.append(digits, r.ptr);
        out += end;
    };
    out += '{';
    member("id", id, ',');
    member("musicStarLevel", musicStarLevel, ',');
    member("musicMaxScoreNum", musicMaxScoreNum, ',');
    member("musicListened", musicListened, ',');
    member("passed", passed, '}');
}

}  // namespace DemoLogic
