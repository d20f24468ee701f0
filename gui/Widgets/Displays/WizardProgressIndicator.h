#pragma once

#include "gui/GuiExport.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <memory>
#include <vector>

namespace CorvaneNerith::GUI::Widgets::Displays {

// The stages of a multi-step procedure as a row of named dots joined by a line. Stages up to and including the
// current one take the completed colour; the current stage's name is bold.
class CN_GUI_EXPORT WizardProgressIndicator : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor uncompletedStageColour READ getUncompletedStageColour WRITE setUncompletedStageColour)
    Q_PROPERTY(QColor completedStageColour READ getCompletedStageColour WRITE setCompletedStageColour)

public:
    explicit WizardProgressIndicator(QWidget* parent = nullptr);
    explicit WizardProgressIndicator(const std::vector<QString>& stages, QWidget* parent = nullptr);
    ~WizardProgressIndicator() override;

    // The current index stays, even past the last stage (then every stage shows as completed).
    void setStages(const std::vector<QString>& stages);
    std::vector<QString> getStages() const;
    // Also returns to the first stage.
    void clearStages();
    // Renames an existing stage; an index past the end changes nothing.
    void updateStage(unsigned long index, const QString& name);
    // A null string past the end.
    QString getStage(unsigned long index) const;

    // Held to the last stage; without stages the index stays.
    void setCurrentIndex(unsigned long index);
    unsigned long getCurrentIndex() const;
    void previousStage();
    void nextStage();
    // Back to the first stage, shown at the next repaint.
    void restart();

    void setUncompletedStageColour(const QColor& colour);
    void setCompletedStageColour(const QColor& colour);
    QColor getUncompletedStageColour() const;
    QColor getCompletedStageColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class WizardProgressIndicatorPrivate;
    std::unique_ptr<WizardProgressIndicatorPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Displays
