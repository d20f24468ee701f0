#pragma once

#include <QLabel>

namespace CorvaneNerith::TalvexLumora {

// The strip picture of the six fixed palettes, one band per palette with the top band first. A press and a release
// on the same band click that band; a press and release on different bands, off the picture or below its last whole
// band click nothing. GUI thread only.
class StaticPaletteSelector : public QLabel
{
    Q_OBJECT

public:
    explicit StaticPaletteSelector(QWidget* parent = nullptr);
    ~StaticPaletteSelector() override;

    // The band (from 1) at a position in the label; see DisplayControlRules::getPaletteBand.
    int getPaletteFromMousePosition(QPoint position) const;

signals:
    // A band number from 1; paletteCount + 1 for the rows below the last whole band.
    void paletteClicked(int palette);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int paletteCount;
    // The band under the last press; 0 when there is none.
    int pressedPalette = 0;
};

} // namespace CorvaneNerith::TalvexLumora
