/*
 * Turns story text into a Story and back, and draws weighted branches from an indexed story.
 * Reading passes through size, nesting and syntax checks before Reader walks the parsed tree, and
 * the caller gets either a complete story or an empty one with a single message. Reader and
 * WriteElement share one table of kind names, and their member names must match, since a field
 * written under one name and read under another would be lost. Null lists and empty lists stay
 * distinct in both directions.
 */
#include "story/StoryJson.h"

#include "engine/core/Format.h"
#include "engine/core/Parse.h"
#include "engine/data/ContentReader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <system_error>

namespace lk {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// Shared by the reading and the writing side, so both use the same spelling.
constexpr const char* kTypeMember = "objectTypeJsonParser";
constexpr const char* kValuesMember = "$values";

// What a tagged object or array is, by where it may stand in a story.
enum class Sort {
    Story,
    Element,
    Reward,
    MetaData,
    Vector,
    ElementArray,
    StringArray,
    RewardArray,
    MetaDataArray
};

// One row of the table, read both ways: FindKind goes from tag to row, and the two TagOf functions
// go from sort or kind to tag.
struct KindName {
    const char* tag;
    Sort sort;
    StoryKind kind;  // elements only
};

// The only names a story file may use. Nothing is ever built from a name outside this table.
const KindName kKinds[] = {
    {"lairkeep.story.Story, lairkeep_story", Sort::Story, StoryKind::Element},
    {"lairkeep.story.StoryElement, lairkeep_story", Sort::Element, StoryKind::Element},
    {"lairkeep.story.TextElement, lairkeep_story", Sort::Element, StoryKind::Text},
    {"lairkeep.story.ChoiceElement, lairkeep_story", Sort::Element, StoryKind::Choice},
    {"lairkeep.story.EndElement, lairkeep_story", Sort::Element, StoryKind::End},
    {"lairkeep.story.RewardElement, lairkeep_story", Sort::Element, StoryKind::Reward},
    {"lairkeep.story.DecisionElement, lairkeep_story", Sort::Element, StoryKind::Decision},
    {"lairkeep.story.LinkedElement, lairkeep_story", Sort::Element, StoryKind::Linked},
    {"lairkeep.story.OptionElement, lairkeep_story", Sort::Element, StoryKind::Option},
    {"lairkeep.story.WeightedLink, lairkeep_story", Sort::Element, StoryKind::WeightedLink},
    {"lairkeep.story.CostElement, lairkeep_story", Sort::Element, StoryKind::Cost},
    {"lairkeep.story.ConditionElement, lairkeep_story", Sort::Element, StoryKind::Condition},
    {"lairkeep.story.ChallengeElement, lairkeep_story", Sort::Element, StoryKind::Challenge},
    {"lairkeep.story.Reward, lairkeep_story", Sort::Reward, StoryKind::Element},
    {"lairkeep.story.StoryMetaData, lairkeep_story", Sort::MetaData, StoryKind::Element},
    {"lairkeep.story.PseudoVector3, lairkeep_story", Sort::Vector, StoryKind::Element},
    {"lairkeep.story.StoryElement[], lairkeep_story", Sort::ElementArray, StoryKind::Element},
    {"string[], lairkeep_story", Sort::StringArray, StoryKind::Element},
    {"lairkeep.story.Reward[], lairkeep_story", Sort::RewardArray, StoryKind::Element},
    {"lairkeep.story.StoryMetaData[], lairkeep_story", Sort::MetaDataArray, StoryKind::Element},
};

// Matches the whole tag exactly, including the part after the comma; null means an unknown name.
// The row returned is static, so the pointer stays good.
const KindName* FindKind(const std::string& tag) {
    for (const KindName& k : kKinds)
        if (tag == k.tag) return &k;
    return nullptr;
}

// Twelve rows share Sort::Element, so the sort alone cannot choose among them and gives an empty
// tag; elements go through the overload for StoryKind.
const char* TagOf(Sort sort) {
    for (const KindName& k : kKinds)
        if (k.sort == sort && sort != Sort::Element) return k.tag;
    return "";
}

// The sort test is needed because the rows for stories, rewards and lists also carry
// StoryKind::Element. The fallback is row 1, the plain StoryElement, so that row must keep its
// place in the table.
const char* TagOf(StoryKind kind) {
    for (const KindName& k : kKinds)
        if (k.sort == Sort::Element && k.kind == kind) return k.tag;
    return kKinds[1].tag;
}

const char* SortName(Sort sort) {
    switch (sort) {
        case Sort::Story:
            return "a story";
        case Sort::Element:
            return "an element";
        case Sort::Reward:
            return "a reward";
        case Sort::MetaData:
            return "a metadata entry";
        case Sort::Vector:
            return "a position";
        case Sort::ElementArray:
            return "a list of elements";
        case Sort::StringArray:
            return "a list of ids";
        case Sort::RewardArray:
            return "a list of rewards";
        case Sort::MetaDataArray:
            return "a list of metadata";
    }
    // Reached only by a value outside the enum, as each sort returns above.
    return "something else";
}

// A text from the file, safe to print in a message: short and without control characters.
std::string Quoted(const std::string& s) {
    constexpr size_t kShown = 60;
    // The limit counts bytes. With a three-byte character at bytes 59 to 61, byte 60 is a
    // continuation byte, so the loop steps back to 59 and the whole character is left out.
    size_t shown = std::min(s.size(), kShown);
    // Cut before a character, not inside one.
    while (shown < s.size() && shown > 0 && (static_cast<unsigned char>(s[shown]) & 0xc0) == 0x80) --shown;
    std::string out = "\"";
    for (size_t i = 0; i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
    }
    if (shown < s.size()) out += "...";
    return out + "\"";
}

// The deepest nesting of objects and arrays in the text, counting brackets outside strings, so
// that a file of ten thousand nested arrays is refused before the parser builds any of it.
int NestingDepth(const std::string& text) {
    // A plain scan that does not check that brackets match; the parser judges that later.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string and a bracket after it is still text.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > deepest) deepest = depth;
            // One level too many already answers the caller's question, so the rest of the text is
            // not scanned.
            if (deepest > kMaxStoryDepth) return deepest;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return deepest;
}

// The largest magnitude that still rounds to a finite float.
constexpr double kFloatLimit = 0x1.ffffffp+127;

// Walks the parsed tree and fills the story structures. Each reading method returns false after
// recording a message through Fail, and callers pass the false upward at once. `where` is the path
// of the value being read, such as "storyElements[3].rewards[0]", and is empty at the root.
class Reader {
  public:
    std::string error;

