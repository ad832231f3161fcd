// The pop button: the current profile's icon and name, the owner's say
// before each pop-up, toggling the list with two clicks, and a button
// without a chooser.
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include "AVBased/profile.h"
#include "CSkinManager.h"
#include "ChooserTestRegistry.h"
#include "InstalledLibrary.h"
#include "POPControl.h"
#include "TarvoErrors.h"
#include "TarvoRuntime.h"
#include "profileConfig.h"
#include "profileListFrame.h"
#include "profilePopFrame.h"
#include "profile_node_manager.h"

namespace {

struct ReleaseProfile {
    void operator()(AVBased::IProfile* profile) const {
        if (profile) {
            profile->Release();
        }
    }
};
using ProfileHolder = std::unique_ptr<AVBased::IProfile, ReleaseProfile>;

}  // namespace

class ProfilePopFrameTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheCurrentProfile() {
        InstalledLibrary library;
        QVERIFY(library.load());
        LnkData* mkv = library.link(10001003);
        QVERIFY(mkv != nullptr);
        ProfileHolder profile(library.manager().loadProfile(*mkv));
        QVERIFY(profile != nullptr);
        QCOMPARE(library.manager().findLnkData(profile.get()), mkv);
        const QIcon icon = library.config().getProfileIcon(profile.get());
        QVERIFY(!icon.isNull());

        ProfilePopFrame pop;
        QCOMPARE(pop.text(), QString());
        pop.setCurrentProfile(icon, mkv->Name);
        QCOMPARE(pop.text(), QString("MKV Video"));
        QCOMPARE(pop.button()->iconSize(), QSize(20, 20));
        // The button's icon is the profile's own picture from "ICON/".
        const QImage expected(InstalledLibrary::binDir() + "/ICON/10001003.png");
        QVERIFY(!expected.isNull());
        QCOMPARE(pop.button()
                     ->icon()
                     .pixmap(expected.size())
                     .toImage()
                     .convertToFormat(QImage::Format_ARGB32),
                 expected.convertToFormat(QImage::Format_ARGB32));

        // A language change keeps the name and words the tooltip anew.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&pop, &change);
        QCOMPARE(pop.text(), QString("MKV Video"));
        QCOMPARE(pop.button()->toolTip(), QString("Select a profile for your tasks"));
    }

    void withoutChooserTheClickIsRecorded() {
        ProfilePopFrame pop;
        QSignalSpy asked(&pop, &ProfilePopFrame::popQuery);
        GetTarvoException()->Clear();
        pop.button()->click();
        QCOMPARE(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
        QCOMPARE(asked.count(), 0);
        GetTarvoException()->Clear();
        // A chooser that went away counts as none.
        auto* panel = new ProfileListFrame;
        pop.setPopupWidget(panel);
        delete panel;
        pop.button()->click();
        QCOMPARE(GetTarvoException()->GetCode(), ERR_BAD_POINTER);
        GetTarvoException()->Clear();
    }

    void ownerDecidesAndSecondClickCloses() {
        InstalledLibrary library;
        QVERIFY(library.load());
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* pop = new ProfilePopFrame(&window);
        layout->addWidget(pop);
        layout->addStretch();
        window.resize(443, 120);
        window.move(0, 0);
        ProfileListFrame panel;
        panel.setNodeManager(&library.manager());
        pop->setPopupWidget(&panel);
        bool allow = false;
        int asked = 0;
        connect(pop, &ProfilePopFrame::popQuery, pop, [&](bool& answer) {
            QVERIFY(answer);
            ++asked;
            answer = allow;
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        POPControl* popup = panel.popupControl();
        QPushButton* button = pop->button();

        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(asked, 1);
        QVERIFY(!popup->isVisible());
        QVERIFY(!panel.isInPop());

        allow = true;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(asked, 2);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QVERIFY(panel.isInPop());
        // Under the button (the platform may shift the window by a pixel or
        // two after it was placed), as large as the panel asks.
        const QPoint buttonCorner = button->mapToGlobal(button->rect().bottomLeft());
        QVERIFY(qAbs(popup->geometry().top() - buttonCorner.y()) <= 3);
        QVERIFY(qAbs(popup->geometry().left() - buttonCorner.x()) <= 3);
        QCOMPARE(popup->width(), int(double(CSkinManager::instance()->GetMultiple()) * 750));

        // The second click on the button closes the list instead of opening
        // it again: its press reaches the open pop-up first (which closes),
        // then the button's click.
        auto clickButtonThroughPopup = [&] {
            const QPoint global = button->mapToGlobal(button->rect().center());
            QMouseEvent press(QEvent::MouseButtonPress, popup->mapFromGlobal(global), global,
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(popup, &press);
            button->click();
        };
        clickButtonThroughPopup();
        QCOMPARE(asked, 3);
        QVERIFY(!popup->isVisible());
        QVERIFY(!popup->isAnchorPressed());
        // The panel stays in pop-up mode inside the closed window; the next
        // click shows it again.
        QVERIFY(panel.isInPop());
        button->click();
        QVERIFY(popup->isVisible());
        panel.popupReset();
        QVERIFY(!popup->isVisible());
    }
};

CHOOSER_TEST(ProfilePopFrameTest)
#include "ProfilePopFrameTest.moc"
