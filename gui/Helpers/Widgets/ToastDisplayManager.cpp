#include "gui/Helpers/Widgets/ToastDisplayManager.h"

#include "gui/Widgets/Notifications/Toast.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace CorvaneNerith::GUI::Helpers::Widgets {

using GUI::Widgets::Notifications::Toast;

namespace {

const int gapBetweenToasts = 8;

} // namespace

class ToastDisplayManager::ToastDisplayManagerPrivate
{
public:
    ToastDisplayManagerPrivate()
    {
        // Toasts dismissed together vanish in the same animation frame: one restack after that frame puts the
        // others where a restack per toast would, without moving every remaining toast once per vanished one.
        restackTimer.setSingleShot(true);
        restackTimer.setInterval(0);
        QObject::connect(&restackTimer, &QTimer::timeout, [this] { restack(); });
    }

    ~ToastDisplayManagerPrivate()
    {
        for (const QPointer<Toast>& toast : toasts) {
            delete toast.data();
        }
    }

    // Each toast shown goes past the ones before it: toasts whose texts wrap are higher than the others.
    void restack()
    {
        int margin = initialOffset;
        for (const QPointer<Toast>& toast : toasts) {
            if (toast == nullptr || toast->isHidden()) {
                continue;
            }
            toast->setYMargin(margin, true);
            margin += toast->height() + gapBetweenToasts;
        }
    }

    // Past every toast held, the ones still fading out included.
    int marginAfterAll() const
    {
        int margin = initialOffset;
        for (const QPointer<Toast>& toast : toasts) {
            if (toast != nullptr) {
                margin += toast->height() + gapBetweenToasts;
            }
        }
        return margin;
    }

    void removeHiddenToasts()
    {
        const auto gone = std::stable_partition(toasts.begin(), toasts.end(),
            [](const QPointer<Toast>& toast) { return toast != nullptr && !toast->isHidden(); });
        std::vector<QPointer<Toast>> hidden(gone, toasts.end());
        toasts.erase(gone, toasts.end());
        // displayToast may run inside a handler of a toast's own signals: its deletion must wait until that
        // emission has returned.
        for (const QPointer<Toast>& toast : hidden) {
            if (toast != nullptr) {
                toast->deleteLater();
            }
        }
    }

    QWidget* widget = nullptr;
    QTimer restackTimer;
    // Owned. Guarded, because the toasts are also children of the widget: should the widget go first, it has
    // deleted them already.
    std::vector<QPointer<Toast>> toasts;
    int initialOffset = 8;
};

ToastDisplayManager::ToastDisplayManager(QWidget& widget)
    : d(std::make_unique<ToastDisplayManagerPrivate>())
{
    d->widget = &widget;
}

ToastDisplayManager::~ToastDisplayManager() = default;

ToastDisplayManager::ToastDisplayManager(ToastDisplayManager&& other) noexcept = default;

ToastDisplayManager& ToastDisplayManager::operator=(ToastDisplayManager&& other) noexcept = default;

bool ToastDisplayManager::displayToast(std::unique_ptr<Toast>&& toast, int durationMs)
{
    d->removeHiddenToasts();
    if (toast == nullptr || toast->parentWidget() != d->widget) {
        return false;
    }
    // The restacking lives in the private part, which stays put when the manager is moved.
    QObject::connect(toast.get(), &Toast::hidden, &d->restackTimer, qOverload<>(&QTimer::start));
    toast->setYMargin(d->marginAfterAll(), false);
    toast->show(durationMs);
    d->toasts.emplace_back(toast.release());
    return true;
}

void ToastDisplayManager::dismissAllToasts()
{
    // A dismissed() handler may display a new toast, which changes the list.
    const std::vector<QPointer<Toast>> toasts = d->toasts;
    for (const QPointer<Toast>& toast : toasts) {
        if (toast != nullptr) {
            toast->dismiss();
        }
    }
}

void ToastDisplayManager::fitToasts(int maximumWidth)
{
    for (const QPointer<Toast>& toast : d->toasts) {
        if (toast != nullptr && !toast->isHidden()) {
            toast->fitWithin(maximumWidth);
        }
    }
    d->restack();
}

void ToastDisplayManager::setInitialOffset(int offset)
{
    d->initialOffset = offset;
    d->restack();
}

int ToastDisplayManager::getInitialOffset() const
{
    return d->initialOffset;
}

int ToastDisplayManager::getToastCount() const
{
    return static_cast<int>(d->toasts.size());
}

} // namespace CorvaneNerith::GUI::Helpers::Widgets
