// Disc rows and the selection, driven as a user drives them (rows clicked
// in the task list, the copy and play buttons clicked): "Copy the entire
// disc" copies every disc of the list that has a title or chapter checked,
// once each, whichever row is selected, and passes over an image the
// configuration keeps from whole copies; Play after a pause plays the
// title selected since, not the paused one.
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QStyleOptionViewItem>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>
#include <memory>

#include "AVBased/player.h"
#include "BlurayFixtures.h"
#include "ConversionDialog.h"
#include "ConversionItem.h"
#include "ConversionItemModel.h"
#include "ConversionWait.h"
#include "DVDItem.h"
#include "DiscFixtures.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "PlayerView.h"
#include "PreviewFrame.h"
#include "TaskItem.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "mymainwindow.h"

using ImportFixtures::answerFileDialog;

namespace {

QString folderEntries(const QString& folder) {
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).join(QLatin1Char(' '));
}

}  // namespace

class DiscSelectionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void fullCopyTakesEveryCheckedDiscWhicheverRowIsSelected();
    void fullCopyOfImagesAlone_data();
    void fullCopyOfImagesAlone();
    void fullCopyBesideTheDiscs();
    void fullCopyTakesADiscLoadedTwoWaysOnce();
    void fullCopyWithNothingCheckedSaysWhy();
    void fullCopyIntoAMissingFolderIsRefused();
    void playAfterPauseFollowsTheSelectedTitle();

private:
    QString path(const QString& relative) const {
        return QString::fromStdString(m_folder->path()) + QLatin1Char('/') + relative;
    }
    TaskItemTreeView* view() const {
        return m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    }
    QToolButton* button(const char* name) const {
        return m_window->findChild<QToolButton*>(QLatin1String(name));
    }
    ConversionDialog* conversion() const { return m_window->findChild<ConversionDialog*>(); }
    void loadFolder(const QString& folder) {
        answerFileDialog(folder, [this] { m_window->LoadDiscFolder(); });
    }
    void loadFile(const QString& file) {
        answerFileDialog(file, [this] { m_window->LoadDiscFiles(); });
    }
    // A left click on the row's name, as a user selects it.
    void click(TaskItem* item) {
        ImportFixtures::clickTask(view(), item);
        QTRY_COMPARE(m_window->selectedItem(), item);
    }
    // A left click on the row's check box, where the style draws it.
    void clickCheckBox(TaskItem* item) {
        const QModelIndex index = view()->GetTaskIndex(item);
        const QModelIndex box = index.sibling(index.row(), TaskItem::COLUMN_CHECK);
        view()->scrollTo(box);
        QStyleOptionViewItem option;
        option.initFrom(view()->viewport());
        option.rect = view()->visualRect(box);
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        if (box.data(Qt::DecorationRole).isValid()) {
            option.features |= QStyleOptionViewItem::HasDecoration;
        }
        const QRect indicator =
            view()->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view());
        QTest::mouseClick(view()->viewport(), Qt::LeftButton, Qt::NoModifier, indicator.center());
    }

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
    std::unique_ptr<BoxAnswerer> m_boxes;
};

