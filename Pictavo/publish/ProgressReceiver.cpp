/*
 * Builds a stage's status line: number 2 reads keys[1] and gives "(2/3)  " plus that text and
 * "..."; other numbers give an empty string.
 */
#include "publish/ProgressReceiver.h"

#include "platform/ULanguage.h"

QString PublishStageText(int number)
{
    static const char *const keys[] = {"frm_publish_editmusic", "frm_publish_edit", "frm_publish_create"};
    if (number < 1 || number > 3)
        return {};
    return QStringLiteral("(%1/3)  ").arg(number) + LangText(QLatin1String(keys[number - 1])) + QStringLiteral("...");
}
