#pragma once
// How an upload's progress and result read, the same on the command line and in the window.

#include "upload/GalleryUpload.h"

#include <QString>

// "12.3 MB", "840 kB".
QString UploadAmountText(double bytes);

// "12.3 MB of 50.0 MB, file 3 of 200".
QString UploadAmountLine(const TUploadProgress &progress);

// "4.2 MB/s, 8 s left"; empty while the speed is not known yet.
QString UploadSpeedLine(const TUploadProgress &progress);

// "12 files sent (3.1 MB), 2 already there from an interrupted upload, 1 no longer needed removed".
QString UploadSummaryText(const TUploadResult &result);
