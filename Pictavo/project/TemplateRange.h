#pragma once
// Where a template's movie lies in the template pack: what the project keeps of the template
// chosen, read from the template catalogue.

#include <cstdint>

struct TemplateRange {
    uint32_t Offset = 0; // of the template's block within the template pack
    uint32_t Size = 0;   // length of the template movie
};