    // Returns false so that a caller can record and return in one statement. The first message is
    // kept, since it names the place where reading actually stopped.
    bool Fail(const std::string& where, const std::string& what) {
        if (error.empty()) error = where.empty() ? what : where + ": " + what;
        return false;
    }

    // The kind an object names, checked against what belongs at `where`. A record with no name is
    // the record its place expects; an element must name its kind.
    bool Tag(const json& obj, const std::string& where, Sort expected, const KindName*& found) {
        // `found` stays null when a record other than an element leaves its name out, and the call
        // still succeeds. With Sort::Element, success means `found` is set, which Element relies
        // on.
        found = nullptr;
        auto it = obj.find(kTypeMember);
        if (it == obj.end() || it->is_null()) {
            if (expected == Sort::Element)
                return Fail(where, std::string("the element names no kind (") + kTypeMember + ")");
            return true;
        }
        const std::string at = where.empty() ? kTypeMember : where + "." + kTypeMember;
        if (!it->is_string()) return Fail(at, "expected the name of a kind");
        const std::string& tag = it->get_ref<const std::string&>();
        found = FindKind(tag);
        if (!found) return Fail(at, "unknown kind " + Quoted(tag));
        // A known name in the wrong place is refused as well: a Reward tag among the story
        // elements gives "is a reward, but an element belongs here".
        if (found->sort != expected)
            return Fail(at, Quoted(tag) + " is " + SortName(found->sort) + ", but " + SortName(expected) +
                                " belongs here");
        return true;
    }

