// The video module: OpenCV's Motion JPEG writer and reader behind the plain functions of VideoModule.h. It links
// OpenCV and nothing of Qt or the program.
#include "app/Export/VideoModule.h"

#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/videoio.hpp>

namespace {

using namespace CorvaneNerith::TalvexLumora::VideoModule;

// OpenCV's own Motion JPEG writer needs no outside codec. It encodes on one thread (its striped encoding is switched
// off in the OpenCV this program runs with), which is why the export draws the next frame meanwhile.
constexpr int videoBackend = cv::CAP_OPENCV_MJPEG;

class OpenCvFrameWriter : public FrameWriter
{
public:
    OpenCvFrameWriter(int width, int height)
        : width(width)
        , height(height)
    {
    }

    bool open(const char* path, std::int32_t fourCC, double framesPerSecond)
    {
        return writer.open(path, videoBackend, fourCC, framesPerSecond, cv::Size(width, height), true)
            && writer.isOpened();
    }

    bool write(const unsigned char* pixels, std::size_t bytesPerLine) noexcept override
    {
        try {
            const cv::Mat frame(height, width, CV_8UC3, const_cast<unsigned char*>(pixels), bytesPerLine);
            writer.write(frame);
            return true;
        } catch (...) {
            return false;
        }
    }

    void close() noexcept override
    {
        try {
            writer.release();
        } catch (...) {
            // Nothing more can be done for the file; the program checks it by reading it back.
        }
    }

    ~OpenCvFrameWriter() override { close(); }

private:
    int width;
    int height;
    cv::VideoWriter writer;
};

FrameWriter* openWriter(const char* path, std::int32_t fourCC, double framesPerSecond, int width, int height) noexcept
{
    try {
        auto writer = std::make_unique<OpenCvFrameWriter>(width, height);
        return writer->open(path, fourCC, framesPerSecond) ? writer.release() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

std::int64_t countFrames(const char* path) noexcept
{
    try {
        cv::VideoCapture capture;
        if (!capture.open(path, videoBackend)) {
            return -1;
        }
        return static_cast<std::int64_t>(capture.get(cv::CAP_PROP_FRAME_COUNT));
    } catch (...) {
        return -1;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) const Functions* talvexLumoraVideoModule()
{
    static const Functions functions {interfaceVersion, &openWriter, &countFrames};
    return &functions;
}
