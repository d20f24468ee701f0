#pragma once

#include "app/Toolbars/Playback/BookmarkDialog.h"
#include "logging/LogFilePlayer_p.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <cstdint>
#include <string>
#include <utility>

// What the tests of the playback and capture controls share.
namespace CorvaneNerith::TalvexLumora::PlaybackTesting {

inline Logging::Playback::PlayerBookmark makeBookmark(
    std::int32_t entryId, std::int32_t frame, std::string title = "T", std::string comment = "C")
{
    Logging::Playback::PlayerBookmark bookmark(entryId, std::move(title), std::move(comment));
    bookmark.frameIndex = frame;
    return bookmark;
}

// Answers the next bookmark dialog from the event loop, so also one that the code under test runs modally inside a
// slot: notes what it showed, types the given title and comments over what was there and presses Save or Cancel.
class BookmarkDialogAnswer : public QObject
{
public:
    BookmarkDialogAnswer(QString title, QString comments, bool save)
        : title(std::move(title))
        , comments(std::move(comments))
        , save(save)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, this, [this] { look(); });
        timer.start();
    }

    bool waitUntilAnswered(int limitMs = 5000)
    {
        return QTest::qWaitFor([this] { return answered; }, limitMs);
    }
    bool isAnswered() const { return answered; }

    // What the dialog showed before it was answered.
    QString shownHeading;
    QString shownTitle;
    QString shownComments;
    // Whether Save could be pressed with the typed title.
    bool saveEnabled = false;

private:
    void look()
    {
        auto* dialog = qobject_cast<BookmarkDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            return;
        }
        timer.stop();
        shownHeading = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text();
        shownTitle = dialog->getTitle();
        shownComments = dialog->getComments();
        auto* titleField = dialog->findChild<QLineEdit*>(QStringLiteral("title"));
        titleField->selectAll();
        QTest::keyClicks(titleField, title);
        if (title.isEmpty()) {
            titleField->clear();
        }
        dialog->findChild<QTextEdit*>(QStringLiteral("comments"))->setPlainText(comments);
        QPushButton* saveButton
            = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Save);
        saveEnabled = saveButton->isEnabled();
        answered = true;
        if (save && saveEnabled) {
            saveButton->click();
        } else {
            dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))
                ->button(QDialogButtonBox::Cancel)
                ->click();
        }
    }

    QString title;
    QString comments;
    bool save;
    QTimer timer;
    bool answered = false;
};

} // namespace CorvaneNerith::TalvexLumora::PlaybackTesting
