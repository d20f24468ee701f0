/*
 * Times the two halves of a theme change separately: producing the expanded style sheet text from
 * sheet and theme, and Qt's restyling of a populated window when such a text is set. The second
 * serves as the baseline of the first, showing how the expansion compares with the restyle that
 * follows it.
 */
#include "gui/Theming/StylesheetParser.h"
#include "gui/Widgets/Buttons/SvgButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <benchmark/benchmark.h>
#include <memory>

using namespace CorvaneNerith::GUI;

namespace {

QString themedSheet(const char* theme)
{
    Theming::StylesheetParser parser;
    parser.loadStylesheet(QFile(":/corvane-gui/theming/stylesheet.css"));
    parser.loadTheme(QFile(QStringLiteral(":/corvane-gui/theming/themes/%1.less").arg(theme)));
    return parser.getCss();
}

// A window of 300 styled widgets in normal and inverted containers, shown.
std::unique_ptr<QWidget> styledWindow()
{
    auto window = std::make_unique<QWidget>();
    auto* layout = new QGridLayout(window.get());
    for (int panel = 0; panel < 10; ++panel) {
        auto* container = new QWidget;
        container->setProperty("class", panel % 2 == 0 ? "normal" : "inverted");
        auto* grid = new QGridLayout(container);
        for (int row = 0; row < 5; ++row) {
            grid->addWidget(new QLabel(QStringLiteral("Label %1").arg(row)), row, 0);
            grid->addWidget(new QPushButton(QStringLiteral("Button")), row, 1);
            grid->addWidget(new QLineEdit(QStringLiteral("text")), row, 2);
            grid->addWidget(new QCheckBox(QStringLiteral("Check")), row, 3);
            auto* svgButton = new Widgets::Buttons::SvgButton(QFile(":/corvane-icons/General/Add.svg"));
            svgButton->setScalingMode(Widgets::Buttons::SvgButton::NoScaling);
            grid->addWidget(svgButton, row, 4);
            // Spin boxes in rows 0, 2 and 4, sliders in rows 1 and 3; the cast gives both branches
            // a common type.
            grid->addWidget(row % 2 == 0 ? static_cast<QWidget*>(new QSpinBox) : new QSlider(Qt::Horizontal), row, 5);
        }
        // Two columns: even panels, the normal ones, go left and odd ones right, so panel 7 lands
        // in row 3, column 1. The layouts make the window the owner of everything in it.
        layout->addWidget(container, panel / 2, panel % 2);
    }
    window->resize(1200, 900);
    window->show();
    // Handles the events of showing now, so that they do not fall into the first timed round.
    QApplication::processEvents();
    return window;
}

void BM_ApplyThemeSubstitution(benchmark::State& state)
{
    Theming::StylesheetParser parser;
    // Loaded once before the loop, so that reading the files is not timed.
    parser.loadStylesheet(QFile(":/corvane-gui/theming/stylesheet.css"));
    parser.loadTheme(QFile(":/corvane-gui/theming/themes/dark.less"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(parser.getCss());
    }
}
BENCHMARK(BM_ApplyThemeSubstitution)->Unit(benchmark::kMillisecond);

// Qt's own restyle of the window when the expanded sheet is set, alternating two themes.
void BM_ApplyThemeSubstitution_Baseline(benchmark::State& state)
{
    const QString sheets[] = {themedSheet("dark"), themedSheet("light")};
    const auto window = styledWindow();
    int round = 0;
    for (auto _ : state) {
        // Alternating makes each sheet differ from the one in force.
        qApp->setStyleSheet(sheets[round++ % 2]);
    }
    // The sheet belongs to the application and would otherwise style the widgets of later
    // benchmarks.
    qApp->setStyleSheet(QString());
    // More than 300, since the search is recursive and also finds the containers and the line edit
    // inside each spin box.
    state.counters["widgets"] = window->findChildren<QWidget*>().size();
}
BENCHMARK(BM_ApplyThemeSubstitution_Baseline)->Unit(benchmark::kMillisecond);

} // namespace