    // For records whose shape follows from their place, so the row that Tag finds is not needed
    // afterwards.
    bool Object(const json& v, const std::string& where, Sort expected) {
        if (!v.is_object()) return Fail(where, std::string("expected ") + SortName(expected));
        const KindName* k = nullptr;
        return Tag(v, where, expected, k);
    }

    // Builds the path for messages: "storyElements[3]" and "id" give "storyElements[3].id", and at
    // the root the name stands alone.
    static std::string Field(const std::string& where, const char* name) {
        return where.empty() ? name : where + "." + name;
    }

    // A missing member and a null both read as an empty text; a number or other value is an error
    // and is not converted.
    bool String(const json& obj, const char* name, const std::string& where, std::string& out) {
        auto it = obj.find(name);
        if (it == obj.end() || it->is_null()) {
            out.clear();
            return true;
        }
        if (!it->is_string()) return Fail(Field(where, name), "expected a text");
        out = it->get_ref<const std::string&>();
        return true;
    }

    // A missing member reads as 0, but unlike String a null is refused. `lo` and `hi` must fit an
    // int, as the result is cast to one, and `hi` must not be negative because it is also compared
    // as unsigned.
    bool Int(const json& obj, const char* name, const std::string& where, int& out, int64_t lo = INT32_MIN,
             int64_t hi = INT32_MAX) {
        out = 0;
        auto it = obj.find(name);
        if (it == obj.end()) return true;
        const std::string at = Field(where, name);
        const json& v = *it;
        int64_t value = 0;
        // Tested first because the library counts unsigned values as integers too. Read as
        // int64_t, 18446744073709551615 would turn into -1 and slip past the upper bound.
        if (v.is_number_unsigned()) {
            const uint64_t u = v.get<uint64_t>();
            if (u > static_cast<uint64_t>(hi))
                return Fail(at, Format("{0} is out of range", u) + Range(lo, hi));
            value = static_cast<int64_t>(u);
        } else if (v.is_number_integer()) {
            value = v.get<int64_t>();
        } else if (v.is_number_float()) {
            // Whole numbers written as decimals are taken, so 3.0 reads as 3 while 3.5 is refused.
            // The range is checked before the cast, because casting a double that does not fit is
            // undefined.
            const double d = v.get<double>();
            if (std::floor(d) != d) return Fail(at, Format("expected a whole number, not {0}", d));
            if (d < static_cast<double>(lo) || d > static_cast<double>(hi))
                return Fail(at, Format("{0} is out of range", d) + Range(lo, hi));
            value = static_cast<int64_t>(d);
        } else {
            return Fail(at, "expected a whole number");
        }
        // Still needed for the integer branches: the signed one has checked nothing yet, and the
        // unsigned one only the upper bound.
        if (value < lo || value > hi) return Fail(at, Format("{0} is out of range", value) + Range(lo, hi));
        out = static_cast<int>(value);
        return true;
    }

    static std::string Range(int64_t lo, int64_t hi) {
        return Format(" (a whole number from {0} to {1})", lo, hi);
    }

    // Missing reads as 0 and null is refused, as in Int. Whole numbers are accepted too.
    bool Float(const json& obj, const char* name, const std::string& where, float& out) {
        out = 0;
        auto it = obj.find(name);
        if (it == obj.end()) return true;
        const std::string at = Field(where, name);
        if (!it->is_number()) return Fail(at, "expected a number");
        const double d = it->get<double>();
        // Compared as a double before narrowing, since a larger value would become infinite as a
        // float. The negated form also refuses NaN, for which each comparison is false.
        if (!(std::fabs(d) < kFloatLimit)) return Fail(at, "the number is out of range");
        out = static_cast<float>(d);
        return true;
    }

