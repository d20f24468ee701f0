/*
 * Loads the fixed palette image from the Qt resources and uploads it flipped top to bottom, after
 * the base class set-up; if loading fails, it warns and uploads nothing.
 */
#include "talvex-visualisation/Palettes/StandardPalettes.h"

#include <QImage>
#include <QtDebug>

namespace CorvaneNerith::Talvex::Visualisation::Palettes {

void StandardPalettes::initialisePalette()
{
    AbstractPalette::initialisePalette();
    const QImage image(ImagePath);
    if (image.isNull()) {
        qWarning() << "Could not load the palette image" << ImagePath;
        return;
    }
    setData(image.mirrored(false, true), QOpenGLTexture::DontGenerateMipMaps);
}

} // namespace CorvaneNerith::Talvex::Visualisation::Palettes