void DiscSelectionTest::initTestCase() {
    m_folder = std::make_unique<TestSupport::TempDir>();
    m_boxes = std::make_unique<BoxAnswerer>();
    QVERIFY2(DiscFixtures::copyDvdFolder(path("alpha").toStdString()) &&
                 DiscFixtures::copyDvdFolder(path("gamma").toStdString()),
             "the test DVD could not be authored");
    const std::string bluray = BlurayFixtures::discFolder();
    QVERIFY2(!bluray.empty() && BlurayFixtures::copyDisc(bluray, path("beta").toStdString()),
             "the test Blu-ray disc could not be written");
    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void DiscSelectionTest::cleanup() {
    if (ConversionDialog* window = conversion()) {
        window->close();
    }
    m_window->on_clearButton_clicked();
    m_boxes->clear();
}

void DiscSelectionTest::cleanupTestCase() {
    m_window.reset();
    m_boxes.reset();
    m_folder.reset();
}

// Two discs with titles checked (a DVD folder, loaded twice, and a Blu-ray
// folder), one DVD folder with nothing checked and a DVD image (which the
// configuration keeps from whole copies) with its first title checked.
// Whichever disc's row is clicked, the copy holds the two checked discs
// and only those, the DVD once; the image is named as not copied whole, and
// nothing is said about the disc with nothing checked.
void DiscSelectionTest::fullCopyTakesEveryCheckedDiscWhicheverRowIsSelected() {
    const QString image = QString::fromStdString(DiscFixtures::dvdImage());
    QVERIFY(!image.isEmpty());
    loadFolder(path("alpha"));
    loadFolder(path("beta"));
    loadFolder(path("gamma"));
    loadFolder(path("alpha"));
    loadFile(image);
    QCOMPARE(m_boxes->texts(), QString());
    QCOMPARE(view()->GetTaskCount(), 5);
    TaskItem* alpha = view()->GetTask(0);
    TaskItem* beta = view()->GetTask(1);
    TaskItem* gamma = view()->GetTask(2);
    TaskItem* again = view()->GetTask(3);
    TaskItem* fromImage = view()->GetTask(4);
    QVERIFY(beta->IsBDKind());
    // The DVD's first title is checked when it is loaded: unchecked here
    // with its check box, gamma has nothing left to copy.
    TaskItem* gammaTitle = gamma->Child(0);
    QVERIFY(gammaTitle->IsChecked());
    clickCheckBox(gammaTitle);
    QVERIFY(!gammaTitle->IsChecked());
    QVERIFY(!TaskItem::HasCheckedItem(gamma));

    struct Case {
        const char* name;
        TaskItem* row;
    };
    const Case cases[] = {
        {"a title of the first DVD", alpha->Child(0)},
        {"a chapter of the Blu-ray disc", beta->Child(0)->Child(1)},
        {"the root of the DVD with nothing checked", gamma},
        {"an unchecked title of that DVD", gammaTitle},
        {"a chapter of the DVD loaded again", again->Child(0)->Child(1)},
        {"a title of the DVD image", fromImage->Child(0)},
    };
    auto* copy = button("btnCopyAndBurn");
    int run = 0;
    for (const Case& c : cases) {
        m_boxes->clear();
        const QString into = path(QStringLiteral("copies/%1").arg(++run));
        QVERIFY(QDir().mkpath(into));
        ImportFixtures::selectOutputFolder(
            m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), into);
        click(c.row);
        QVERIFY2(copy->isEnabled(), c.name);
        if (run == 1) {
            ImportFixtures::keepScreen(QStringLiteral("full_copy_every_checked_disc"));
        }
        QTest::mouseClick(copy, Qt::LeftButton);
        QVERIFY2(m_boxes->seen().size() == 1 &&
                     m_boxes->texts() ==
                         QStringLiteral("A disc loaded from an image file cannot be copied "
                                        "whole:<br>") +
                             QDir::toNativeSeparators(image),
                 qPrintable(c.name + QLatin1Char(' ') + m_boxes->texts()));
        QVERIFY2(conversion()->taskCount() == 2,
                 qPrintable(QStringLiteral("%1: %2 copies").arg(c.name).arg(conversion()->taskCount())));
        VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(conversion(), 120000));
        QVERIFY2(folderEntries(into) == QStringLiteral("alpha beta"),
                 qPrintable(c.name + QStringLiteral(": ") + folderEntries(into)));
        QVERIFY(QFileInfo::exists(into + QStringLiteral("/alpha/VIDEO_TS/VTS_01_1.VOB")));
        QVERIFY(QFileInfo::exists(into + QStringLiteral("/beta/BDMV/STREAM/00003.m2ts")));
        if (run == 1) {
            ImportFixtures::keepScreen(QStringLiteral("full_copy_every_checked_disc_copied"));
        }
        conversion()->close();
    }
}

