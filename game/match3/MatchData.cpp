/*
 * Turns the parsed match3.json into a MatchContent, stopping at the first problem with a message
 * that names the field. ContentReader fetches the typed fields and remembers a failure, so its
 * state is checked after each batch of reads; the range checks come after that, once the values
 * are known to be present. Booleans go through Flag and colours through ParseHexColour, and piece
 * pictures are checked against the names in MatchIcons.
 */
#include "game/match3/MatchData.h"

#include "engine/data/ContentReader.h"
#include "game/match3/MatchIcons.h"

#include <cctype>
#include <charconv>
#include <set>

namespace lk {

using nlohmann::json;

namespace {
constexpr const char* kFile = "match3.json";

bool Flag(const json& obj, const std::string& field, const std::string& where, bool& out,
          std::string& error) {
    // The key is tested before the lookup because operator[] on a const json object must not be
    // given a missing key. Numbers such as 0 or 1 are refused rather than converted.
    if (!obj.is_object() || !obj.contains(field) || !obj[field].is_boolean()) {
        error = std::string(kFile) + ": " + where + "." + field + ": expected true or false";
        return false;
    }
    out = obj[field].get<bool>();
    return true;
}
}  // namespace

bool ParseHexColour(const std::string& text, Color& out) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return false;
    uint32_t v = 0;
    const char* first = text.data() + 1;
    const char* last = text.data() + text.size();
    for (const char* p = first; p != last; ++p)
        if (!std::isxdigit(static_cast<unsigned char>(*p))) return false;
    auto [end, ec] = std::from_chars(first, last, v, 16);
    if (ec != std::errc() || end != last) return false;
    // With eight digits the last two are the alpha: "#ff800080" gives the colour 0xff8000 and an
    // alpha of 128 / 255, about 0.5. `out` is written only here, so a refused text leaves it
    // alone.
    if (text.size() == 7)
        out = Color::RGB(v);
    else
        out = Color::RGB(v >> 8, static_cast<float>(v & 0xff) / 255.0f);
    return true;
}

bool ReadMatchContent(const json& root, MatchContent& out, std::string& error) {
    // Starting from the defaults drops whatever `out` held, so after a failure it holds defaults
    // plus the fields read so far; a caller must not go on using it.
    out = MatchContent{};
    ContentReader r(kFile, root);
    const json& board = r.Object(root, "board", "");
    const json& input = r.Object(root, "input", "");
    const json& tiers = r.Array(root, "comboTierColours", "");
    const json& types = r.Array(root, "pieceTypes", "");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    auto fail = [&](const std::string& field, const std::string& what) {
        error = std::string(kFile) + ": " + field + ": " + what;
        return false;
    };
    out.rows = r.Int(board, "rows", "board");
    out.columns = r.Int(board, "columns", "board");
    out.cellSize = r.Number(board, "cellSize", "board");
    const json& centre = r.Object(board, "centre", "board");
    // The point is read only if the "centre" object was found; otherwise the check below reports
    // the earlier error.
    if (r.Ok()) out.boardCentre = r.Point(centre, "board.centre");
    out.dragThreshold = r.Number(input, "dragThreshold", "input");
    out.pixelsPerUnit = r.Number(input, "pixelsPerUnit", "input");
    if (!r.Ok()) {
        error = r.Error();
        return false;
    }
    if (!Flag(input, "dragMode", "input", out.dragMode, error) ||
        !Flag(input, "swapBack", "input", out.swapBack, error) ||
        !Flag(input, "diagonalMatches", "input", out.diagonalMatches, error))
        return false;
    // The board code measures both axes with a single side length, so rows and columns must agree.
    if (out.rows != out.columns)
        return fail("board.columns", "the board must be square (" + std::to_string(out.rows) + " rows, " +
                                         std::to_string(out.columns) + " columns)");
    if (out.rows < kMinMatchBoard || out.rows > kMaxMatchBoard)
        return fail("board.rows", "expected " + std::to_string(kMinMatchBoard) + " to " +
                                      std::to_string(kMaxMatchBoard) + " rows");
    // Written as a negated range so that a NaN, which fails every comparison, is refused as well.
    if (!(out.cellSize >= 16 && out.cellSize <= 400))
        return fail("board.cellSize", "expected 16 to 400 pixels");
    if (!(out.dragThreshold > 0)) return fail("input.dragThreshold", "expected a distance above 0");
    if (!(out.pixelsPerUnit > 0)) return fail("input.pixelsPerUnit", "expected a size above 0");
    // The threshold is in world units and the cell in canvas pixels, so it is converted first: 1.2
    // * 50 = 60 pixels passes against a cell of 120, whose limit is 240.
    if (out.dragThreshold * out.pixelsPerUnit >= out.cellSize * 2)
        return fail("input.dragThreshold", "the pointer could never leave a piece by that much");

    if (tiers.empty()) return fail("comboTierColours", "needs at least one colour");
    for (size_t i = 0; i < tiers.size(); ++i) {
        Color c;
        if (!tiers[i].is_string() || !ParseHexColour(tiers[i].get<std::string>(), c))
            return fail("comboTierColours[" + std::to_string(i) + "]", "expected a colour \"#rrggbb\"");
        out.comboTierColours.push_back(c);
    }

    // The first fill keeps a cell from repeating its left neighbour or the piece placed before it,
    // which can rule out two types; a third always leaves a choice.
    if (types.size() < 3) return fail("pieceTypes", "needs at least three piece types to fill a board");
    std::set<std::string> names;
    for (size_t i = 0; i < types.size(); ++i) {
        const std::string where = "pieceTypes[" + std::to_string(i) + "]";
        MatchPieceType t;
        t.name = r.String(types[i], "name", where);
        t.attackId = r.String(types[i], "attackId", where);
        t.sprite = r.String(types[i], "sprite", where);
        const std::string colour = r.String(types[i], "color", where);
        if (!r.Ok()) {
            error = r.Error();
            return false;
        }
        if (t.name.empty()) return fail(where + ".name", "must not be empty");
        if (!names.insert(t.name).second) return fail(where + ".name", "\"" + t.name + "\" is named twice");
        if (t.attackId.empty()) return fail(where + ".attackId", "must not be empty");
        // Must pass before the shine name is derived below, since MatchShineIcon only appends a
        // suffix and checks nothing. Names of shine icons are refused here too.
        if (!IsMatchIcon(t.sprite))
            return fail(where + ".sprite", "no piece picture named \"" + t.sprite + "\"");
        if (!ParseHexColour(colour, t.color)) return fail(where + ".color", "expected a colour \"#rrggbb\"");
        t.shine = MatchShineIcon(t.sprite);
        out.pieceTypes.push_back(std::move(t));
    }
    return true;
}

}  // namespace lk