    // Missing reads as false; 0, 1 and null are not accepted in place of a boolean.
    bool Bool(const json& obj, const char* name, const std::string& where, bool& out) {
        out = false;
        auto it = obj.find(name);
        if (it == obj.end()) return true;
        if (!it->is_boolean()) return Fail(Field(where, name), "expected true or false");
        out = it->get<bool>();
        return true;
    }

    // The entries of a wrapped array ({"objectTypeJsonParser": ..., "$values": [...]}); a plain
    // array is taken as well. Null when the file says null or leaves the member out.
    bool Array(const json& obj, const char* name, const std::string& where, Sort sort, const json*& values) {
        // On success `values` either is null or points into the parsed document, so it must not be
        // used after that document is gone. Callers read the null as no list, which differs from a
        // list with no entries.
        values = nullptr;
        auto it = obj.find(name);
        if (it == obj.end() || it->is_null()) return true;
        const std::string at = Field(where, name);
        // A plain array carries no tag, so its sort cannot be checked here; the entries are still
        // checked one by one by the caller.
        if (it->is_array()) {
            values = &*it;
            return true;
        }
        if (!it->is_object()) return Fail(at, std::string("expected ") + SortName(sort));
        const KindName* k = nullptr;
        if (!Tag(*it, at, sort, k)) return false;
        auto v = it->find(kValuesMember);
        if (v == it->end() || !v->is_array())
            return Fail(at, std::string("expected its entries under \"") + kValuesMember + "\"");
        values = &*v;
        return true;
    }

    // `out` has no value for a null or missing list and an empty vector for an empty one. Ids
    // writes the same difference back.
    bool Strings(const json& obj, const char* name, const std::string& where,
                 std::optional<std::vector<std::string>>& out) {
        out.reset();
        const json* values = nullptr;
        if (!Array(obj, name, where, Sort::StringArray, values)) return false;
        if (!values) return true;
        out.emplace();
        out->reserve(values->size());
        for (size_t i = 0; i < values->size(); ++i) {
            const json& v = (*values)[i];
            // A null entry becomes an empty id and not a gap, so the later entries keep their
            // positions.
            if (v.is_null()) {
                out->emplace_back();
            } else if (v.is_string()) {
                out->push_back(v.get<std::string>());
            } else {
                return Fail(Format("{0}[{1}]", Field(where, name), i), "expected an id (a text)");
            }
        }
        return true;
    }

    // A missing or null position gives the default one. The chain stops at the first bad
    // coordinate, which is the one the message names.
    bool Vector(const json& obj, const std::string& where, PseudoVector3& out) {
        out = {};
        auto it = obj.find("editorPos");
        if (it == obj.end() || it->is_null()) return true;
        const std::string at = Field(where, "editorPos");
        return Object(*it, at, Sort::Vector) && Float(*it, "x", at, out.x) && Float(*it, "y", at, out.y) &&
               Float(*it, "z", at, out.z);
    }

    // An entry that fails leaves the ones before it in `out`; that is harmless because the whole
    // story is dropped on failure.
    bool MetaData(const json& obj, const std::string& where, std::optional<std::vector<StoryMetaData>>& out) {
        out.reset();
        const json* values = nullptr;
        if (!Array(obj, "metadata", where, Sort::MetaDataArray, values)) return false;
        if (!values) return true;
        out.emplace();
        for (size_t i = 0; i < values->size(); ++i) {
            const std::string at = Format("{0}[{1}]", Field(where, "metadata"), i);
            StoryMetaData m;
            const json& v = (*values)[i];
            if (!Object(v, at, Sort::MetaData) || !String(v, "id", at, m.id) ||
                !String(v, "value", at, m.value))
                return false;
            out->push_back(std::move(m));
        }
        return true;
    }

