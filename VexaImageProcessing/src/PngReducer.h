#pragma once
// Decoding a PNG at a reduced size in one pass over its rows: each block of rows is averaged into
// one row of the result as it comes, so a picture far larger than the copy made of it never
// stands whole in memory.

#include <QByteArray>
#include <QImage>
#include <QSize>

// The picture in the PNG data reduced by the largest whole factor that keeps it at least
// atLeast on both axes (each result pixel the mean of a factor x factor block); Format_RGB32 or,
// with transparency, Format_ARGB32_Premultiplied. Null when the data is no PNG, is damaged or
// truncated, is interlaced (its rows come in passes over the whole picture) or atLeast is empty.
QImage DecodePngReduced(const QByteArray &bytes, QSize atLeast);

// True when the bytes start with the PNG signature.
bool IsPng(const QByteArray &bytes);
