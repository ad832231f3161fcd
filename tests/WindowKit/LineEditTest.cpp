/*
 * Checks a line edit with a built-in clear button and a hint text. The form puts a second field
 * beside it, so that tests can move the focus away, and the hint is judged by comparing grabbed
 * pictures of the field. Focus depends on an active window, so cases that rely on it call
 * showAndActivate first.
 */
#include <QImage>
#include <QVBoxLayout>
#include <QtTest>

#include "LineButton.h"
#include "LineEditEx.h"
#include "WindowKitTestRegistry.h"

namespace {
// Adding both fields to the layout makes them children of the window, which deletes them.
struct Form {
    QWidget window;
    LineEditEx* field = new LineEditEx(nullptr);
    QLineEdit* other = new QLineEdit;
    Form() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.resize(240, 80);
    }
    bool showAndActivate() {
        window.show();
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};

QImage shot(QWidget* w) {
    return w->grab().toImage();
}

// Whether the hint is painted: the field looks different from the same field
// painted with an empty hint.
bool hintPainted(LineEditEx* field) {
    // Grabs the field twice in the same state, so that the hint text is the only intended
    // difference, then puts the hint back so that calls can follow one another. With no hint set,
    // the two pictures would be of the same state and the answer false.
    const QString hint = field->hintText();
    const QImage with = shot(field);
    field->setHintText(QString());
    const QImage without = shot(field);
    field->setHintText(hint);
    return with != without;
}
}  // namespace

class LineEditTest : public QObject {
    Q_OBJECT

private slots:
    void clearButtonSitsInTheLeftEdge() {
        Form f;
        QVERIFY(f.showAndActivate());
        LineButton* button = f.field->clearButton();
        QVERIFY(button);
        QCOMPARE(button->parentWidget(), static_cast<QWidget*>(f.field));
        // The button must not take the focus itself: a click on it has to end with the focus in
        // the field.
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QCOMPARE(button->sizeHint(), button->iconSize());
        // A square with the field's height as its side, flush with the left edge.
        QCOMPARE(button->geometry(), QRect(0, 0, f.field->height(), f.field->height()));
        // The text starts one pixel to the right of the button: a hint width of 16 would give a
        // padding of 17px.
        QVERIFY(f.field->styleSheet().contains(
            QString("padding-left: %1px;").arg(button->sizeHint().width() + 1)));
    }

    void hintShowsOnlyWhenEmptyAndUnfocused() {
        Form f;
        f.field->setHintText("Search ...");
        QCOMPARE(f.field->hintText(), QString("Search ..."));
        QVERIFY(f.showAndActivate());
        // The field may hold the focus once the window is active, which would hide the hint.
        f.other->setFocus();
        QVERIFY(hintPainted(f.field));

        f.field->setFocus();
        // Retries while events are processed, since the focus change may not have taken effect at
        // once.
        QTRY_VERIFY(f.field->hasFocus());
        QVERIFY(!hintPainted(f.field));
        QTest::keyClick(f.field, Qt::Key_A);
        QCOMPARE(f.field->text(), QString("a"));

        // Leaving with text: no hint.
        f.other->setFocus();
        QVERIFY(!hintPainted(f.field));

        // The clear button empties the field and takes the focus; the hint
        // returns only when the empty field loses it.
        QTest::mouseClick(f.field->clearButton(), Qt::LeftButton);
        QVERIFY(f.field->text().isEmpty());
        QTRY_VERIFY(f.field->hasFocus());
        QVERIFY(!hintPainted(f.field));
        f.other->setFocus();
        QTRY_VERIFY(!f.field->hasFocus());
        QVERIFY(hintPainted(f.field));

        f.field->setHintVisible(false);
        // Switching visibility off keeps the text, so switching it on again brings the hint back
        // without setting it anew.
        QVERIFY(!hintPainted(f.field));
        f.field->setHintVisible(true);
        QVERIFY(hintPainted(f.field));
    }

    void programTextHidesTheHint() {
        Form f;
        f.field->setHintText("Search ...");
        QVERIFY(f.showAndActivate());
        // Without the focus, only the text set next can be what hides the hint.
        f.other->setFocus();
        f.field->setText("mp4");
        QVERIFY(!hintPainted(f.field));
        f.field->clear();
        QVERIFY(f.field->text().isEmpty());
    }
};

WINDOWKIT_TEST(LineEditTest)
#include "LineEditTest.moc"
