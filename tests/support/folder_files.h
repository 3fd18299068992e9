// Reading back what a test left in its folder.
#pragma once

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/temp_folder.h"

// The bytes of the file at `path`, as a string.
inline std::string FileText(const std::string& path) {
    auto bytes = TempFolder::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The names of the entries of `folder`.
inline std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}
