#pragma once

#include <QLabel>

class QTextLayout;

namespace CorvaneNerith::GUI::Widgets::Notifications {

// The text of a toast. On one line it is a plain label. Wrapped, it breaks its lines between words where it can and
// inside a word that is wider than a line where it must, so that no text is cut off: toasts name files and folders,
// whose paths have no blanks and may have names longer than a toast is wide. The text itself stays as it is given.
class ToastLabel : public QLabel
{
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Lays the wrapped text out in lines of the width; the height of the lines together.
    qreal layOutLines(QTextLayout& layout, qreal width) const;
    // Frame, contents margins and margin around the text.
    QSize getSpaceAroundText() const;
};

} // namespace CorvaneNerith::GUI::Widgets::Notifications
