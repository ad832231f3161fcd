// A window with the pop button showing the library's default profile and the
// chooser popped up under it, drawn with the default skin: categories and
// profiles with their icons, the current profile's row on the skin's
// selection picture.
//
// With CHOOSER_WINDOW_HOLD_MS set, the window stays up that long (for a
// screenshot on a real display).
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include "AVBased/profile.h"
#include "CSkinManager.h"
#include "ChooserTestRegistry.h"
#include "InstalledLibrary.h"
#include "POPControl.h"
#include "profileConfig.h"
#include "profileListFrame.h"
#include "profileListView.h"
#include "profileModel.h"
#include "profilePopFrame.h"
#include "profile_node_manager.h"

namespace {

bool near(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 30;
}

int pixelsLike(const QImage& image, const QRect& rect, QColor colour) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            count += near(image.pixelColor(x, y), colour) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

class ChooserWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        const QString bin = InstalledLibrary::binDir();
        QVERIFY2(!bin.isEmpty(), "TARVO_BIN_DIR names the build's program folder");
        CSkinManager* skins = CSkinManager::instance();
        skins->SetSkinsPath(bin + "/skin");
        skins->SetSkin("skin_default");
        m_sheet = skins->GetStyleSheet("skin.css");
        QVERIFY2(m_sheet.contains("imgSelectItem"), "the skin's sheet names the selection picture");
    }

    void cleanupTestCase() { qApp->setStyleSheet(QString()); }

    void poppedChooser() {
        qApp->setStyleSheet(m_sheet);
        InstalledLibrary library;
        QVERIFY(library.load());
        ProfileNodeManager& manager = library.manager();
        AVBased::IProfile* current = library.config().createDefaultProfile();
        QVERIFY(current != nullptr);
        LnkData* currentLink = manager.findLnkData(current);
        QVERIFY(currentLink != nullptr);

        QWidget window;
        window.setWindowTitle("Profile chooser");
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(10, 10, 10, 10);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel("Profile:", &window));
        auto* pop = new ProfilePopFrame(&window);
        pop->setObjectName("profilePopFrame");
        row->addWidget(pop, 1);
        layout->addLayout(row);
        layout->addStretch();
        window.resize(800, 600);
        window.move(0, 0);

        ProfileListFrame panel;
        panel.setNodeManager(&manager);
        pop->setPopupWidget(&panel);
        pop->setCurrentProfile(library.config().getProfileIcon(current), currentLink->Name);
        connect(pop, &ProfilePopFrame::popQuery, pop,
                [&](bool&) { manager.setCurrentProfile(current); });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(pop->text(), QString("MP4 H.264 Video"));

        QTest::mouseClick(pop->button(), Qt::LeftButton);
        POPControl* popup = panel.popupControl();
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        auto* categories = panel.findChild<ProfileListView*>("catlistview");
        auto* profiles = panel.findChild<ProfileListView*>("lnklistview");
        QVERIFY(!categories->selectionImage()->isNull());
        QVERIFY(!profiles->selectionImage()->isNull());

        // Hovering the current profile's category lists its profiles; the
        // pointer then rests on another profile.
        const int categoryRow = [&] {
            for (int r = 0; r < categories->model()->rowCount(); ++r) {
                if (categories->model()->index(r, 0).data(ProfileNameRole) ==
                    currentLink->category->Name) {
                    return r;
                }
            }
            return -1;
        }();
        QVERIFY(categoryRow >= 0);
        hoverAt(categories->viewport(),
                categories->visualRect(categories->model()->index(categoryRow, 0)).center());
        QVERIFY(profiles->model()->rowCount() > 5);
        hoverAt(profiles->viewport(),
                profiles->visualRect(profiles->model()->index(3, 0)).center());
        QTest::qWait(50);

        // The current profile's row lies on the skin's picture (its bottom
        // line), the hovered one is highlighted, the others are plain.
        int currentRow = -1;
        for (int r = 0; r < profiles->model()->rowCount(); ++r) {
            if (profiles->model()->index(r, 0).data(ProfileCurrentRole).toBool()) {
                currentRow = r;
            }
        }
        QCOMPARE(currentRow, 0);
        const QImage shot = profiles->viewport()->grab().toImage();
        const QRect currentRect = profiles->visualRect(profiles->model()->index(0, 0));
        const QRect plainRect = profiles->visualRect(profiles->model()->index(1, 0));
        const QColor pictureLine(0x8f, 0xb4, 0xdd);
        QVERIFY(pixelsLike(shot,
                           QRect(currentRect.left(), currentRect.bottom(), currentRect.width(), 1),
                           pictureLine) > currentRect.width() / 2);
        QCOMPARE(pixelsLike(shot, QRect(plainRect.left(), plainRect.bottom(), plainRect.width(), 1),
                            pictureLine),
                 0);

        const int hold = qEnvironmentVariableIntValue("CHOOSER_WINDOW_HOLD_MS");
        if (hold > 0) {
            QTest::qWait(hold);
        }
        panel.popupReset();
        current->Release();
        qApp->setStyleSheet(QString());
    }

private:
    QString m_sheet;
};

CHOOSER_TEST(ChooserWindowTest)
#include "ChooserWindowTest.moc"
