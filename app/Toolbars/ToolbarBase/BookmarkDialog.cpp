/*
 * Lets the user enter a title and comments, and offers Save only while the title holds more than
 * white space. The title field's change signal drives that check, and the constructor runs it once
 * itself for the starting title.
 */
#include "app/Toolbars/ToolbarBase/BookmarkDialog.h"

#include "ui_BookmarkDialog.h"

#include <QPushButton>

namespace CorvaneNerith::TalvexLumora {

BookmarkDialog::BookmarkDialog(const QString& heading, const QString& title, const QString& comments, QWidget* parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui_BookmarkDialog>())
{
    ui->setupUi(this);
    connect(ui->title, &QLineEdit::textChanged, this, &BookmarkDialog::handleTitleChanged);
    setWindowFlag(Qt::FramelessWindowHint);
    ui->dialogTitle->setText(heading);
    ui->title->setText(title);
    // setText on an unchanged (empty) field emits nothing, so Save is set for the first title here.
    handleTitleChanged(title);
    ui->comments->setPlainText(comments);
}

BookmarkDialog::BookmarkDialog(const QString& heading, QWidget* parent)
    : BookmarkDialog(heading, QString(), QString(), parent)
{
}

BookmarkDialog::~BookmarkDialog() = default;

QString BookmarkDialog::getTitle() const
{
    // Returned as typed: a title with spaces around it enables Save and keeps them, since trimming
    // serves only the check.
    return ui->title->text();
}

QString BookmarkDialog::getComments() const
{
    return ui->comments->toPlainText();
}

void BookmarkDialog::handleTitleChanged(const QString& text)
{
    ui->buttonBox->button(QDialogButtonBox::Save)->setEnabled(!text.trimmed().isEmpty());
}

} // namespace CorvaneNerith::TalvexLumora
