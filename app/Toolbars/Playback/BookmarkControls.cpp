#include "app/Toolbars/Playback/BookmarkControls.h"

#include "app/Toolbars/Playback/BookmarkDialog.h"
#include "app/Toolbars/Playback/BookmarkListItem.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "logging/LogFilePlayer_p.h"
#include "ui_BookmarkControls.h"

#include <QFile>
#include <algorithm>

namespace CorvaneNerith::TalvexLumora {

using GUI::Widgets::Bases::ScalableWidget;
using GUI::Widgets::Buttons::SvgButton;

namespace {

constexpr int popOutSpacing = 8;
const char* const noBookmarksText = "This log file has no bookmarks...";

// The list's own items; the no-bookmarks line is a plain item.
BookmarkListItem* asBookmark(QListWidgetItem* item)
{
    return item != nullptr && item->type() == QListWidgetItem::UserType ? static_cast<BookmarkListItem*>(item)
                                                                        : nullptr;
}

void setIcon(SvgButton& button, const char* path)
{
    button.loadImage(QFile(QString::fromLatin1(path)));
    button.setScalingMode(ScalableWidget::NoScaling);
}

} // namespace

BookmarkControls::BookmarkControls(GUI::Widgets::Buttons::PopOutWidgetButton* control)
    : BasicPopOutWidget(control, Right, popOutSpacing, nullptr)
    , ui(std::make_unique<Ui_BookmarkControls>())
{
    registerControllerMetaTypes();
    ui->setupUi(this);
    ui->editDelete->hide();
    ui->bookmarks->setSortingEnabled(true);
    // Every line is one title: the view need not measure ten thousand of them.
    ui->bookmarks->setUniformItemSizes(true);
    setDragHandle(ui->frame);

    setIcon(*ui->addButton, ":/corvane-icons/General/Add.svg");
    setIcon(*ui->deleteButton, ":/corvane-icons/General/Delete.svg");
    setIcon(*ui->editButton, ":/corvane-icons/General/Edit.svg");

    connectSignalsFromGui();
    newBookmarkList({});
}

BookmarkControls::~BookmarkControls() = default;

void BookmarkControls::connectSignalsFromGui()
{
    BookmarkListWidget* list = ui->bookmarks;
    connect(ui->addButton, &QAbstractButton::clicked, this, &BookmarkControls::newBookmark);
    connect(list, &QListWidget::itemSelectionChanged, this, &BookmarkControls::handleSelectionChanged);
    connect(list, &QListWidget::itemDoubleClicked, this, &BookmarkControls::editBookmark);
    connect(list, &QListWidget::itemEntered, this, [this](QListWidgetItem* item) {
        if (item->flags().testFlag(Qt::ItemIsEnabled)) {
            Q_EMIT bookmarkHovered(item->data(BookmarkListItem::FrameRole).toInt());
        }
    });
    connect(list, &BookmarkListWidget::mouseLeft, this, [this] { Q_EMIT bookmarkHovered(-1); });
    connect(list, &QListWidget::viewportEntered, this, [this] { Q_EMIT bookmarkHovered(-1); });
    connect(ui->editButton, &QAbstractButton::clicked, this, [this] { editBookmark(ui->bookmarks->currentItem()); });
    connect(ui->deleteButton, &QAbstractButton::clicked, this, &BookmarkControls::deleteCurrentBookmark);
}

void BookmarkControls::handleSelectionChanged()
{
    const QList<QListWidgetItem*> selected = ui->bookmarks->selectedItems();
    if (selected.isEmpty()) {
        ui->editDelete->hide();
        Q_EMIT bookmarkSelected(-1);
        return;
    }
    ui->editDelete->show();
    const int frame = selected.first()->data(BookmarkListItem::FrameRole).toInt();
    Q_EMIT bookmarkSelected(frame);
    // A bookmark of a log without frames has none to show.
    if (frame >= 0) {
        Q_EMIT jumpToBookmarkRequested(frame);
    }
}

void BookmarkControls::newBookmarkList(const std::vector<Logging::Playback::PlayerBookmark>& bookmarks)
{
    BookmarkListWidget* list = ui->bookmarks;
    list->clear();
    bookmarkFrames.clear();
    if (bookmarks.empty()) {
        auto* line = new QListWidgetItem(QString::fromLatin1(noBookmarksText));
        line->setFlags(Qt::NoItemFlags);
        list->addItem(line);
        return;
    }
    // Ordered once by entry id before the items go in. The sorted list then finds each new item's place at its end
    // with a binary search, where filling it unsorted would have it sort everything again afterwards. It puts an
    // item before those with the same entry id, so bookmarks sharing an entry go in last-received first and are
    // listed in the order received.
    std::vector<const Logging::Playback::PlayerBookmark*> ordered;
    ordered.reserve(bookmarks.size());
    for (const Logging::Playback::PlayerBookmark& bookmark : bookmarks) {
        ordered.push_back(&bookmark);
    }
    const auto byEntryId = [](const auto* a, const auto* b) { return a->entryId < b->entryId; };
    std::stable_sort(ordered.begin(), ordered.end(), byEntryId);
    for (auto run = ordered.begin(); run != ordered.end();) {
        const auto runEnd = std::upper_bound(run, ordered.end(), *run, byEntryId);
        std::reverse(run, runEnd);
        run = runEnd;
    }
    bookmarkFrames.reserve(bookmarks.size());
    for (const Logging::Playback::PlayerBookmark* bookmark : ordered) {
        list->addItem(new BookmarkListItem(*bookmark));
        bookmarkFrames.push_back(bookmark->frameIndex);
    }
    std::sort(bookmarkFrames.begin(), bookmarkFrames.end());
}

void BookmarkControls::handleFramePlayed(int entryId, int frame, bool scrubbing)
{
    if (!scrubbing && !bookmarkFrames.empty() && frame >= bookmarkFrames.front() && frame <= bookmarkFrames.back()
        && std::binary_search(bookmarkFrames.begin(), bookmarkFrames.end(), frame)) {
        emitPassedBookmark(entryId);
    }
    currentEntryId = entryId;
}

void BookmarkControls::reset()
{
    newBookmarkList({});
    currentEntryId = 0;
}

void BookmarkControls::emitPassedBookmark(int entryId)
{
    const BookmarkListItem* found = nullptr;
    for (int row = 0; row < ui->bookmarks->count(); ++row) {
        const BookmarkListItem* item = asBookmark(ui->bookmarks->item(row));
        if (item != nullptr && item->data(BookmarkListItem::EntryIdRole).toInt() == entryId) {
            found = item;
        }
    }
    if (found != nullptr) {
        Q_EMIT bookmarkPassed(
            found->text().toStdString(), found->data(BookmarkListItem::CommentsRole).toString().toStdString());
    }
}

void BookmarkControls::newBookmark()
{
    Q_EMIT addingBookmark();
    {
        BookmarkDialog dialog(QStringLiteral("New Bookmark"), parentWidget());
        if (dialog.exec() == QDialog::Accepted) {
            Q_EMIT newBookmarkRequested(
                currentEntryId, dialog.getTitle().toStdString(), dialog.getComments().toStdString());
        }
    }
    Q_EMIT finishedAddingBookmark();
}

void BookmarkControls::editBookmark(QListWidgetItem* item)
{
    const BookmarkListItem* bookmark = asBookmark(item);
    if (bookmark == nullptr) {
        return;
    }
    const int32_t entryId = bookmark->data(BookmarkListItem::EntryIdRole).toInt();
    BookmarkDialog dialog(QStringLiteral("Edit Bookmark"), bookmark->text(),
        bookmark->data(BookmarkListItem::CommentsRole).toString(), parentWidget());
    // The list may be rebuilt while the dialog runs (a bookmark added from the capture side, a log closed); the
    // entry id was taken before.
    if (dialog.exec() == QDialog::Accepted) {
        Q_EMIT updateBookmarkRequested(entryId, dialog.getTitle().toStdString(), dialog.getComments().toStdString());
    }
}

void BookmarkControls::deleteCurrentBookmark()
{
    const BookmarkListItem* bookmark = asBookmark(ui->bookmarks->currentItem());
    if (bookmark != nullptr) {
        Q_EMIT removeBookmarkRequested(bookmark->data(BookmarkListItem::EntryIdRole).toInt());
    }
}

} // namespace CorvaneNerith::TalvexLumora
