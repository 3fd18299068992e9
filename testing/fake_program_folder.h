// A program folder that answers a set folder.
#pragma once

#include <string>
#include <utility>

#include "platform/program_folder.h"

class FakeProgramFolder : public IProgramFolder {
public:
    explicit FakeProgramFolder(std::string folder) : m_folder(std::move(folder)) {}
    std::string Folder() override { return m_folder; }

private:
    std::string m_folder;
};
