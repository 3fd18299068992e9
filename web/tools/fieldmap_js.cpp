// fieldmap-js PATH: writes the page folder's script common/fieldmap.js, made
// from the field map data, to PATH.
#include <fstream>
#include <iostream>

#include "web/field_map_script.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fieldmap-js PATH\n";
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary);
    WriteFieldMapScript(out);
    out.close();
    if (!out) {
        std::cerr << "fieldmap-js: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
