#pragma once

#include "gui/Rfb/RfbStream.h"

#include <QIODevice>
#include <algorithm>

namespace CorvaneNerith::GUI::Rfb {

// Moves what a Qt device (the client's socket) holds into a reader, straight into its windows: Raw pixels go from the
// socket's buffer into the framebuffer with no copy in between, and nothing the reader does not want yet is taken.
template <typename Reader, typename AfterEach>
std::size_t readFromDevice(QIODevice& device, Reader& reader, AfterEach&& afterEach)
{
    const auto read = [&device](std::uint8_t* destination, std::size_t most) -> std::size_t {
        const qint64 available = device.bytesAvailable();
        if (available <= 0) {
            return 0;
        }
        const qint64 got
            = device.read(reinterpret_cast<char*>(destination), std::min(available, static_cast<qint64>(most)));
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    };
    return pumpInto(reader, read, afterEach);
}

} // namespace CorvaneNerith::GUI::Rfb
