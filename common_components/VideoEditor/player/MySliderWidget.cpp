/*
 * Keeps a volume from 0 to 100 in a small frameless window with a slider and a mute button, shows
 * the value as a tooltip while the user changes it, and can store it in the user settings. Slider
 * changes reach m_nVolume through the valueChanged slot, and the mute button swaps that value with
 * a saved one. An event filter on the slider notices user input and schedules the tooltip. Loading
 * and saving happen only when readSettings() and writeSettings() are called.
 */
#include "MySliderWidget.h"

#include "ui_MySliderWidget.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include "usersettings.h"

namespace {

constexpr int kMaximumVolume = 100;
constexpr int kPageStep = 20;
const char kVolumeKey[] = "Settings/lastVolume";

}  // namespace

MySliderWidget::MySliderWidget(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      ui(std::make_unique<Ui_MySliderWidgetClass>()) {
    ui->setupUi(this);
    ui->sliderVolume->setRange(0, kMaximumVolume);
    ui->sliderVolume->setValue(kMaximumVolume);
    ui->sliderVolume->setSingleStep(1);
    ui->sliderVolume->setPageStep(kPageStep);
    ui->sliderVolume->installEventFilter(this);
    // Copied explicitly because valueChanged is not emitted when the slider already has the value
    // being set.
    m_nVolume = ui->sliderVolume->value();
}

MySliderWidget::~MySliderWidget() = default;

QSlider* MySliderWidget::slider() const {
    return ui->sliderVolume;
}

QToolButton* MySliderWidget::muteButton() const {
    return ui->btnVolumeControl;
}

void MySliderWidget::on_sliderVolume_valueChanged(int value) {
    ui->sliderVolume->setValue(value);
    m_nVolume = value;
}

void MySliderWidget::on_btnVolumeControl_clicked() {
    if (m_nVolume != 0) {
        ui->btnVolumeControl->setChecked(true);
        // Saved first, since moving the slider to 0 overwrites m_nVolume through its slot. Setting
        // the slider from code sends none of the filtered input events, so the button stays
        // checked while muted.
        m_nSavedVolume = m_nVolume;
        m_nVolume = 0;
        ui->sliderVolume->setValue(0);
    } else {
        ui->btnVolumeControl->setChecked(false);
        m_nVolume = m_nSavedVolume;
        ui->sliderVolume->setValue(m_nSavedVolume);
    }
}

bool MySliderWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->sliderVolume) {
        bool changes = false;
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseMove:
                m_tipPosition = static_cast<QMouseEvent*>(event)->pos();
                changes = true;
                break;
            case QEvent::Wheel:
                m_tipPosition = static_cast<QWheelEvent*>(event)->position().toPoint();
                changes = true;
                break;
            // A key press carries no position, so the tip appears at the last mouse or wheel
            // position.
            case QEvent::KeyPress: {
                const int key = static_cast<QKeyEvent*>(event)->key();
                changes = key == Qt::Key_Up || key == Qt::Key_Down;
                break;
            }
            default:
                break;
        }
        if (changes) {
            // After the slider has taken the event, so the tip shows the new
            // value.
            QTimer::singleShot(0, this, &MySliderWidget::showText);
            ui->btnVolumeControl->setChecked(false);
        }
    }
    // The event is only observed and passed on, so the slider still handles it.
    return QDialog::eventFilter(watched, event);
}

void MySliderWidget::showText() {
    qDebug() << "sliderVoume = " << m_nVolume;
    QToolTip::showText(ui->sliderVolume->mapToGlobal(m_tipPosition), QString::number(m_nVolume),
                       ui->sliderVolume);
    ui->btnVolumeControl->setChecked(false);
}

void MySliderWidget::writeSettings() {
    std::unique_ptr<QSettings> settings = openUserSettings();
    qDebug("%s %d, The path = %s", Q_FUNC_INFO, __LINE__, qUtf8Printable(settings->fileName()));
    settings->setValue(QLatin1String(kVolumeKey), m_nVolume);
}

void MySliderWidget::readSettings() {
    std::unique_ptr<QSettings> settings = openUserSettings();
    qDebug("%s, The path = %s", Q_FUNC_INFO, qUtf8Printable(settings->fileName()));
    const int stored = settings->value(QLatin1String(kVolumeKey), kMaximumVolume).toInt();
    // A missing entry gives 100, text that is no number gives 0, and a stored 250 is cut to 100.
    ui->sliderVolume->setValue(qBound(0, stored, kMaximumVolume));
    m_nVolume = ui->sliderVolume->value();
}
