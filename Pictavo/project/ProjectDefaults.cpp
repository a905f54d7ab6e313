/*
 * Writes fixed startup values into a project's setting and template objects through their setters.
 */
#include "ProjectDefaults.h"

#include "UDataDef.h"

void ApplyStartupValues(TProjItem &project, TemplateRange firstTemplate)
{
    TSeting &seting = *project.Seting();
    // 960 by 540 keeps the 16:9 ratio, since 960 / 540 = 16 / 9.
    seting.SetWidth(960);
    seting.SetHeight(540);
    seting.SetImgQuality(85);
    seting.SetMusicLoop(true);
    seting.SetOutType(st_169);

    TTemplate &tmpl = *project.Template();
    tmpl.SetUseBgImage(false);
    tmpl.SetUseFrame(false);
    tmpl.SetUseLight(true);
    tmpl.SetUseFill(false);
    tmpl.SetAutoDelay(5);
    tmpl.SetAutoLoop(false);
    tmpl.SetAutoPlay(false);
    tmpl.SetFullPlay(false);
    // Only the pack range comes from `firstTemplate`; each other template option is a constant.
    tmpl.SetSelectOffset(firstTemplate.Offset);
    tmpl.SetSelectSize(firstTemplate.Size);
    tmpl.SetDragType(st_Drag);
}
