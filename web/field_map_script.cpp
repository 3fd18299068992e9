#include "web/field_map_script.h"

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

}  // namespace

void WriteFieldMapScript(std::ostream& out) {
    out << "// The field map of the editing pages, made by the build from the\n"
           "// program's field map data: do not edit.\n"
           "// pbxFieldMap[page][list - 1] = {shown, templates}; a template is\n"
           "// {format, sets, params, repeat, loop, ranges}, loop[k] the parameter of\n"
           "// loop level k (0 innermost), ranges [lo, hi, ...] per parameter and set.\n"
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
}
