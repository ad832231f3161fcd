#include "ColorListEditor.h"

#include <QColorDialog>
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
    const char* name;
    Qt::GlobalColor color;
};

// The names stand as they are in every interface language.
const NamedColor kColors[ColorListEditor::kNamedColors] = {
    {"White", Qt::white},
    {"Black", Qt::black},
    {"Red", Qt::red},
    {"Dark red", Qt::darkRed},
    {"Green", Qt::green},
    {"Dark green", Qt::darkGreen},
    {"Blue", Qt::blue},
    {"Dark blue", Qt::darkBlue},
    {"Cyan", Qt::cyan},
    {"Dark cyan", Qt::darkCyan},
    {"Magenta", Qt::magenta},
    {"Dark magenta", Qt::darkMagenta},
    {"Yellow", Qt::yellow},
    {"Dark yellow", Qt::darkYellow},
    {"Gray", Qt::gray},
    {"Dark gray", Qt::darkGray},
    {"Light gray", Qt::lightGray},
};

}  // namespace

ColorListEditor::ColorListEditor(QWidget* parent) : QComboBox(parent) {
    for (const NamedColor& named : kColors) {
        const QColor color(named.color);
        addItem(QIcon(swatch(color)), QString::fromLatin1(named.name), color);
    }
    addItem(QString());
    retranslate();
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ColorListEditor::on_currentIndexChanged);
}

void ColorListEditor::retranslate() {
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
