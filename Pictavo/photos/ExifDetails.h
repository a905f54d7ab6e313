#pragma once
// The few facts about a photo that a gallery may show its viewers, read from the EXIF block of a
// JPEG file: when it was taken, the camera and lens, and the exposure. Nothing else of the block
// is read; in particular no position ever leaves it.
//
// The reader trusts nothing in the block: every offset and count is checked against the block's
// bounds, only the main directory and the camera settings directory it points to are visited,
// and texts are cut short and cleaned of control characters.

#include <QByteArrayView>
#include <QString>

struct TPhotoDetails {
    QString Taken;    // local date and time, "2024-06-01T14:03:00"
    QString Camera;   // make and model, "Canon EOS 5D"
    QString Lens;     // "EF 35mm f/2"
    QString Exposure; // "1/250 s · f/5.6 · ISO 200 · 35 mm", the parts that are known

    bool IsEmpty() const { return Taken.isEmpty() && Camera.isEmpty() && Lens.isEmpty() && Exposure.isEmpty(); }
};

// The details in `jpeg`, the start of a JPEG file (its EXIF block comes before the picture data);
// empty fields where the file has none, or is no JPEG, or its block is damaged.
TPhotoDetails ReadPhotoDetails(QByteArrayView jpeg);

// The same from the file at `path`, of which only the start is read; all empty when it cannot be
// read.
TPhotoDetails ReadPhotoDetailsFile(const QString &path);
