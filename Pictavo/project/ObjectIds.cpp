/*
 * Keeps one file-scope counter. NextObjectId increments it before returning it, ResetObjectIds
 * sets it to 0, and KeepObjectIdsAbove only ever raises it.
 */
#include "project/ObjectIds.h"

#include "project/UDataDef.h"

#include <algorithm>

namespace {

int objectIdCounter = 0;

} // namespace

int NextObjectId()
{
    return ++objectIdCounter;
}

void ResetObjectIds()
{
    objectIdCounter = 0;
}

void KeepObjectIdsAbove(const TProjItem &project)
{
    // Example: photo IDs 3 and 7 plus music ID 5 leave a lower counter at 7, so the next
    // NextObjectId returns 8.
    for (int i = 0; i < project.Images()->Count(); ++i)
        objectIdCounter = std::max(objectIdCounter, project.Images()->Items(i)->ID());
    for (int i = 0; i < project.Audios()->Count(); ++i)
        objectIdCounter = std::max(objectIdCounter, project.Audios()->Items(i)->ID());
}