void DiscSelectionTest::fullCopyOfImagesAlone_data() {
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("offered");
    QTest::newRow("DVD image") << QString::fromStdString(DiscFixtures::dvdImage()) << true;
    QTest::newRow("Blu-ray image") << QString::fromStdString(BlurayFixtures::discImage())
                                   << false;
}

// An image alone in the list: a DVD row offers the copy, which then says
// that the image is not copied whole; a Blu-ray row does not offer it.
void DiscSelectionTest::fullCopyOfImagesAlone() {
    QFETCH(QString, image);
    QFETCH(bool, offered);
    QVERIFY(!image.isEmpty());
    loadFile(image);
    QCOMPARE(view()->GetTaskCount(), 1);
    click(view()->GetTask(0)->Child(0));
    auto* copy = button("btnCopyAndBurn");
    QCOMPARE(copy->isEnabled(), offered);
    if (!offered) {
        return;
    }
    QTest::mouseClick(copy, Qt::LeftButton);
    QTRY_VERIFY(m_boxes->texts().contains(
        QStringLiteral("A disc loaded from an image file cannot be copied whole")));
    QVERIFY2(m_boxes->texts().contains(QDir::toNativeSeparators(image)), qPrintable(m_boxes->texts()));
    QCOMPARE(conversion()->taskCount(), 0);
    QVERIFY(!conversion()->isVisible());
}

// One DVD loaded as its folder and again as its VIDEO_TS.IFO is one disc:
// copied once, under its own name, and nothing fails.
void DiscSelectionTest::fullCopyTakesADiscLoadedTwoWaysOnce() {
    QVERIFY(DiscFixtures::copyDvdFolder(path("twice").toStdString()));
    loadFolder(path("twice"));
    loadFile(path("twice/VIDEO_TS/VIDEO_TS.IFO"));
    QCOMPARE(m_boxes->texts(), QString());
    QCOMPARE(view()->GetTaskCount(), 2);
    const QString into = path("twice-copies");
    QVERIFY(QDir().mkpath(into));
    ImportFixtures::selectOutputFolder(
        m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), into);
    click(view()->GetTask(1)->Child(0));
    QTest::mouseClick(button("btnCopyAndBurn"), Qt::LeftButton);
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts()));
    QCOMPARE(conversion()->taskCount(), 1);
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(conversion(), 120000));
    QCOMPARE(folderEntries(into), QStringLiteral("twice"));
    QVERIFY(QFileInfo::exists(into + QStringLiteral("/twice/VIDEO_TS/VTS_01_1.VOB")));
    conversion()->close();
}

// A disc whose titles and chapters were all unchecked still offers "Copy
// the entire disc" on its rows; pressed, it says why nothing is copied.
void DiscSelectionTest::fullCopyWithNothingCheckedSaysWhy() {
    loadFolder(path("gamma"));
    TaskItem* disc = view()->GetTask(0);
    for (TaskItem* item : disc->GetDescendants()) {
        item->SetChecked(false);
    }
    QVERIFY(!TaskItem::HasCheckedItem(disc));
    const QString into = path("nothing-checked");
    QVERIFY(QDir().mkpath(into));
    ImportFixtures::selectOutputFolder(
        m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), into);
    click(disc->Child(0));
    QVERIFY(button("btnCopyAndBurn")->isEnabled());
    QTest::mouseClick(button("btnCopyAndBurn"), Qt::LeftButton);
    QTRY_VERIFY(!m_boxes->seen().isEmpty());
    QCOMPARE(m_boxes->texts(),
             QStringLiteral("No disc is copied: no title or chapter of a DVD or Blu-ray disc in "
                            "the list is checked. Check a title or chapter of each disc to copy."));
    QVERIFY(!conversion()->isVisible());
    QCOMPARE(folderEntries(into), QString());
}

