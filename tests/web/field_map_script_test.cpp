// The page folder's common/fieldmap.js as the build wrote it, read back
// against the field map and the command descriptors.
#include "web/field_map_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/command_descriptors.h"
#include "web/page_field_map.h"

namespace {

// Just enough JSON for the script's data: objects, arrays, strings without
// escapes, integers and true/false.
struct Json {
    enum Kind { Object, Array, String, Number, Bool } kind = Number;
    std::map<std::string, Json> object;
    std::vector<Json> array;
    std::string text;
    long number = 0;
    // at() throws for a missing key, so a name absent from the script fails the test instead of
    // reading as a default 0.
    const Json& operator[](const std::string& key) const { return object.at(key); }
};

// A recursive reader: Value reads the value at m_at, calls itself for keys, members and elements,
// and leaves m_at just behind what it read. Text behind the outermost value is not looked at.
class JsonReader {
public:
    explicit JsonReader(const std::string& text) : m_text(text) {}
    Json Value() {
        Skip();
        Json v;
        if (m_text[m_at] == '{') {
            v.kind = Json::Object;
            ++m_at;
            // Skip runs before each look at the next character and throws at the end of the text,
            // so an object that is never closed ends in an exception and not in a read past the
            // end.
            while (Skip(), m_text[m_at] != '}') {
                std::string key = Value().text;
                Skip();
                Expect(':');
                v.object[key] = Value();
                Skip();
                // The comma is optional here, so a trailing or absent one is accepted: the reader
                // checks data, not JSON style.
                if (m_text[m_at] == ',') ++m_at;
            }
            ++m_at;
        } else if (m_text[m_at] == '[') {
            v.kind = Json::Array;
            ++m_at;
            while (Skip(), m_text[m_at] != ']') {
                v.array.push_back(Value());
                Skip();
                if (m_text[m_at] == ',') ++m_at;
            }
            ++m_at;
        } else if (m_text[m_at] == '"') {
            v.kind = Json::String;
            size_t end = m_text.find('"', m_at + 1);
            v.text = m_text.substr(m_at + 1, end - m_at - 1);
            m_at = end + 1;
        } else if (m_text.compare(m_at, 4, "true") == 0 || m_text.compare(m_at, 5, "false") == 0) {
            // Booleans are kept in number as 1 or 0, which lets the test compare them like
            // integers.
            v.kind = Json::Bool;
            v.number = m_text[m_at] == 't';
            m_at += v.number ? 4 : 5;
        } else {
            size_t used = 0;
            // The copy is limited to 12 characters so that the rest of the script is not copied
            // for every number; stol stops at the first character that is no digit and reports the
            // length used. Text without a number makes it throw. The kind stays at its default,
            // Number.
            v.number = std::stol(m_text.substr(m_at, 12), &used);
            m_at += used;
        }
        return v;
    }

private:
    void Skip() {
        while (m_at < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_at]))) ++m_at;
        if (m_at >= m_text.size()) throw std::runtime_error("unexpected end");
    }
    void Expect(char c) {
        if (m_text[m_at] != c) throw std::runtime_error(std::string("expected ") + c + " at " + std::to_string(m_at));
        ++m_at;
    }
    // Only a reference: the text must outlive the reader. A temporary passed in the same
    // expression as Value() lives long enough.
    const std::string& m_text;
    size_t m_at = 0;
};

