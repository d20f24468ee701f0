#pragma once

#include <QListWidget>

namespace CorvaneNerith::TalvexLumora {

// The bookmark panel's list: it tells when the mouse leaves it, and a click on its empty space clears the selection.
class BookmarkListWidget : public QListWidget
{
    Q_OBJECT

public:
    explicit BookmarkListWidget(QWidget* parent = nullptr);

signals:
    void mouseLeft();

protected:
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace CorvaneNerith::TalvexLumora
