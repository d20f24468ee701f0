#pragma once

#include "core/CommonTypes.h"
#include "gui/GuiExport.h"

#include <QMetaType>
#include <QWidget>
#include <memory>

namespace CorvaneNerith::GUI::Widgets::Inputs {

// Edits an IPv4 address or network mask as four number boxes, left to right octets 0 to 3. The value always
// equals the boxes' contents; every box that changes announces the whole value as it then stands.
class CN_GUI_EXPORT DottedQuadInput : public QWidget
{
    Q_OBJECT

public:
    explicit DottedQuadInput(QWidget* parent = nullptr);
    ~DottedQuadInput() override;

    // Sets the boxes first to fourth; each box whose number changes announces the value.
    void setValue(CorvaneNerith::DottedQuadValue value);
    CorvaneNerith::DottedQuadValue getValue() const;
    void setReadOnly(bool readOnly);

signals:
    void valueChanged(CorvaneNerith::DottedQuadValue value);

private:
    class DottedQuadInputPrivate;
    std::unique_ptr<DottedQuadInputPrivate> d;
};

} // namespace CorvaneNerith::GUI::Widgets::Inputs

Q_DECLARE_METATYPE(CorvaneNerith::DottedQuadValue)
