#pragma once
// The values a project starts with when the program starts.

#include "project/TemplateRange.h"

class TProjItem;

// Publish settings 960 x 540, quality 85, looping music, 16:9; template options with spotlight,
// a 5-second delay and mouse drag, and `firstTemplate` as the pack range of the template (that
// of template 0 of the catalogue, StartTemplateRange). Photos, music and TemplateID are left alone.
void ApplyStartupValues(TProjItem &project, TemplateRange firstTemplate);
