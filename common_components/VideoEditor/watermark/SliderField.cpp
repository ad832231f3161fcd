#include "SliderField.h"

#include <QLineEdit>
#include <QSlider>

SliderField::SliderField(QSlider* slider, QLineEdit* edit, int floor, QObject* parent)
    : QObject(parent), m_pSlider(slider), m_pEdit(edit), m_nFloor(floor) {
    slider->setMinimum(0);
    connect(slider, &QSlider::valueChanged, this, &SliderField::onSliderValueChanged);
    connect(edit, &QLineEdit::textChanged, this, &SliderField::onTextChanged);
}

int SliderField::value() const {
    return m_pEdit->text().toInt();
}

void SliderField::set(int value) {
    m_pEdit->setText(QString::number(value));
    m_pSlider->setSliderPosition(value);
}

void SliderField::onSliderValueChanged(int value) {
    value = qMax(value, m_nFloor);
    m_pEdit->setText(QString::number(value));
    m_pSlider->setSliderPosition(value);
}

void SliderField::onTextChanged(const QString& text) {
    const int value = qMax(text.toInt(), m_nFloor);
    m_pEdit->setText(QString::number(value));
    m_pSlider->setSliderPosition(value);
}
