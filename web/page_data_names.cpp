// The form-field names of the page data: the text of a name, the show
// command of an "h" name, and the plans from which the direct way makes
// them.
//
// One grammar tells the show command of an "h" name (ReadShowCommand). The
// plain way reads it over each name's characters (FieldNameToCommand); the
// direct way reads it once over a format's characters and conversions, into
// the pieces from which the command of each of its names is made
// (PlanFieldCommand here, PlannedCommand in web/page_data_internal.h). One
// writer makes a name's text from the pieces of its format
// (MakeAnewFromPieces): the plain way reads the format into pieces anew for
// each name (FormatFieldName), the direct way keeps them for the names of a
// template and writes over only the digits that changed (RemakeDigits, in
// web/page_data_internal.h, for it runs for every name).
#include <algorithm>
#include <array>
#include <cstring>

#include "engine/command_descriptors.h"
#include "platform/ascii.h"
#include "web/page_data_internal.h"

namespace {

// The characters that end a piece of an "h" name, marked in a table of
// every byte.
constexpr std::array<bool, 256> MakeNamePieceEnds() {
    std::array<bool, 256> ends{};
    for (char c : {'_', 's', 'n', '"', ' '}) ends[static_cast<uint8_t>(c)] = true;
    return ends;
}
constexpr std::array<bool, 256> kNamePieceEnds = MakeNamePieceEnds();
constexpr bool EndsNamePiece(char c) { return kNamePieceEnds[static_cast<uint8_t>(c)]; }

// The grammar of the show command of an "h" name, over the parts of the
// name: its characters, or those of a format with its conversions, whose
// digits never end a piece. The command is "*", then from the second part
// on the parts up to the next that ends a piece ("_", "s", "n", a double
// quote or a blank) or the end, then by what ended it: "_" nothing, "s" a
// "#" and the next piece, "n" or any other end a "#" and done. `parts`
// tells Size() and Stop(i), the part's character when it ends a piece and
// '\0' for any other; `command` takes Add(c) for a character of its own and
// Keep(i) for a part of the name. Answers the place of the part after the
// "n", which gives the data field number, or Size() for none.
template <typename Parts, typename Command>
inline size_t ReadShowCommand(const Parts& parts, Command& command) {
    const size_t size = parts.Size();
    command.Add('*');
    for (size_t i = 1;;) {
        char stop = '\0';
        for (; i < size && (stop = parts.Stop(i)) == '\0'; ++i) command.Keep(i);
        ++i;
        if (stop == '_') continue;
        command.Add('#');
        if (stop == 's') continue;
        return stop == 'n' && i < size ? i : size;
    }
}

// The pieces of a name format: the text between its conversions and each
// conversion with its width; `room` is the most characters of a name.
void ReadNamePieces(const std::string& format, std::vector<FieldNamePiece>& pieces, size_t& room) {
    pieces.clear();
    room = 0;
    size_t text = 0;
    int conversions = 0;
    auto addText = [&](size_t end) {
        if (end <= text) return;
        pieces.push_back({text, end - text, -1, -1});
        room += end - text;
    };
    for (size_t i = 0; i < format.size(); ++i) {
        const auto conversion = FormatConversionAt(format, i);
        if (!conversion) continue;
        addText(i);
        pieces.push_back({0, 0, std::min(conversion->width, NAME_WIDTH_LIMIT), conversions++});
        room += DECIMAL_TEXT_ROOM;
        i = conversion->last;
        text = i + 1;
    }
    addText(format.size());
}

// The command pieces of a format's names: the grammar read over the
// format's characters and its conversions.
void PlanFieldCommand(const std::string& format, FieldNamePlan& plan) {
    plan.commandPlanned = false;
    plan.commandText.clear();
    plan.commandPieces.clear();
    plan.commandRoom = 0;
    plan.fieldDigit = 0;
    plan.fieldConversion = -1;
    plan.fieldWidth = 0;
    plan.numberDigits = 0;
    plan.commandRow = 0;
    plan.commandDescriptor = nullptr;
    if (plan.pieces.empty() || plan.pieces[0].width >= 0) return;
    // Each character of text is a part, and each conversion.
    struct Part {
        char c;
        const FieldNamePiece* conversion;  // null for a character
    };
    std::vector<Part> parts;
    for (const FieldNamePiece& piece : plan.pieces) {
        if (piece.width >= 0)
            parts.push_back({'\0', &piece});
        else
            for (size_t k = 0; k < piece.length; ++k) parts.push_back({format[piece.from + k], nullptr});
    }
    struct FormatParts {
        const std::vector<Part>& parts;
        size_t Size() const { return parts.size(); }
        char Stop(size_t i) const { return !parts[i].conversion && EndsNamePiece(parts[i].c) ? parts[i].c : '\0'; }
    };
    struct PlannedText {
        FieldNamePlan& plan;
        const std::vector<Part>& parts;
        void Add(char c) {
            if (plan.commandPieces.empty() || plan.commandPieces.back().width >= 0)
                plan.commandPieces.push_back({plan.commandText.size(), 0, -1, -1});
            plan.commandText += c;
            ++plan.commandPieces.back().length;
            ++plan.commandRoom;
        }
        void Keep(size_t i) {
            if (!parts[i].conversion) {
                Add(parts[i].c);
                return;
            }
            plan.commandPieces.push_back(*parts[i].conversion);
            plan.commandRoom += DECIMAL_TEXT_ROOM;
        }
    } command{plan, parts};
    const size_t field = ReadShowCommand(FormatParts{parts}, command);
    if (field < parts.size()) {
        if (const FieldNamePiece* conversion = parts[field].conversion) {
            plan.fieldConversion = conversion->conversion;
            plan.fieldWidth = conversion->width;
        } else if (IsDigit(parts[field].c)) {
            plan.fieldDigit = parts[field].c - '0';
        }
    }
    plan.commandPlanned = true;
    const FieldNamePiece& first = plan.commandPieces.front();
    const size_t digits = first.length > 1 ? CommandNumberDigits(plan.commandText[1]) : 0;
    if (digits > 0 && first.length >= 1 + digits) {
        plan.numberDigits = digits;
        plan.commandRow = LookupCommandDescriptorText(plan.commandText.substr(1, digits).c_str());
        plan.commandDescriptor = &CommandDescriptorTable[plan.commandRow];
    }
}

// The row key and the value number of an "h" format's names, read from
// its pieces. The key, the name up to its first "n", is told by the
// parameters alone while each conversion in it is followed by a character
// of text that is no digit: names of other parameters then differ in it,
// but where the conversion ends the key, whose digits may begin the other
// name's.
void PlanFieldKey(const std::string& format, FieldNamePlan& plan) {
    plan.keyPlanned = false;
    plan.keyConversions.clear();
    plan.tailIndex = 0;
    plan.tailConversion = -1;
    plan.tailBefore = '\0';
    plan.tailWidth = 0;
    if (!plan.commandPlanned || format.empty() || format[0] != 'h') return;
    const std::vector<FieldNamePiece>& pieces = plan.pieces;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const FieldNamePiece& piece = pieces[i];
        if (piece.width < 0) {
            if (std::memchr(format.data() + piece.from, 'n', piece.length)) break;
            continue;
        }
        if (i + 1 == pieces.size()) {
            plan.keyConversions.push_back({piece.conversion, piece.width, true});
            break;
        }
        const FieldNamePiece& next = pieces[i + 1];
        if (next.width >= 0 || IsDigit(format[next.from])) return;
        plan.keyConversions.push_back({piece.conversion, piece.width, format[next.from] == 'n'});
    }
    // The last two characters of a name: the format's, or a conversion's
    // digits after the character before them (a digit of a conversion is
    // as good as any other).
    const FieldNamePiece& last = pieces.back();
    if (last.width < 0) {
        plan.tailIndex = ValueIndexOf(format);
    } else {
        plan.tailConversion = last.conversion;
        plan.tailWidth = last.width;
        const FieldNamePiece* before = pieces.size() > 1 ? &pieces[pieces.size() - 2] : nullptr;
        plan.tailBefore = before && before->width < 0 ? format[before->from + before->length - 1] : '0';
    }
    plan.keyPlanned = true;
}

