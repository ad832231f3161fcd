// A slider and the line edit beside it kept in step, as the watermark pages
// pair them: the slider's value is written into the line edit; the line
// edit's number moves the slider and is written back as a number. With a
// floor (the image's width and height), values below it are raised to it.
// GUI thread only.
#pragma once

#include <QObject>

class QLineEdit;
class QSlider;

class SliderField : public QObject {
    Q_OBJECT
public:
    SliderField(QSlider* slider, QLineEdit* edit, int floor = 0, QObject* parent = nullptr);

    // The line edit's number (0 when it holds none).
    int value() const;
    // Writes value into the line edit, then moves the slider to it.
    void set(int value);

public slots:
    // The slider's handler; the output preview's drags are connected here.
    void onSliderValueChanged(int value);

private slots:
    void onTextChanged(const QString& text);

private:
    QSlider* m_pSlider;
    QLineEdit* m_pEdit;
    int m_nFloor;
};