    bool Rewards(const json& obj, const std::string& where, std::optional<std::vector<Reward>>& out) {
        out.reset();
        const json* values = nullptr;
        if (!Array(obj, "rewards", where, Sort::RewardArray, values)) return false;
        if (!values) return true;
        out.emplace();
        for (size_t i = 0; i < values->size(); ++i) {
            const std::string at = Format("{0}[{1}]", Field(where, "rewards"), i);
            const json& v = (*values)[i];
            Reward r;
            // Read as an int limited to 0 and 1 before the cast, so a number outside that range
            // never becomes a RewardType. A missing type reads as 0.
            int type = 0;
            if (!Object(v, at, Sort::Reward) || !Int(v, "rewardType", at, type, 0, 1) ||
                !Float(v, "magnitude", at, r.magnitude))
                return false;
            r.rewardType = static_cast<RewardType>(type);
            out->push_back(r);
        }
        return true;
    }

    // A new StoryKind needs a case here and a row in kKinds, and its own fields belong in both
    // Element and WriteElement. Without a case the result is null.
    static std::shared_ptr<StoryElement> Make(StoryKind kind) {
        switch (kind) {
            case StoryKind::Element:
                return std::make_shared<StoryElement>();
            case StoryKind::Text:
                return std::make_shared<TextElement>();
            case StoryKind::Choice:
                return std::make_shared<ChoiceElement>();
            case StoryKind::End:
                return std::make_shared<EndElement>();
            case StoryKind::Reward:
                return std::make_shared<RewardElement>();
            case StoryKind::Decision:
                return std::make_shared<DecisionElement>();
            case StoryKind::Linked:
                return std::make_shared<LinkedElement>();
            case StoryKind::Option:
                return std::make_shared<OptionElement>();
            case StoryKind::WeightedLink:
                return std::make_shared<WeightedLink>();
            case StoryKind::Cost:
                return std::make_shared<CostElement>();
            case StoryKind::Condition:
                return std::make_shared<ConditionElement>();
            case StoryKind::Challenge:
                return std::make_shared<ChallengeElement>();
        }
        return nullptr;
    }

    // Reads one element: its tag picks the class, the common fields come first, then those of the
    // class. Null means failure. A null entry in the list is also refused, since it is not an
    // object.
    std::shared_ptr<StoryElement> Element(const json& v, const std::string& at) {
        if (!v.is_object()) {
            Fail(at, "expected an element");
            return nullptr;
        }
        const KindName* k = nullptr;
        if (!Tag(v, at, Sort::Element, k)) return nullptr;
        std::shared_ptr<StoryElement> e = Make(k->kind);
        if (!e || !String(v, "id", at, e->id) || !Vector(v, at, e->editorPos) ||
            !MetaData(v, at, e->metadata))
            return nullptr;
        // The casts below are separate tests, not a chain of else, so an object that is an
        // instance of several of these classes gets the fields of each. Once `ok` is false the
        // remaining reads are skipped.
        bool ok = true;
        if (auto* t = dynamic_cast<TextElement*>(e.get()))
            ok = ok && String(v, "title", at, t->title) && String(v, "bodyText", at, t->bodyText);
        if (auto* c = dynamic_cast<ChoiceElement*>(e.get())) ok = ok && Strings(v, "options", at, c->options);
        if (auto* r = dynamic_cast<RewardElement*>(e.get()))
            ok = ok && Rewards(v, at, r->rewards) && String(v, "uniqueReward", at, r->uniqueReward);
        if (auto* d = dynamic_cast<DecisionElement*>(e.get()))
            ok = ok && Strings(v, "options", at, d->options);
        if (auto* l = dynamic_cast<LinkedElement*>(e.get()))
            ok = ok && String(v, "linkedID", at, l->linkedID);
        if (auto* o = dynamic_cast<OptionElement*>(e.get())) ok = ok && String(v, "title", at, o->title);
        // A weight below 0 would run the draw backwards; the editor keeps weights at 0 or more.
        if (auto* w = dynamic_cast<WeightedLink*>(e.get()))
            ok = ok && Int(v, "probability", at, w->probability, 0, INT32_MAX);
        if (auto* c = dynamic_cast<CostElement*>(e.get())) ok = ok && Int(v, "cost", at, c->cost);
        if (auto* c = dynamic_cast<ConditionElement*>(e.get())) {
            // Int leaves 0 here when it fails or is not reached, so the cast below gets a value
            // from 0 to 4 in each case.
            int condition = 0;
            ok = ok && String(v, "variableID", at, c->variableID) &&
                 Int(v, "condition", at, condition, 0, 4) && Int(v, "checkValue", at, c->checkValue) &&
                 Bool(v, "variableDriven", at, c->variableDriven) &&
                 String(v, "checkVarID", at, c->checkVarID);
            c->condition = static_cast<ConditionElement::VarCondition>(condition);
        }
        if (auto* c = dynamic_cast<ChallengeElement*>(e.get())) {
            ok = ok && String(v, "playerVar", at, c->playerVar) && String(v, "enemyVar", at, c->enemyVar) &&
                 Bool(v, "playerUseVar", at, c->playerUseVar) && Bool(v, "enemyUseVar", at, c->enemyUseVar) &&
                 Int(v, "playerCount", at, c->playerCount) && Int(v, "enemyCount", at, c->enemyCount) &&
                 String(v, "successID", at, c->successID) && String(v, "failID", at, c->failID) &&
                 String(v, "retreatID", at, c->retreatID);
        }
        return ok ? e : nullptr;
    }

