/*
 * Paints one column per stage, with the name at the top and a dot on a line near the bottom. The
 * private object holds the names, the current index and the two colours, and paintEvent works out
 * the whole picture from them at each repaint. Moves by one step go through setCurrentIndex, which
 * keeps the index inside the list.
 */
#include "gui/Widgets/Displays/WizardProgressIndicator.h"

#include <QPainter>
#include <algorithm>

namespace CorvaneNerith::GUI::Widgets::Displays {

namespace {

const int namesTop = 10;
// Below the names: room for the line of dots.
const int namesBottomGap = 33;
// Distance from the bottom edge up to the dots' centres. In a widget 60 high the line lies at y
// 40.5, while the names end at row 27.
const double markerLineFromBottom = 19.5;
const double markerDiameter = 12.75;
const int penWidth = 2;
const int boldWeight = 75;
const int hintWidth = 100;
const int hintExtraHeight = 42;

} // namespace

class WizardProgressIndicator::WizardProgressIndicatorPrivate
{
public:
    std::vector<QString> stages;
    // May lie past the last stage after setStages with a shorter list, so paintEvent only compares
    // with it and does not use it to reach into stages.
    unsigned long currentIndex = 0;
    QColor uncompleted {"#4C4C4C"};
    QColor completed {"#1E90FF"};
};

WizardProgressIndicator::WizardProgressIndicator(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<WizardProgressIndicatorPrivate>())
{
}

WizardProgressIndicator::WizardProgressIndicator(const std::vector<QString>& stages, QWidget* parent)
    : WizardProgressIndicator(parent)
{
    d->stages = stages;
}

WizardProgressIndicator::~WizardProgressIndicator() = default;

void WizardProgressIndicator::setStages(const std::vector<QString>& stages)
{
    d->stages = stages;
    update();
}

std::vector<QString> WizardProgressIndicator::getStages() const
{
    return d->stages;
}

void WizardProgressIndicator::clearStages()
{
    d->stages.clear();
    d->currentIndex = 0;
    update();
}

void WizardProgressIndicator::updateStage(unsigned long index, const QString& name)
{
    if (index < d->stages.size()) {
        d->stages[index] = name;
    }
    update();
}

QString WizardProgressIndicator::getStage(unsigned long index) const
{
    if (index < d->stages.size()) {
        return d->stages[index];
    }
    return QString();
}

void WizardProgressIndicator::setCurrentIndex(unsigned long index)
{
    if (!d->stages.empty()) {
        // For an empty list size() - 1 would wrap round to a huge number, hence the check above.
        // With 4 stages an index of 9 becomes 3.
        d->currentIndex = std::min<unsigned long>(index, d->stages.size() - 1);
    }
    update();
}

unsigned long WizardProgressIndicator::getCurrentIndex() const
{
    return d->currentIndex;
}

void WizardProgressIndicator::previousStage()
{
    if (d->currentIndex > 0) {
        // An index left past the end comes back in here too: at 6 with 3 stages, 5 is asked for
        // and 2 is stored.
        setCurrentIndex(d->currentIndex - 1);
    }
}

void WizardProgressIndicator::nextStage()
{
    setCurrentIndex(d->currentIndex + 1);
}

void WizardProgressIndicator::restart()
{
    d->currentIndex = 0;
}

void WizardProgressIndicator::setUncompletedStageColour(const QColor& colour)
{
    d->uncompleted = colour;
    update();
}

void WizardProgressIndicator::setCompletedStageColour(const QColor& colour)
{
    d->completed = colour;
    update();
}

QColor WizardProgressIndicator::getUncompletedStageColour() const
{
    return d->uncompleted;
}

QColor WizardProgressIndicator::getCompletedStageColour() const
{
    return d->completed;
}

QSize WizardProgressIndicator::sizeHint() const
{
    // The extra height leaves the names exactly one line of text: with a font 16 high the hint is
    // 58, and the name column runs from row 10 to row 25.
    return QSize(hintWidth, fontMetrics().height() + hintExtraHeight);
}

QSize WizardProgressIndicator::minimumSizeHint() const
{
    return sizeHint();
}

void WizardProgressIndicator::paintEvent(QPaintEvent* event)
{
    const auto n = static_cast<int>(d->stages.size());
    // Without stages the divisions by n below must not be reached.
    if (n == 0) {
        return;
    }
    QWidget::paintEvent(event);
    const int w = width();
    const int h = height();
    // Whole pixels, so the remainder is left at the right edge, while markerX divides in floating
    // point. At a width of 100 with 3 stages the columns are 33 wide and the dots stand at about
    // 16.7, 50 and 83.3.
    const int segment = w / n;
    const unsigned long current = d->currentIndex;

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont bold = font();
    bold.setWeight(boldWeight);
    for (int i = 0; i < n; ++i) {
        painter.setFont(static_cast<unsigned long>(i) == current ? bold : font());
        const QRect column(QPoint(segment * i, namesTop), QPoint(segment * (i + 1) - 1, h - namesBottomGap));
        painter.drawText(column, Qt::AlignHCenter | Qt::AlignTop, d->stages[static_cast<std::size_t>(i)]);
    }

    const double lineY = h - markerLineFromBottom;
    const auto markerX = [w, n](int i) { return (2.0 * i + 1.0) * w / (2.0 * n); };
    const auto colourOf
        = [&](int i) { return current >= static_cast<unsigned long>(i) ? d->completed : d->uncompleted; };
    // A link has the colour of the stage it leads to: with 3 stages and current index 1, the first
    // link is completed and the second is not.
    for (int i = 1; i < n; ++i) {
        painter.setPen(QPen(colourOf(i), penWidth));
        painter.drawLine(QPointF(markerX(i - 1), lineY), QPointF(markerX(i), lineY));
    }
    // The dots cover the ends of the links.
    for (int i = 0; i < n; ++i) {
        const QColor colour = colourOf(i);
        painter.setPen(QPen(colour, penWidth));
        painter.setBrush(colour);
        painter.drawEllipse(QPointF(markerX(i), lineY), markerDiameter / 2, markerDiameter / 2);
    }
}

} // namespace CorvaneNerith::GUI::Widgets::Displays