TEST(PageFieldMap, PageScriptHoldsEveryTemplateOfTheTable) {
    std::ifstream file(FIELDMAP_JS_PATH);
    ASSERT_TRUE(file) << FIELDMAP_JS_PATH;
    std::stringstream buffer;
    buffer << file.rdbuf();
    const std::string text = buffer.str();
    const std::string opener = "var pbxFieldMap = ";
    const size_t start = text.find(opener);
    ASSERT_NE(start, std::string::npos);
    // Runs to the end of the script, not of the object; the reader stops at the matching brace, so
    // the code behind it does no harm.
    const std::string data = text.substr(start + opener.size());
    Json map = JsonReader(data).Value();
    ASSERT_EQ(map.object.size(), static_cast<size_t>(PAGE_COUNT));

    for (int page = 1; page <= PAGE_COUNT; ++page) {
        const Json& lists = map[std::to_string(page)];
        ASSERT_EQ(lists.array.size(), static_cast<size_t>(PageListCount(page))) << page;
        for (int l = 1; l <= PageListCount(page); ++l) {
            const FieldList& list = *PageList(page, l);
            // Pages and lists count from 1, the script's arrays from 0: list 1 is array[0]. The
            // pages themselves are keyed by their number as text.
            const Json& js = lists.array[l - 1];
            SCOPED_TRACE(std::to_string(page) + "_" + std::to_string(l));
            EXPECT_EQ(js["shown"].number, IsListShownByPages(list) ? 1 : 0);
            ASSERT_EQ(js["templates"].array.size(), list.templates.size());
            for (size_t i = 0; i < list.templates.size(); ++i) {
                const FieldTemplate& t = list.templates[i];
                const Json& jt = js["templates"].array[i];
                EXPECT_EQ(jt["format"].text, t.format);
                EXPECT_EQ(jt["sets"].number, t.setCount);
                EXPECT_EQ(jt["params"].number, t.paramCount);
                EXPECT_EQ(jt["repeat"].number, t.repeat);
                for (int k = 0; k < FIELD_PARAMETER_LIMIT; ++k) EXPECT_EQ(jt["loop"].array[k].number, t.loopOrder[k]);
                // The script holds the ranges flat, as lo, hi, lo, hi: range 1 is at elements 2
                // and 3. The size is asserted first because the loop below indexes by it.
                ASSERT_EQ(jt["ranges"].array.size(), t.ranges.size() * 2) << t.format;
                for (size_t r = 0; r < t.ranges.size(); ++r) {
                    EXPECT_EQ(jt["ranges"].array[2 * r].number, t.ranges[r].lo);
                    EXPECT_EQ(jt["ranges"].array[2 * r + 1].number, t.ranges[r].hi);
                }
            }
        }
    }
    // Lists holding record rows that the pages do not expect are left out of the pages.
    EXPECT_EQ(map["24"].array[1]["shown"].number, 0);  // m001n%d
    EXPECT_EQ(map["24"].array[0]["shown"].number, 1);  // the call history
    EXPECT_EQ(map["23"].array[0]["shown"].number, 1);  // the extension directory

    // Every command of the map with the layout of its descriptor.
    const std::string fieldsOpener = "var pbxCommandFields = ";
    const size_t fieldsAt = text.find(fieldsOpener);
    ASSERT_NE(fieldsAt, std::string::npos);
    const Json commands = JsonReader(text.substr(fieldsAt + fieldsOpener.size())).Value();
    std::set<std::string> named;
    for (const FieldMapPage& page : GetPageFieldMap().pages)
        for (const FieldList& list : page.lists)
            for (const FieldTemplate& t : list.templates) {
                // Numbers that begin with 9 have four digits, the others three: "h9200_%d_%02d"
                // gives "9200" and "h001_%d" gives "001". Formats that begin with another letter,
                // such as "m045_%dn%d_%d", name no command.
                const size_t digits = t.format.size() > 1 && t.format[1] == '9' ? 4 : 3;
                if (t.format[0] == 'h') named.insert(t.format.substr(1, digits));
            }
    // Several templates can share a command, which the set counts once. With equal sizes and every
    // number looked up below, the script can hold no command that the map does not name.
    ASSERT_EQ(commands.object.size(), named.size());
    for (const std::string& number : named) {
        SCOPED_TRACE(number);
        const CommandDescriptor& d = CommandDescriptorTable[LookupCommandDescriptorText(number.c_str())];
        const Json& c = commands[number];
        EXPECT_EQ(c["address"].number, d.AddressFieldCount());
        EXPECT_EQ(c["hex"].number, d.kind == KIND_HEX_DATA ? 1 : 0);
        ASSERT_EQ(c["data"].array.size(), d.DataFieldCount());
        for (unsigned i = 0; i < d.DataFieldCount(); ++i) {
            // The descriptor numbers its fields from 1 with the address fields first: after two
            // address fields, data field i = 0 is field 3.
            const unsigned k = d.AddressFieldCount() + i + 1;
            EXPECT_EQ(c["data"].array[i].array[0].number, d.FieldMinimum(k));
            EXPECT_EQ(c["data"].array[i].array[1].number, d.FieldMaximum(k));
        }
    }
    EXPECT_EQ(commands["001"]["data"].array[0].array[1].number, 3);  // h001_1=1023 would store 102
}

}  // namespace