void PlanFieldName(const std::string& format, FieldNamePlan& plan) {
    plan.format = format;
    ReadNamePieces(format, plan.pieces, plan.room);
    PlanFieldCommand(format, plan);
    PlanFieldKey(format, plan);
}

}  // namespace

void MakeAnewFromPieces(std::string& out, size_t room, const std::vector<FieldNamePiece>& pieces, const char* text,
                        const FieldParams& params, MadeFieldText& made) {
    made.valid = true;
    made.params = params;
    std::fill(std::begin(made.width), std::end(made.width), -1);
    out.resize(room);
    char* to = out.data();
    size_t n = 0;
    for (const FieldNamePiece& piece : pieces) {
        if (piece.width < 0) {
            std::memcpy(to + n, text + piece.from, piece.length);
            n += piece.length;
            continue;
        }
        const size_t digits = WriteDecimal(to + n, ParameterValue(params, piece.conversion), piece.width);
        const int k = piece.conversion;
        if (k >= 0 && k < FIELD_PARAMETER_LIMIT) {
            // A conversion that stands twice is made anew each time.
            if (made.width[k] >= 0) made.valid = false;
            made.at[k] = n;
            made.digits[k] = digits;
            made.width[k] = piece.width;
        }
        n += digits;
    }
    out.resize(n);
}

