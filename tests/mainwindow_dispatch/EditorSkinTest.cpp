// The editor's skin: every rule of its style sheet that gives a named
// button or label its picture reaches a widget of the editor, of the class
// the rule names (a rule naming another class leaves the widget bare), and
// its picture loads.
#include <QImage>
#include <QRegularExpression>
#include <QStringList>
#include <QtTest>
#include <memory>

#include "ImportTestRegistry.h"
#include "VideoEditorDialog.h"
#include "mymainwindow.h"

class EditorSkinTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyPictureRuleReachesItsWidget();

private:
    std::unique_ptr<MyMainWindow> m_window;
};

void EditorSkinTest::initTestCase() {
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
}

void EditorSkinTest::cleanupTestCase() {
    m_window.reset();
}

void EditorSkinTest::everyPictureRuleReachesItsWidget() {
    auto* editor = m_window->findChild<VideoEditorDialog*>();
    QVERIFY(editor != nullptr);
    // "Class#name[:state] { image: url(file); }"
    static const QRegularExpression rule(
        QStringLiteral(R"((\w+)#(\w+)(?::\w+)?\s*\{\s*image:\s*url\(([^)]+)\))"));
    QStringList wrong;
    int rules = 0;
    for (auto it = rule.globalMatch(editor->styleSheet()); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++rules;
        const QString className = m.captured(1);
        const QString name = m.captured(2);
        const QWidget* widget = editor->findChild<QWidget*>(name);
        if (widget == nullptr) {
            wrong << name + QStringLiteral(": no such widget");
        } else if (!widget->inherits(className.toLatin1().constData())) {
            wrong << name + QStringLiteral(": a ") + widget->metaObject()->className() +
                         QStringLiteral(", not a ") + className;
        }
        if (QImage(m.captured(3)).isNull()) {
            wrong << name + QStringLiteral(": picture ") + m.captured(3) +
                         QStringLiteral(" does not load");
        }
    }
    QVERIFY2(rules > 0, "the editor's style sheet gives no widget a picture");
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
}

IMPORT_TEST(EditorSkinTest)
#include "EditorSkinTest.moc"
