#pragma once

#include <QDialog>
#include <QString>
#include <memory>

class Ui_BookmarkDialog;

namespace CorvaneNerith::TalvexLumora {

// Asks for a bookmark's title and comments, for a new bookmark or to edit one. Save is offered only for a title that
// is not blank; the title is handed back as typed. Titles and comments come from log files and are shown as plain
// text. GUI thread only; run modally, one dialog per request.
class BookmarkDialog : public QDialog
{
    Q_OBJECT

public:
    BookmarkDialog(const QString& heading, const QString& title, const QString& comments, QWidget* parent = nullptr);
    BookmarkDialog(const QString& heading, QWidget* parent = nullptr);
    ~BookmarkDialog() override;

    QString getTitle() const;
    QString getComments() const;

public slots:
    // Save is enabled exactly while the text is not empty once leading and trailing white space is removed.
    void handleTitleChanged(const QString& text);

private:
    std::unique_ptr<Ui_BookmarkDialog> ui;
};

} // namespace CorvaneNerith::TalvexLumora
