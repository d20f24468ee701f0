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

} // namespace CorvaneNerith::TalvexLumora::VideoFramePixels
