#pragma once

#include "gui/GuiExport.h"

#include <QString>
#include <QWidget>
#include <memory>

class QMainWindow;

namespace CorvaneNerith::GUI::Widgets::Notifications {

// A transient notification strip at the top or bottom edge of its parent: it fades and slides in, may dismiss
// itself after a time, and fades out when it is dismissed. A ToastDisplayManager stacks the toasts of one widget.
class CN_GUI_EXPORT Toast : public QWidget
{
    Q_OBJECT

public:
    // The type picks the style sheet's status colours through the "class" property.
    enum Type : int
    {
        Default = 0,
        Info = 1,
        Success = 2,
        Warning = 3,
        Error = 4,
    };
    enum Location : int
    {
        TopCentre = 0,
        TopRight = 1,
        TopLeft = 2,
        BottomCentre = 3,
        BottomRight = 4,
        BottomLeft = 5,
    };
    enum AffirmativeButton : int
    {
        NoButton = 0,
        OkButton = 1,
        YesButton = 2,
        UpdateButton = 3,
        CustomButton = 4, // the caller's button text
    };

    Toast(QWidget* parent, Type type, Location location, const QString& text, AffirmativeButton button,
        const QString& buttonText, bool closeButton, int minimumWidth, int maximumWidth);
    Toast(QWidget* parent, Type type, Location location, const QString& text, AffirmativeButton button,
        const QString& buttonText, bool closeButton);
    Toast(QMainWindow* parent, Type type, Location location, const QString& text, AffirmativeButton button,
        const QString& buttonText, bool closeButton);
    ~Toast() override;

    // Fades and slides in; a positive duration dismisses the toast once that many milliseconds later.
    void show(int durationMs);
    // Fades out; the toast is hidden, and hidden() emitted, when the fade ends. Stops the time-out, so that a
    // toast closed before its time is not dismissed a second time.
    void hide();
    void dismiss();

    Location getLocation() const;

    // The text is shown as it is written: markup in it is not interpreted.
    QString getText() const;
    void setText(const QString& text);
    void setTextAlignment(Qt::Alignment alignment);
    // Keeps a shown toast inside its parent, which may have become smaller: a toast wider than maximumWidth is
    // narrowed to it (its text wraps and it grows higher), and one that was narrowed or reaches beyond the parent's
    // left or right edge goes back to its place across the parent, 8 pixels from its side or centred. A toast that
    // still fits keeps its place. The caller restacks the toasts, whose heights may have changed.
    void fitWithin(int maximumWidth);
    // Distance from the left or right edge of the parent; centred toasts ignore it.
    void setXMargin(int margin);
    // Distance from the top or bottom edge of the parent, reached at once or by sliding there.
    void setYMargin(int margin, bool animate);

signals:
    // By dismiss(), the close button or the time-out.
    void dismissed();
    // The affirmative button was clicked; the toast fades out.
    void affirmative();
    // The fade-out has ended and the toast is hidden.
    void hidden();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyWrapping(int width);
    // Centred, or 8 pixels from the left or right edge of the parent; the height stays.
    void placeAcross();

    class ToastPrivate;
    std::unique_ptr<ToastPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Notifications
