// fieldmap-search [PATH]: searches the ranges of the field-map templates that
// the data does not give, on the factory image, and writes the whole field
// map data (web/field_map.def) to PATH, or to standard output.
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/cold_start.h"
#include "engine/system_image.h"
#include "web/field_map_search.h"

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: fieldmap-search [PATH]\n";
        return 2;
    }
    ZeroSystemDataImage();
    ColdStartImage();
    std::ostringstream text;
    WriteFieldMapDef(text);
    if (argc == 1) {
        std::cout << text.str();
        return 0;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << text.str();
    out.close();
    if (!out) {
        std::cerr << "fieldmap-search: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
