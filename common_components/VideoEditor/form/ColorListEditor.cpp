#include "ColorListEditor.h"

#include <QColorDialog>
#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QPixmap>

namespace {

QPixmap swatch(const QColor& color) {
    QPixmap picture(ColorListEditor::kSwatchSize, ColorListEditor::kSwatchSize);
    picture.fill(color);
    return picture;
}

struct NamedColor {
    struct {
        const char* source;
        const char* chinese;
    } name;
    Qt::GlobalColor color;
};

const char kContext[] = "ColorListEditor";

// Names with their Chinese renderings (the catalog's comments).
const NamedColor kColors[ColorListEditor::kNamedColors] = {
    {QT_TRANSLATE_NOOP3("ColorListEditor", "White", "白色"), Qt::white},
    {QT_TRANSLATE_NOOP3("ColorListEditor", "Black", "黑色"), Qt::black},
    {QT_TRANSLATE_NOOP3("ColorListEditor", "Red", "红色"), Qt::red},
    {QT_TRANSLATE_NOOP3("ColorListEditor", "Dark red", "深红色"), Qt::darkRed},
    {QT_TRANSLATE_NOOP3("ColorListEditor", "Green", "绿色"), Qt::green},
    {QT_TRANSLATE_NOOP3("ColorListEditor", "Dark green", "深绿色"), Qt::darkGreen},
    {QT_TRANSLATE_NOOP3("ColorListEditor", "Blue", "蓝色"), Qt::blue},
    {QT_TRANSLATE_NOOP3("ColorListEditor", "Dark blue", "深蓝色"), Qt::darkBlue},
    {QT_TRANSLATE_NOOP3("ColorListEditor", "Cyan", "青色"), Qt::cyan},
    {QT_TRANSLATE_NOOP3("ColorListEditor", "Dark cyan", "深青色"), Qt::darkCyan},
    {QT_TRANSLATE_NOOP3("ColorListEditor", "Magenta", "品红色"), Qt::magenta},
    {QT_TRANSLATE_NOOP3("ColorListEditor", "Dark magenta", "深品红色"), Qt::darkMagenta},
    {QT_TRANSLATE_NOOP3("ColorListEditor", "Yellow", "黄色"), Qt::yellow},
    {QT_TRANSLATE_NOOP3("ColorListEditor", "Dark yellow", "深黄色"), Qt::darkYellow},
    {QT_TRANSLATE_NOOP3("ColorListEditor", "Gray", "灰色"), Qt::gray},
    {QT_TRANSLATE_NOOP3("ColorListEditor", "Dark gray", "深灰色"), Qt::darkGray},
    {QT_TRANSLATE_NOOP3("ColorListEditor", "Light gray", "浅灰色"), Qt::lightGray},
};

}  // namespace

ColorListEditor::ColorListEditor(QWidget* parent) : QComboBox(parent) {
    for (const NamedColor& named : kColors) {
        const QColor color(named.color);
        addItem(QIcon(swatch(color)), QString(), color);
    }
    addItem(QString());
    retranslate();
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ColorListEditor::on_currentIndexChanged);
}

void ColorListEditor::retranslate() {
    for (int i = 0; i < kNamedColors; ++i) {
        const auto& name = kColors[i].name;
        setItemText(i, QCoreApplication::translate(kContext, name.source, name.chinese));
    }
    // Custom entries lie between the named ones and "More ...", numbered in
    // the order they were added.
    for (int i = kNamedColors; i < count() - 1; ++i) {
        setItemText(i, tr("Custom color", "自定义颜色") + QString::number(i - kNamedColors + 1));
    }
    setItemText(count() - 1, tr("More ...", "更多……"));
}

void ColorListEditor::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
    }
    QComboBox::changeEvent(event);
}

QColor ColorListEditor::color() const {
    const QVariant data = itemData(currentIndex(), Qt::UserRole);
    return data.canConvert<QColor>() ? data.value<QColor>() : QColor();
}

void ColorListEditor::setColor(const QColor& color) {
    int index = findData(color, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 && color.isValid()) {
        index = addCustom(color);
    }
    setCurrentIndex(index);
}

int ColorListEditor::addCustom(const QColor& color) {
    ++m_nCustomCount;
    const int index = count() - 1;  // before "More ..."
    insertItem(index, QIcon(swatch(color)),
               tr("Custom color", "自定义颜色") + QString::number(m_nCustomCount), color);
    return index;
}

void ColorListEditor::on_currentIndexChanged(int index) {
    qDebug("%s %d index = %d", Q_FUNC_INFO, __LINE__, index);
    if (index != count() - 1 || m_bDialogOpen) {
        return;
    }
    m_bDialogOpen = true;
    const QColor picked = QColorDialog::getColor(Qt::green, this);
    if (!picked.isValid()) {
        setCurrentIndex(0);
    } else {
        const int existing =
            findData(picked, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        setCurrentIndex(existing >= 0 ? existing : addCustom(picked));
    }
    m_bDialogOpen = false;
}
