#include "app/Toolbars/Playback/BookmarkControls.h"

#include "app/Application/PopOutSpacing.h"
#include "app/Toolbars/Playback/BookmarkListItem.h"
#include "app/Toolbars/ToolbarBase/BookmarkDialog.h"
#include "gui/Widgets/Buttons/PopOutWidgetButton.h"
#include "logging/LogFilePlayer_p.h"
#include "ui_BookmarkControls.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>

namespace CorvaneNerith::TalvexLumora {

using GUI::Widgets::Bases::ScalableWidget;
using GUI::Widgets::Buttons::SvgButton;

namespace {

// Rows made or dropped between two readings of the step's clock.
constexpr int rowsBetweenClockReadings = 1000;
const char* const noBookmarksText = "This log file has no bookmarks...";

// The list's own items; the no-bookmarks line is a plain item.
BookmarkListItem* asBookmark(QListWidgetItem* item)
{
    return item != nullptr && item->type() == QListWidgetItem::UserType ? static_cast<BookmarkListItem*>(item)
                                                                        : nullptr;
}

// The places of the bookmarks (as received, given by their entry ids) in the order their rows are made: by entry id,
// those of one entry last-received first. The ids alone lie close in memory, where a million bookmarks read over and
// over would take several times as long.
std::vector<std::size_t> rowOrder(const std::vector<std::int32_t>& entryIds)
{
    std::vector<std::size_t> order(entryIds.size());
    if (entryIds.empty()) {
        return order;
    }
    const auto [lowest, highest] = std::minmax_element(entryIds.begin(), entryIds.end());
    const std::int64_t span = std::int64_t {*highest} - *lowest + 1;
    // Entry ids mostly lie close together (those of one log's entries): counted into place, a million bookmarks in
    // the order of the file, which is not that of their entries, take a fraction of a sort.
    if (span <= 2 * static_cast<std::int64_t>(entryIds.size()) + 1024) {
        std::vector<std::size_t> start(static_cast<std::size_t>(span) + 1, 0);
        for (const std::int32_t id : entryIds) {
            ++start[static_cast<std::size_t>(id - *lowest) + 1];
        }
        std::partial_sum(start.begin(), start.end(), start.begin());
        for (std::size_t i = entryIds.size(); i-- > 0;) {
            order[start[static_cast<std::size_t>(entryIds[i] - *lowest)]++] = i;
        }
        return order;
    }
    std::vector<std::pair<std::int32_t, std::size_t>> keyed;
    keyed.reserve(entryIds.size());
    for (std::size_t i = 0; i < entryIds.size(); ++i) {
        keyed.emplace_back(entryIds[i], entryIds.size() - 1 - i);
    }
    std::sort(keyed.begin(), keyed.end());
    for (std::size_t i = 0; i < keyed.size(); ++i) {
        order[i] = entryIds.size() - 1 - keyed[i].second;
    }
    return order;
}

void setIcon(SvgButton& button, const char* path)
{
    button.loadImage(QFile(QString::fromLatin1(path)));
    button.setScalingMode(ScalableWidget::NoScaling);
}

} // namespace

BookmarkControls::BookmarkControls(GUI::Widgets::Buttons::PopOutWidgetButton* control, QWidget* parent)
    : BasicPopOutWidget(control, Right, popOutSpacing, parent)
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

    fillTimer = new QTimer(this);
    fillTimer->setSingleShot(true);
    fillTimer->setInterval(0);
    connect(fillTimer, &QTimer::timeout, this, &BookmarkControls::fillStep);

    connectSignalsFromGui();
    newBookmarkList({});
}

