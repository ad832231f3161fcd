// Small helpers the watermark pages build their controls with.
// GUI thread only.
#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QWidget>

namespace watermarkpage {

template <class W>
W* named(QWidget* parent, const char* name) {
    W* widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A label, its line edit and a horizontal slider under them, added to grid
// at row (the slider on the next row).
inline void addSliderRow(QGridLayout* grid, int row, QLabel* label, QLineEdit* edit,
                         QSlider* slider) {
    slider->setOrientation(Qt::Horizontal);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(slider, row + 1, 0, 1, 2);
}

}  // namespace watermarkpage