// An output folder that is not there is not made: the copy is refused
// before anything is set up.
void DiscSelectionTest::fullCopyIntoAMissingFolderIsRefused() {
    loadFolder(path("alpha"));
    const QString missing = path("no such folder/copies");
    ImportFixtures::selectOutputFolder(
        m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox")), missing);
    click(view()->GetTask(0)->Child(0));
    // (The conversion window still lists an earlier batch.)
    const int listed = conversion()->taskCount();
    QTest::mouseClick(button("btnCopyAndBurn"), Qt::LeftButton);
    QTRY_VERIFY(!m_boxes->seen().isEmpty());
    QCOMPARE(m_boxes->texts(),
             QStringLiteral("Output directory is unavailable, please select another folder."));
    QCOMPARE(m_boxes->seen().first().icon, QMessageBox::Warning);
    QVERIFY(!QFileInfo::exists(path("no such folder")));
    QVERIFY(!conversion()->isVisible());
    QCOMPARE(conversion()->taskCount(), listed);

    // Once it is there, the disc is copied into it, and the probe leaves
    // nothing of its own behind.
    QVERIFY(QDir().mkpath(missing));
    m_boxes->clear();
    QTest::mouseClick(button("btnCopyAndBurn"), Qt::LeftButton);
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts()));
    QCOMPARE(conversion()->taskCount(), 1);
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(conversion(), 120000));
    QCOMPARE(folderEntries(missing), QStringLiteral("alpha"));
    QCOMPARE(QDir(missing).entryList(QDir::Files | QDir::Hidden), QStringList());
    conversion()->close();
}

// With the output "same as the source", each disc is copied beside its own
// folders (next to VIDEO_TS or BDMV, in the disc's folder): never into the
// folders copied, and never refused for lying near them.
void DiscSelectionTest::fullCopyBesideTheDiscs() {
    const QString dvd = path("beside/dvd");
    const QString bluray = path("beside/bluray");
    QVERIFY(DiscFixtures::copyDvdFolder(dvd.toStdString()));
    QVERIFY(BlurayFixtures::copyDisc(BlurayFixtures::discFolder(), bluray.toStdString()));
    const auto below = [](const QString& folder) {
        QStringList names;
        for (const QString& sub : {QStringLiteral("VIDEO_TS"), QStringLiteral("BDMV")}) {
            names += QDir(folder + QLatin1Char('/') + sub).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        }
        return names;
    };
    const QStringList dvdBefore = below(dvd);
    const QStringList blurayBefore = below(bluray);
    loadFolder(dvd + QStringLiteral("/VIDEO_TS"));
    loadFolder(bluray);
    QCOMPARE(view()->GetTaskCount(), 2);
    auto* outputs = m_window->findChild<QComboBox*>(QStringLiteral("outputComboBox"));
    outputs->setCurrentIndex(outputs->findText(sameAsSourceText()));
    QCOMPARE(outputs->currentText(), sameAsSourceText());
    click(view()->GetTask(0)->Child(0));
    QTest::mouseClick(button("btnCopyAndBurn"), Qt::LeftButton);
    QVERIFY2(m_boxes->texts().isEmpty(), qPrintable(m_boxes->texts()));
    QCOMPARE(conversion()->taskCount(), 2);
    VERIFY_NOTHING_WRONG(ConversionWait::untilCompleted(conversion(), 120000));
    auto* list = conversion()->findChild<QTreeView*>(QStringLiteral("conversionTreeView"));
    auto* model = qobject_cast<ConversionItemModel*>(list->model());
    QVERIFY(model != nullptr);
    for (const ConversionItem* row : model->items()) {
        QVERIFY2(!row->failed(), qPrintable(row->failureDetail()));
    }
    // The copies lie beside the copied folders and the discs are unchanged.
    const QStringList copies =
        QDir(path("beside")).entryList(QDir::Dirs | QDir::NoDotAndDotDot) +
        QDir(dvd).entryList(QDir::Dirs | QDir::NoDotAndDotDot) +
        QDir(bluray).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(below(dvd), dvdBefore);
    QCOMPARE(below(bluray), blurayBefore);
    int made = 0;
    for (const QString& folder : {path("beside"), dvd, bluray}) {
        for (const QString& entry : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString at = folder + QLatin1Char('/') + entry;
            made += (at != dvd && at != bluray &&
                     (QFileInfo::exists(at + QStringLiteral("/VIDEO_TS/VTS_01_1.VOB")) ||
                      QFileInfo::exists(at + QStringLiteral("/BDMV/STREAM/00003.m2ts"))))
                        ? 1
                        : 0;
        }
    }
    QVERIFY2(made == 2, qPrintable(copies.join(QLatin1Char(' '))));
}

