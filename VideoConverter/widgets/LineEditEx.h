// LineEditEx: a one-line text field with a clear button inside its left edge
// and a grey hint text painted while the field is empty, unfocused and the
// hint is allowed. The button (a child of the field) is styled by the skin.
// GUI thread only.
#pragma once

#include <QLineEdit>

class LineButton;

class LineEditEx : public QLineEdit {
    Q_OBJECT

public:
    explicit LineEditEx(QWidget* parent);
    ~LineEditEx() override;

    void setHintText(const QString& hint);
    QString hintText() const;
    void setHintVisible(bool visible);
    LineButton* clearButton() const;

public slots:
    // Empties the field and gives it the focus (which hides the hint until
    // the field loses the focus while empty).
    void clear();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    LineButton* m_pClearButton;
    bool m_bShowHint;
    QString m_strHint;
};
