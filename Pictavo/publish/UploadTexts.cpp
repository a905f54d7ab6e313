/*
 * Turns upload progress and results into short English lines, giving amounts in decimal units
 * where 1 MB is 1,000,000 bytes.
 */
#include "publish/UploadTexts.h"

#include <algorithm>

QString UploadAmountText(double bytes)
{
    // From 1e6 bytes up, one decimal in MB (1,234,567 gives "1.2 MB"); below that, whole kB, so
    // 999,999 bytes rounds up to "1000 kB".
    return bytes >= 1e6 ? QStringLiteral("%1 MB").arg(bytes / 1e6, 0, 'f', 1) : QStringLiteral("%1 kB").arg(bytes / 1e3, 0, 'f', 0);
}

// The file number is capped at the total, so 4 of 4 files sent still reads "file 4 of 4".
QString UploadAmountLine(const TUploadProgress &progress)
{
    // The file being sent counts, so the line never says "file 0".
    return QStringLiteral("%1 of %2, file %3 of %4")
        .arg(UploadAmountText(double(progress.BytesSent)), UploadAmountText(double(progress.BytesTotal)))
        .arg(std::min(progress.FilesSent + 1, progress.FilesTotal))
        .arg(progress.FilesTotal);
}

QString UploadSpeedLine(const TUploadProgress &progress)
{
    if (progress.BytesPerSecond <= 0)
        return {};
    QString line = QStringLiteral("%1/s").arg(UploadAmountText(progress.BytesPerSecond));
    // A negative time left is left out; adding 0.5 rounds to the nearest second, so 7.6 shows as
    // 8.
    if (progress.SecondsLeft >= 0)
        line += QStringLiteral(", %1 s left").arg(qint64(progress.SecondsLeft + 0.5));
    return line;
}

QString UploadSummaryText(const TUploadResult &result)
{
    QString text = QStringLiteral("%1 files sent (%2)").arg(result.Sent.size()).arg(UploadAmountText(double(result.BytesSent)));
    if (!result.Resumed.isEmpty())
        text += QStringLiteral(", %1 already there from an interrupted upload").arg(result.Resumed.size());
    if (!result.Removed.isEmpty())
        text += QStringLiteral(", %1 no longer needed removed").arg(result.Removed.size());
    return text;
}
