// ColorListEditor: the colour chooser of the editor's text watermark page: a
// combo box of named colours, each with a swatch, and a last entry "More
// ..." that opens the system colour dialog; a colour picked there that the
// list lacks is added before "More ..." as "Custom color" with a running
// number. The colours' names are the same in every interface language;
// "More ..." and "Custom color" follow it.
//
// GUI thread only.
#pragma once

#include <QColor>
#include <QComboBox>

class ColorListEditor : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor USER true)
public:
    static constexpr int kSwatchSize = 16;
    static constexpr int kNamedColors = 17;

    explicit ColorListEditor(QWidget* parent = nullptr);

    // The current entry's colour; invalid for "More ..." or no entry.
    QColor color() const;
    // Makes current the first entry holding color. A valid colour the list
    // lacks (a task's own custom colour) is added as a custom entry first,
    // so it survives the editor; an invalid one leaves no entry current.
    void setColor(const QColor& color);

    // Custom entries added so far.
    int customCount() const { return m_nCustomCount; }

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_currentIndexChanged(int index);

private:
    int addCustom(const QColor& color);
    // Names "More ..." and the custom entries in the current language.
    void retranslate();

    int m_nCustomCount = 0;
    // Set while the colour dialog is open: the index changes it makes do
    // not open it again.
    bool m_bDialogOpen = false;
};