// A title paused in the preview pane, another title clicked, then Play:
// the clicked title plays from its start. The first title shows its
// English subpicture (a white box on the left); the second has none.
void DiscSelectionTest::playAfterPauseFollowsTheSelectedTitle() {
    loadFolder(path("alpha"));
    auto* pane = m_window->findChild<PreviewFrame*>(QStringLiteral("playerFrame"));
    QVERIFY(pane != nullptr);
    AVBased::IPlayer* player = pane->GetPlayer();
    if (player == nullptr) {
        QSKIP("the player library is not beside the program");
    }
    TaskItem* first = view()->GetTask(0)->Child(0);
    auto* second = dynamic_cast<DVDItem*>(view()->GetTask(0)->Child(1));
    QVERIFY(second != nullptr);
    click(first);
    m_window->findChild<QComboBox*>(QStringLiteral("subtitleComboBox"))->setCurrentIndex(1);
    auto* play = button("playButton");
    auto* pause = button("pauseButton");
    QTRY_VERIFY_WITH_TIMEOUT(play->isEnabled() && play->isVisible(), 30000);
    QTest::mouseClick(play, Qt::LeftButton);
    // The box, in the video's own pixels, as the pane shows it.
    const auto boxShown = [pane] {
        const QImage picture = pane->GetView()->GetFrameImage();
        if (picture.isNull()) {
            return QColor();
        }
        const DiscFixtures::Box& box = DiscFixtures::kEnglishBox;
        return picture.pixelColor((box.x + box.w / 2) * picture.width() / DiscFixtures::kVideoWidth,
                                  (box.y + box.h / 2) * picture.height() / DiscFixtures::kVideoHeight);
    };
    const auto white = [](const QColor& c) {
        return c.isValid() && c.red() > 200 && c.green() > 200 && c.blue() > 200;
    };
    QTRY_VERIFY_WITH_TIMEOUT(white(boxShown()), 15000);
    QTRY_VERIFY_WITH_TIMEOUT(pause->isVisible() && pause->isEnabled(), 10000);
    QTest::mouseClick(pause, Qt::LeftButton);
    QCOMPARE(player->GetState(), int(AVBased::PLAYER_PAUSED));

    click(second);
    QTRY_VERIFY_WITH_TIMEOUT(play->isVisible() && play->isEnabled(), 10000);
    QTest::mouseClick(play, Qt::LeftButton);
    QCOMPARE(player->GetState(), int(AVBased::PLAYER_PLAYING));
    QCOMPARE(pane->GetCurPlayTask(), static_cast<TaskItem*>(second));
    QVERIFY(second->IsPlaying());
    QVERIFY(!first->IsPlaying());
    QVERIFY(second->GetAVSource() != nullptr);
    QCOMPARE(m_window->discItemSources().value(second), second->GetAVSource());
    // Its own pictures, without the first title's subpicture, and its own
    // length after the elapsed time.
    QTRY_VERIFY_WITH_TIMEOUT(boxShown().isValid() && !white(boxShown()), 15000);
    auto* label = pane->findChild<QLabel*>(QStringLiteral("playTimeLabel"));
    const int total = int(second->GetDuration() * 1000);
    const QString length = QStringLiteral("%1:%2")
                               .arg(QTime(0, 0).addMSecs(total).toString(QStringLiteral("hh:mm:ss")))
                               .arg(total % 1000, 3, 10, QLatin1Char('0'));
    QTRY_VERIFY_WITH_TIMEOUT(label->text().endsWith(QLatin1Char('/') + length), 10000);
    ImportFixtures::keepScreen(QStringLiteral("play_follows_the_selected_title"));
}

IMPORT_TEST(DiscSelectionTest)
#include "DiscSelectionTest.moc"