    // A story without an element list is still read successfully, with no elements; whether it can
    // be played is a question for ValidateStory.
    bool Story(const json& root, lk::Story& out) {
        if (!root.is_object()) return Fail("", "the file holds no story (expected an object)");
        const KindName* k = nullptr;
        if (!Tag(root, "", Sort::Story, k) || !String(root, "storyName", "", out.storyName) ||
            !String(root, "startID", "", out.startID))
            return false;
        const json* values = nullptr;
        if (!Array(root, "storyElements", "", Sort::ElementArray, values)) return false;
        if (!values) return true;
        // Checked before reserving memory or building an element, so an oversized list costs no
        // more than its parsing.
        if (values->size() > kMaxStoryElements)
            return Fail("storyElements", Format("{0} elements, more than the {1} a story may hold",
                                                values->size(), kMaxStoryElements));
        out.storyElements.reserve(values->size());
        for (size_t i = 0; i < values->size(); ++i) {
            auto e = Element((*values)[i], Format("storyElements[{0}]", i));
            // One bad element refuses the whole file, since links from other elements might lead
            // to it.
            if (!e) return false;
            out.storyElements.push_back(std::move(e));
        }
        return true;
    }
};

// A float written as the shortest decimal that reads back as the same float ("0.1", not
// "0.10000000149011612"); a value that is not finite is written as 0, which still reads.
ordered_json FloatValue(float f) {
    // JSON has no form for infinity or NaN, and the library would write null, which Float refuses
    // when the file is read again.
    if (!std::isfinite(f)) return 0.0;
    // The float is printed in its shortest form and parsed as a double, and that double is stored.
    // For 0.1f the text is "0.1", so the file holds 0.1; widening the float directly would give
    // the long form.
    const std::string text = fmt::format("{}", f);
    double d = 0;
    const auto [p, ec] = FloatFromChars(text.data(), text.data() + text.size(), d);
    if (ec != std::errc()) d = static_cast<double>(f);
    (void)p;
    return d;
}

// ordered_json keeps the order of insertion, so the tag added here is the first member of each
// object in the file.
ordered_json Tagged(const char* tag) {
    ordered_json o = ordered_json::object();
    o[kTypeMember] = tag;
    return o;
}

// Gives the object form that Reader::Array unpacks: the tag of the list, then the entries under
// "$values".
ordered_json Wrapped(Sort sort, ordered_json values) {
    ordered_json o = Tagged(TagOf(sort));
    o[kValuesMember] = std::move(values);
    return o;
}

ordered_json Ids(const std::optional<std::vector<std::string>>& ids) {
    // No list is written as null and an empty list as a wrapped empty array, so Strings restores
    // the same state.
    if (!ids) return nullptr;
    ordered_json values = ordered_json::array();
    for (const std::string& id : *ids) values.push_back(id);
    return Wrapped(Sort::StringArray, std::move(values));
}

// The counterpart of Reader::Element: a field added here must be read there, and the other way
// round. The order of the assignments is the order of the members in the file.
ordered_json WriteElement(const StoryElement& e) {
    ordered_json o = Tagged(TagOf(e.Kind()));
    o["id"] = e.id;
    ordered_json pos = Tagged(TagOf(Sort::Vector));
    pos["x"] = FloatValue(e.editorPos.x);
    pos["y"] = FloatValue(e.editorPos.y);
    pos["z"] = FloatValue(e.editorPos.z);
    o["editorPos"] = std::move(pos);
    if (e.metadata) {
        ordered_json values = ordered_json::array();
        for (const StoryMetaData& m : *e.metadata) {
            ordered_json entry = Tagged(TagOf(Sort::MetaData));
            entry["id"] = m.id;
            entry["value"] = m.value;
            values.push_back(std::move(entry));
        }
        o["metadata"] = Wrapped(Sort::MetaDataArray, std::move(values));
    } else {
        o["metadata"] = nullptr;
    }
    // Separate tests as in the reader, so an object matching several classes writes the fields of
    // each.
    if (auto* t = dynamic_cast<const TextElement*>(&e)) {
        o["title"] = t->title;
        o["bodyText"] = t->bodyText;
    }
    if (auto* c = dynamic_cast<const ChoiceElement*>(&e)) o["options"] = Ids(c->options);
    if (auto* r = dynamic_cast<const RewardElement*>(&e)) {
        if (r->rewards) {
            ordered_json values = ordered_json::array();
            for (const Reward& reward : *r->rewards) {
                ordered_json entry = Tagged(TagOf(Sort::Reward));
                // Written as its number, which the reader accepts only from 0 to 1; a new reward
                // type needs that range widened.
                entry["rewardType"] = static_cast<int>(reward.rewardType);
                entry["magnitude"] = FloatValue(reward.magnitude);
                values.push_back(std::move(entry));
            }
            o["rewards"] = Wrapped(Sort::RewardArray, std::move(values));
        } else {
            o["rewards"] = nullptr;
        }
        o["uniqueReward"] = r->uniqueReward;
    }
    if (auto* d = dynamic_cast<const DecisionElement*>(&e)) o["options"] = Ids(d->options);
    if (auto* l = dynamic_cast<const LinkedElement*>(&e)) o["linkedID"] = l->linkedID;
    if (auto* op = dynamic_cast<const OptionElement*>(&e)) o["title"] = op->title;
    if (auto* w = dynamic_cast<const WeightedLink*>(&e)) o["probability"] = w->probability;
    if (auto* c = dynamic_cast<const CostElement*>(&e)) o["cost"] = c->cost;
    if (auto* c = dynamic_cast<const ConditionElement*>(&e)) {
        o["variableID"] = c->variableID;
        // Also stored as a number; the reader takes 0 to 4.
        o["condition"] = static_cast<int>(c->condition);
        o["checkValue"] = c->checkValue;
        o["variableDriven"] = c->variableDriven;
        o["checkVarID"] = c->checkVarID;
    }
    if (auto* c = dynamic_cast<const ChallengeElement*>(&e)) {
        o["playerVar"] = c->playerVar;
        o["enemyVar"] = c->enemyVar;
        o["playerUseVar"] = c->playerUseVar;
        o["enemyUseVar"] = c->enemyUseVar;
        o["playerCount"] = c->playerCount;
        o["enemyCount"] = c->enemyCount;
        o["successID"] = c->successID;
        o["failID"] = c->failID;
        o["retreatID"] = c->retreatID;
    }
    return o;
}

}  // namespace

