#include "web/field_map_script.h"

#include <set>
#include <string>

#include "engine/command_descriptors.h"
#include "platform/ascii.h"
#include "web/page_field_map.h"

namespace {

// The formats hold only letters, digits, "_" and "%": no character needs an
// escape inside the quotes.
void WriteTemplate(std::ostream& out, const FieldTemplate& t) {
    out << "   {\"format\": \"" << t.format << "\", \"sets\": " << t.setCount << ", \"params\": " << t.paramCount
        << ", \"repeat\": " << t.repeat << ", \"loop\": [";
    for (int k = 0; k < FIELD_PARAMETER_LIMIT; ++k) out << (k ? ", " : "") << int(t.loopOrder[k]);
    out << "], \"ranges\": [";
    for (size_t i = 0; i < t.ranges.size(); ++i) out << (i ? ", " : "") << t.ranges[i].lo << ", " << t.ranges[i].hi;
    out << "]}";
}

// The command number of an "h" format ("h" and three digits, or four
// beginning with "9"), or an empty text.
std::string CommandOfFormat(const std::string& format) { return std::string(CommandDigitsOfName(format)); }

void WriteCommandFields(std::ostream& out, const PageFieldMap& map) {
    std::set<std::string> commands;
    for (const FieldMapPage& page : map.pages)
        for (const FieldList& list : page.lists)
            for (const FieldTemplate& t : list.templates)
                if (const std::string c = CommandOfFormat(t.format); !c.empty()) commands.insert(c);
    out << "// pbxCommandFields[number] = {address, hex, data}: the command's address\n"
           "// fields, 1 when its data digits may be A-F, and per data field the\n"
           "// fewest and the most digits it takes.\n"
           "var pbxCommandFields = {\n";
    size_t written = 0;
    for (const std::string& c : commands) {
        const CommandDescriptor& d = CommandDescriptorTable[LookupCommandDescriptorText(c.c_str())];
        out << "\"" << c << "\": {\"address\": " << int(d.AddressFieldCount())
            << ", \"hex\": " << (d.kind == KIND_HEX_DATA ? 1 : 0) << ", \"data\": [";
        for (unsigned i = 0; i < d.DataFieldCount(); ++i) {
            const unsigned k = d.AddressFieldCount() + i + 1u;
            out << (i ? ", " : "") << "[" << int(d.FieldMinimum(k)) << ", " << int(d.FieldMaximum(k)) << "]";
        }
        out << "]}" << (++written < commands.size() ? "," : "") << "\n";
    }
    out << "};\n";
}

}  // namespace

void WriteFieldMapScript(std::ostream& out) {
    out << "// The field map of the editing pages, made by the build from the\n"
           "// program's field map data: do not edit.\n"
           "// pbxFieldMap[page][list - 1] = {shown, templates}; a template is\n"
           "// {format, sets, params, repeat, loop, ranges}, loop[k] the parameter of\n"
           "// loop level k (0 innermost), ranges [lo, hi, ...] per parameter and set.\n"
           "'use strict';\n\n"
           "var pbxFieldMap = {\n";
    const PageFieldMap& map = GetPageFieldMap();
    for (int page = 1; page <= PAGE_COUNT; ++page) {
        const FieldMapPage& p = map.pages[page - 1];
        out << "\"" << page << "\": [\n";
        for (size_t l = 0; l < p.lists.size(); ++l) {
            const FieldList& list = p.lists[l];
            out << " {\"shown\": " << (IsListShownByPages(list) ? "true" : "false") << ", \"templates\": [";
            for (size_t i = 0; i < list.templates.size(); ++i) {
                out << (i ? ",\n" : "\n");
                WriteTemplate(out, list.templates[i]);
            }
            out << "]}" << (l + 1 < p.lists.size() ? "," : "") << "\n";
        }
        out << "]" << (page < PAGE_COUNT ? "," : "") << "\n";
    }
    out << "};\n";
    WriteCommandFields(out, map);
}
