#pragma once

#include <QImage>

// The pixels a video frame is handed to the video writer in.
namespace CorvaneNerith::TalvexLumora::VideoFramePixels {

// The picture in three bytes a pixel, blue, green, red (QImage::Format_BGR888), byte for byte as convertToFormat
// gives it. A picture in 32-bit RGB, which the display's frame buffer comes in, takes one plain pass over its bytes
// instead of the generic conversion, and is written into `into` when that is an image of the same size and format
// that nothing else shares any more, on whichever thread it was let go (the previous frame's, whose memory is mapped
// and warm), else into a new image.
QImage toBgr888(const QImage& picture, QImage into = QImage());

// Rows first to first + count - 1 of a Format_BGR888 picture as a Format_RGB32 image, byte for byte as
// convertToFormat gives them, in the memory of `into` when nothing else holds it and it fits. For painting on a band
// of a frame without converting all of it.
QImage rowsAsRgb32(const QImage& picture, int first, int count, QImage into = QImage());
// The Format_RGB32 band back over the rows of the Format_BGR888 picture from `first` on, as toBgr888 converts it;
// the band is as wide as the picture and lies within it.
void putRows(const QImage& band, QImage& picture, int first);

} // namespace CorvaneNerith::TalvexLumora::VideoFramePixels