// The checks run from cheap to costly, and each depends on the one before: the size bounds the
// scan, and the nesting bound protects the parser and the walk from very deep input.
bool ReadStoryJson(const std::string& text, Story& out, std::string& error) {
    // Cleared first, so that after a failure the caller holds an empty story and not the previous
    // one.
    out = Story{};
    error.clear();
    if (text.size() > kMaxStoryFileBytes) {
        error = Format("the file is larger than {0} bytes", kMaxStoryFileBytes);
        return false;
    }
    if (NestingDepth(text) > kMaxStoryDepth) {
        error = Format("objects and lists are nested deeper than {0} levels", kMaxStoryDepth);
        return false;
    }
    // The last argument turns exceptions off: bad syntax gives a discarded value instead, and
    // JsonErrorAt then works out the message from the text.
    const json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        error = JsonErrorAt(text);
        return false;
    }
    Reader reader;
    // Filled apart from `out`, which receives it only when the whole story has been read.
    Story story;
    if (!reader.Story(root, story)) {
        error = reader.error;
        return false;
    }
    out = std::move(story);
    return true;
}

// Null elements are left out. With `indented` false the indent is -1, which puts the whole story
// on one line.
std::string WriteStoryJson(const Story& story, bool indented) {
    ordered_json root = Tagged(TagOf(Sort::Story));
    root["storyName"] = story.storyName;
    root["startID"] = story.startID;
    ordered_json values = ordered_json::array();
    for (const auto& e : story.storyElements)
        if (e) values.push_back(WriteElement(*e));
    root["storyElements"] = Wrapped(Sort::ElementArray, std::move(values));
    // Text typed in the editor may hold bytes that are not UTF-8; they are written as U+FFFD
    // rather than stopping the save.
    return root.dump(indented ? 2 : -1, ' ', false, ordered_json::error_handler_t::replace);
}

