#include "gui/Widgets/Inputs/DottedQuadInput.h"

#include "ui_DottedQuadInput.h"

#include <QSpinBox>
#include <array>

namespace CorvaneNerith::GUI::Widgets::Inputs {

class DottedQuadInput::DottedQuadInputPrivate
{
public:
    Ui_DottedQuadInput form;
    CorvaneNerith::DottedQuadValue value;

    std::array<QSpinBox*, 4> boxes() const
    {
        // The position in this array is also the octet's index in the value.
        return {form.firstOctet, form.secondOctet, form.thirdOctet, form.fourthOctet};
    }
};

DottedQuadInput::DottedQuadInput(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<DottedQuadInputPrivate>())
{
    qRegisterMetaType<CorvaneNerith::DottedQuadValue>();
    d->form.setupUi(this);
    const auto boxes = d->boxes();
    for (size_t octet = 0; octet < boxes.size(); ++octet) {
        connect(boxes[octet], qOverload<int>(&QSpinBox::valueChanged), this, [this, octet](int number) {
            // The cast keeps only the low eight bits, so the form's boxes must not allow numbers
            // above 255.
            d->value.octets[octet] = static_cast<std::uint8_t>(number);
            emit valueChanged(d->value);
        });
    }
}

DottedQuadInput::~DottedQuadInput() = default;

void DottedQuadInput::setValue(CorvaneNerith::DottedQuadValue value)
{
    // The stored value follows through the boxes' change handler, one octet at a time.
    const auto boxes = d->boxes();
    for (size_t octet = 0; octet < boxes.size(); ++octet) {
        boxes[octet]->setValue(value.octets[octet]);
    }
}

CorvaneNerith::DottedQuadValue DottedQuadInput::getValue() const
{
    return d->value;
}

void DottedQuadInput::setReadOnly(bool readOnly)
{
    for (QSpinBox* box : d->boxes()) {
        box->setReadOnly(readOnly);
    }
}

} // namespace CorvaneNerith::GUI::Widgets::Inputs
