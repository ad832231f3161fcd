// MySliderWidget: the preview pane's volume pop-up: a vertical slider from 0
// to 100 % with a mute button below it and a tool tip that shows the value
// while it changes.
//
// A frameless dialog, child of the preview pane, hidden until the pane's
// volume button shows it. GUI thread.
#pragma once

#include <QDialog>
#include <QPoint>

#include <memory>

class QSlider;
class QToolButton;
class Ui_MySliderWidgetClass;

class MySliderWidget : public QDialog {
    Q_OBJECT
public:
    explicit MySliderWidget(QWidget* parent);
    ~MySliderWidget() override;

    QSlider* slider() const;
    QToolButton* muteButton() const;
    int volume() const { return m_nVolume; }

    // The volume kept in the per-user settings ("Settings/lastVolume").
    void writeSettings();
    // Reads it back (100 when none is stored) into the slider.
    void readSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void on_btnVolumeControl_clicked();
    void on_sliderVolume_valueChanged(int value);
    void showText();

private:
    int m_nVolume = 100;
    // Restored by the mute button; 100 until the first mute.
    int m_nSavedVolume = 100;
    QPoint m_tipPosition;
    std::unique_ptr<Ui_MySliderWidgetClass> ui;
};