// Build the index again after adding, removing or renaming elements, as it does not follow later
// changes to the story.
StoryIndex IndexStory(const Story& story) {
    StoryIndex index;
    for (const auto& e : story.storyElements)
        if (e) index.emplace(e->id, e);  // the first of a repeated id wins
    return index;
}

// Picks a link with a chance proportional to its weight, where `u` is a draw from 0 to 1. With
// weights 1 and 3 the sum is 4: u = 0.25 gives r = 1 and takes the first link; u = 0.5 gives r =
// 2, which passes the first, leaves 1 and takes the second.
const WeightedLink* DrawBranch(const DecisionElement& decision, const StoryIndex& elements, float u) {
    std::vector<const WeightedLink*> links;
    if (decision.options) {
        for (const std::string& id : *decision.options) {
            auto it = elements.find(id);
            // Options that name a missing element or one that is not a WeightedLink are ignored
            // and add nothing to the sum. An id listed twice counts twice.
            if (it == elements.end()) continue;
            if (auto* w = StoryAs<WeightedLink>(it->second.get())) links.push_back(w);
        }
    }
    if (links.empty()) return nullptr;
    float sum = 0;
    for (const WeightedLink* w : links) sum += static_cast<float>(w->probability);
    // Written as a negation so that NaN becomes 0 along with negative values.
    if (!(u >= 0)) u = 0;
    if (u > 1) u = 1;
    float r = u * sum;
    // Subtracting each weight that is passed makes `r` relative to the next link. When all weights
    // are 0, so is `r`, and the first link is taken.
    for (const WeightedLink* w : links) {
        const float weight = static_cast<float>(w->probability);
        if (r <= weight) return w;
        r -= weight;
    }
    // Rounding left r above the last weight: the last branch that could be drawn at all.
    for (auto it = links.rbegin(); it != links.rend(); ++it)
        if ((*it)->probability > 0) return *it;
    return links.front();
}

}  // namespace lk
