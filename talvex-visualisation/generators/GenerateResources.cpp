// Writes the library's generated resources into the folder given: the palette image and the device pictures that
// the application's sonar list shows. Run by the build; nothing it writes is kept in the repository.
#include "talvex-visualisation/Palettes/PaletteImage.h"

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// Qt keeps a few allocations until exit; a sanitized build must not fail the build over them.
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace {

namespace fs = std::filesystem;
using namespace CorvaneNerith::Talvex::Visualisation;

bool writePaletteImage(const fs::path& folder)
{
    const std::vector<std::uint8_t> bitmap = Palettes::makePaletteBitmap();
    fs::create_directories(folder);
    std::ofstream file(folder / "palettes.bmp", std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bitmap.data()), static_cast<std::streamsize>(bitmap.size()));
    return static_cast<bool>(file);
}

struct DevicePicture
{
    const char* name;
    int width;
    int height;
    QColor accent;
    int windows; // transducer windows on the face
};

// A sonar head seen from the side: a connector on the left, a rounded housing with an accent band, the transducer
// face on the right with its windows.
QImage drawDevice(const DevicePicture& device)
{
    QImage image(device.width, device.height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = device.width;
    const qreal h = device.height;

    const QRectF connector(1.0, h * 0.38, w * 0.14, h * 0.24);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(60, 60, 64));
    painter.drawRoundedRect(connector, 3.0, 3.0);

    const QRectF body(w * 0.13, h * 0.08, w * 0.66, h * 0.84);
    QLinearGradient metal(body.topLeft(), body.bottomLeft());
    metal.setColorAt(0.0, QColor(120, 124, 130));
    metal.setColorAt(0.45, QColor(78, 81, 86));
    metal.setColorAt(1.0, QColor(38, 40, 44));
    painter.setBrush(metal);
    painter.setPen(QPen(QColor(25, 25, 28), 1.5));
    painter.drawRoundedRect(body, h * 0.12, h * 0.12);

    painter.setPen(Qt::NoPen);
    painter.setBrush(device.accent);
    painter.drawRect(
        QRectF(body.left() + body.width() * 0.18, body.top() + 1.0, body.width() * 0.08, body.height() - 2.0));

    const QRectF face(w * 0.76, h * 0.02, w * 0.22, h * 0.96);
    QLinearGradient dark(face.topLeft(), face.bottomLeft());
    dark.setColorAt(0.0, QColor(40, 44, 52));
    dark.setColorAt(1.0, QColor(12, 14, 18));
    painter.setBrush(dark);
    painter.setPen(QPen(QColor(10, 10, 12), 1.5));
    painter.drawRoundedRect(face, face.width() * 0.35, face.width() * 0.35);

    painter.setPen(Qt::NoPen);
    const qreal windowHeight = face.height() * 0.8 / device.windows;
    for (int i = 0; i < device.windows; ++i) {
        const QRectF window(face.left() + face.width() * 0.3, face.top() + face.height() * 0.1 + i * windowHeight,
            face.width() * 0.45, windowHeight * 0.86);
        QLinearGradient glass(window.topLeft(), window.bottomRight());
        glass.setColorAt(0.0, device.accent.lighter(160));
        glass.setColorAt(1.0, device.accent.darker(150));
        painter.setBrush(glass);
        painter.drawRoundedRect(window, window.width() * 0.4, window.width() * 0.4);
    }
    painter.end();
    return image;
}

bool writeDevicePictures(const fs::path& folder)
{
    fs::create_directories(folder);
    const DevicePicture devices[] = {
        {"Talvex.png", 151, 98, QColor(30, 144, 255), 1},
        {"Talvex_Ferrox.png", 151, 97, QColor(235, 120, 30), 1},
        {"Talvex_Marnel.png", 107, 96, QColor(60, 190, 90), 1},
        {"Talvex_Quillon.png", 158, 149, QColor(150, 90, 220), 2},
    };
    for (const DevicePicture& device : devices) {
        if (!drawDevice(device).save(QString::fromStdString((folder / device.name).string()), "PNG")) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const fs::path output = argv[1];
    if (!writePaletteImage(output / "texture-images")) {
        std::fprintf(stderr, "could not write the palette image\n");
        return 1;
    }
    if (!writeDevicePictures(output / "icons" / "devices")) {
        std::fprintf(stderr, "could not write the device pictures\n");
        return 1;
    }
    return 0;
}