int FieldNameToCommand(std::string& command, const std::string& name) {
    // Each character of the name gives at most one of the command, and the
    // end one "#" more.
    struct NameChars {
        const std::string& name;
        size_t Size() const { return name.size(); }
        char Stop(size_t i) const { return EndsNamePiece(name[i]) ? name[i] : '\0'; }
    };
    struct CommandChars {
        const std::string& name;
        char* out;
        size_t n = 0;
        void Add(char c) { out[n++] = c; }
        void Keep(size_t i) { out[n++] = name[i]; }
    };
    command.resize(name.size() + 2);
    CommandChars made{name, command.data()};
    const size_t field = ReadShowCommand(NameChars{name}, made);
    command.resize(made.n);
    return field < name.size() && IsDigit(name[field]) ? name[field] - '0' : 0;
}

std::string FormatFieldName(const std::string& format, const FieldParams* params) {
    if (!params) return format;
    std::vector<FieldNamePiece> pieces;
    size_t room = 0;
    ReadNamePieces(format, pieces, room);
    std::string name;
    MadeFieldText made;
    MakeAnewFromPieces(name, room, pieces, format.data(), *params, made);
    return name;
}

void SpellOutPlannedKey(PageRowCache& cache) {
    cache.keyPlanned = false;
    const FieldNamePlan& plan = cache.naming->plan;
    MadeFieldText made;
    MakeFromPieces(cache.cacheKey, plan.room, plan.pieces, plan.format.data(), cache.keyParams, made);
    cache.keyLength = RowKeyLength(cache.cacheKey);
}

void PlanAgainFor(const std::string& format, PageRowCache& cache) {
    PageNaming& naming = *cache.naming;
    const bool expanding = &format == naming.expanding;
    if (!(expanding && naming.planned == &format) && naming.plan.format != format) {
        SpellPlannedKey(cache);
        PlanFieldName(format, naming.plan);
        naming.madeName.valid = false;
        naming.madeCommand.valid = false;
    }
    naming.planned = expanding ? &format : nullptr;
}