BookmarkControls::~BookmarkControls()
{
    // The rows go while the bookmarks they show are still there.
    ui->bookmarks->clear();
}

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
    // As clearing the list would: the selection goes first, and the selection handler hears of it.
    list->clearSelection();
    list->setCurrentItem(nullptr);
    // The rows listed so far go, a batch at a time; what they show stays until then.
    staleRows = list->count();
    // Only a list some of whose rows were made must stay until they are gone.
    if (listedCount > 0) {
        retired.push_back(std::move(received));
    }

    // The rows are made in this order. A sorted list puts a new row before those with the same entry id, so the
    // bookmarks of one entry go in last-received first and are then listed in the order received; and each new row's
    // place is found at the list's end with a binary search, where filling the list unsorted would have it sort
    // everything again afterwards. The bookmarks are copied once as they came, one after the other: gathered in the
    // order of their rows instead, a million of them scattered over the list take several times as long.
    // Their entry ids and frames are taken on the way, for ordering them.
    received.clear();
    received.reserve(bookmarks.size());
    std::vector<std::int32_t> entryIds;
    entryIds.reserve(bookmarks.size());
    std::vector<int> frames;
    frames.reserve(bookmarks.size());
    for (const Logging::Playback::PlayerBookmark& bookmark : bookmarks) {
        received.push_back(bookmark);
        entryIds.push_back(bookmark.entryId);
        frames.push_back(bookmark.frameIndex);
    }
    order = rowOrder(entryIds);
    listedCount = 0;
    bookmarkFrames.clear();
    bookmarkFrames.reserve(order.size());
    for (const std::size_t index : order) {
        bookmarkFrames.push_back(frames[index]);
    }
    if (!std::is_sorted(bookmarkFrames.begin(), bookmarkFrames.end())) {
        std::sort(bookmarkFrames.begin(), bookmarkFrames.end());
    }
    // A list that fits in one step is listed now, as far as the step's time allows (all of it, on a machine that is
    // not busy); a longer one is filled on the event loop only, so that this call does no more than take the list.
    fillTimer->stop();
    if (static_cast<std::size_t>(staleRows) + order.size() <= static_cast<std::size_t>(maximumRowsPerStep)) {
        fillStep();
    } else {
        fillTimer->start();
    }
}

bool BookmarkControls::isFilling() const
{
    return fillTimer->isActive();
}

void BookmarkControls::fillStep()
{
    BookmarkListWidget* list = ui->bookmarks;
    // Rows left from the list before go first: a sorted list would mix them with the new ones.
    list->setEnabled(staleRows == 0);
    QElapsedTimer step;
    step.start();
    int rows = 0;
    const auto stepLeft = [&] { return rows < maximumRowsPerStep && step.elapsed() < stepBudgetMs; };
    while (staleRows > 0 && stepLeft()) {
        // Taken from the top, where the list's storage drops a row without moving the others.
        const int count = std::min({staleRows, maximumRowsPerStep - rows, rowsBetweenClockReadings});
        list->model()->removeRows(0, count);
        staleRows -= count;
        rows += count;
    }
    if (staleRows == 0) {
        retired.clear();
        list->setEnabled(true);
        if (order.empty() && list->count() == 0) {
            auto* line = new QListWidgetItem(QString::fromLatin1(noBookmarksText));
            line->setFlags(Qt::NoItemFlags);
            list->addItem(line);
        }
        while (listedCount < order.size() && stepLeft()) {
            const std::size_t batchEnd
                = std::min({order.size(), listedCount + static_cast<std::size_t>(maximumRowsPerStep - rows),
                    listedCount + static_cast<std::size_t>(rowsBetweenClockReadings)});
            for (; listedCount < batchEnd; ++listedCount, ++rows) {
                list->addItem(new BookmarkListItem(received[order[listedCount]]));
            }
        }
    }
    if (staleRows > 0 || listedCount < order.size()) {
        fillTimer->start();
    }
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

const Logging::Playback::PlayerBookmark* BookmarkControls::findPassedBookmark(int entryId) const
{
    // The bookmarks of one entry are kept last-received first: the first of them is the last one listed.
    const auto found = std::lower_bound(order.begin(), order.end(), entryId,
        [this](std::size_t index, int id) { return received[index].entryId < id; });
    return found != order.end() && received[*found].entryId == entryId ? &received[*found] : nullptr;
}

void BookmarkControls::emitPassedBookmark(int entryId)
{
    if (const Logging::Playback::PlayerBookmark* found = findPassedBookmark(entryId)) {
        Q_EMIT bookmarkPassed(found->title, found->comment);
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
