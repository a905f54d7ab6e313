#pragma once
// The process-wide object-ID counter shared by photos and music elements.

class TProjItem;

// Raises the counter and returns the new value, so the first ID is 1.
int NextObjectId();
void ResetObjectIds();
// After a project was read: the counter is raised to the largest photo or music ID it holds, so
// that IDs handed out afterwards stay unique.
void KeepObjectIdsAbove(const TProjItem &project);
