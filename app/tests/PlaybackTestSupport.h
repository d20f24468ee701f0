#pragma once

#include "app/Settings/KeyboardShortcuts.h"
#include "app/Toolbars/ToolbarBase/BookmarkDialog.h"
#include "app/testing/AppTestSupport.h"
#include "app/testing/ModalAnswer.h"
#include "logging/LogFilePlayer_p.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QString>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextEdit>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// What the tests of the playback and capture controls share.
namespace CorvaneNerith::TalvexLumora::PlaybackTesting {

inline Logging::Playback::PlayerBookmark makeBookmark(
    std::int32_t entryId, std::int32_t frame, std::string title = "T", std::string comment = "C")
{
    Logging::Playback::PlayerBookmark bookmark(entryId, std::move(title), std::move(comment));
    bookmark.frameIndex = frame;
    return bookmark;
}

// Where the slider's style draws its handle, from the options the slider itself paints with (so also under the
// application's style sheet).
inline QPoint sliderHandleCentre(const QSlider& slider)
{
    struct Access : QSlider
    {
        using QSlider::initStyleOption;
    };
    QStyleOptionSlider option;
    (slider.*(&Access::initStyleOption))(&option);
    return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).center();
}

// Stores every toolbar's keys with their defaults, as the shortcut editor does at start-up.
inline void seedDefaultShortcuts()
{
    std::vector<std::pair<QString, QVariant>> values;
    for (const KeyboardShortcuts::Shortcut& shortcut : KeyboardShortcuts::all) {
        values.emplace_back(QString::fromLatin1(shortcut.group) + QLatin1Char('/') + QLatin1String(shortcut.name),
            QString::fromLatin1(shortcut.defaultKeys));
    }
    Testing::seedSettings(values);
}

// Answers the next bookmark dialog: notes what it showed, types the given title (keystroke by keystroke, as the
// operator would) and comments over what was there, and presses Save, or Cancel when asked to or when Save cannot be
// pressed.
class BookmarkDialogAnswer : public Testing::ModalAnswer
{
public:
    BookmarkDialogAnswer(QString title, QString comments, bool save);

    // What the dialog showed before it was answered.
    QString shownHeading;
    QString shownTitle;
    QString shownComments;
    // Whether Save could be pressed with the typed title.
    bool saveEnabled = false;

protected:
    bool answer(QWidget& modal) override;

private:
    QString title;
    QString comments;
    bool save;
};

inline BookmarkDialogAnswer::BookmarkDialogAnswer(QString title, QString comments, bool save)
    : title(std::move(title))
    , comments(std::move(comments))
    , save(save)
{
}

inline bool BookmarkDialogAnswer::answer(QWidget& modal)
{
    auto* dialog = qobject_cast<BookmarkDialog*>(&modal);
    if (dialog == nullptr) {
        return false;
    }
    shownHeading = dialog->findChild<QLabel*>(QStringLiteral("dialogTitle"))->text();
    shownTitle = dialog->getTitle();
    shownComments = dialog->getComments();
    auto* titleField = dialog->findChild<QLineEdit*>(QStringLiteral("title"));
    titleField->clear();
    QTest::keyClicks(titleField, title);
    dialog->findChild<QTextEdit*>(QStringLiteral("comments"))->setPlainText(comments);
    auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* saveButton = buttons->button(QDialogButtonBox::Save);
    saveEnabled = saveButton->isEnabled();
    if (save && saveEnabled) {
        saveButton->click();
    } else {
        buttons->button(QDialogButtonBox::Cancel)->click();
    }
    return true;
}

} // namespace CorvaneNerith::TalvexLumora::PlaybackTesting
