// How the chooser paints its rows (icon, bold name band, wrapped comment,
// star mark, selection picture) and how its view reports hovering and loads
// the selection picture named by a style sheet.
#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include "ChooserTestRegistry.h"
#include "profileConfig.h"
#include "profileListDelegate.h"
#include "profileListView.h"
#include "profileModel.h"
#include "profile_nodes.h"

namespace {

const QColor kIconColour(200, 0, 0);
const QColor kMarkColour(0, 0, 230);
const QColor kPictureColour(0, 180, 0);
const QColor kHighlight(230, 0, 230);

QPixmap solid(int w, int h, QColor colour) {
    QPixmap pixmap(w, h);
    pixmap.fill(colour);
    return pixmap;
}

bool near(QColor a, QColor b) {
    return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) < 40;
}

// The bounding box of the pixels of image like colour (empty when none).
QRect areaOf(const QImage& image, QColor colour) {
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (near(image.pixelColor(x, y), colour)) {
                area |= QRect(x, y, 1, 1);
            }
        }
    }
    return area;
}

// Dark (text) pixels inside rect.
int inkIn(const QImage& image, const QRect& rect) {
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                ++count;
            }
        }
    }
    return count;
}

// One row's data; pixmaps stay owned by the caller.
struct Row {
    QString name = "Profile name";
    QVariant comment;
    bool twoLine = true;
    const QPixmap* icon = nullptr;
    const QPixmap* mark = nullptr;
    bool current = false;
    const QPixmap* picture = nullptr;
};

// Paints row into a white w x h image with the given selected state.
QImage paintRow(const Row& row, int w, int h, bool selected) {
    QStandardItemModel model(1, 1);
    const QModelIndex index = model.index(0, 0);
    model.setData(index, row.name, ProfileNameRole);
    if (row.comment.isValid()) {
        model.setData(index, row.comment, ProfileCommentRole);
    }
    model.setData(index, row.twoLine, ProfileTwoLineRole);
    if (row.icon) {
        model.setData(index, QVariant::fromValue(row.icon), ProfileIconRole);
    }
    if (row.mark) {
        model.setData(index, QVariant::fromValue(row.mark), ProfileMarkRole);
    }
    model.setData(index, row.current, ProfileCurrentRole);
    if (row.picture) {
        model.setData(index, QVariant::fromValue(row.picture), SelectionImageRole);
    }
    model.setData(index, int(Qt::AlignLeft | Qt::AlignVCenter), Qt::TextAlignmentRole);

    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, w, h);
    option.font = QApplication::font();
    option.fontMetrics = QFontMetrics(option.font);
    option.palette = QApplication::palette();
    option.palette.setColor(QPalette::Highlight, kHighlight);
    option.palette.setColor(QPalette::Text, Qt::black);
    option.state = QStyle::State_Enabled | (selected ? QStyle::State_Selected : QStyle::State_None);
    option.showDecorationSelected = true;
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.decorationAlignment = Qt::AlignCenter;

    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ProfileListItemDelegate delegate;
    delegate.paint(&painter, option, index);
    painter.end();
    return image;
}

}  // namespace

class ProfileListPaintTest : public QObject {
    Q_OBJECT
private slots:
    void linkRowBands() {
        const QPixmap icon = solid(48, 48, kIconColour);
        Row row;
        row.icon = &icon;
        row.comment = QString("A comment long enough to need a second line of text in the row");
        const QImage full = paintRow(row, 420, 50, false);

        // The icon keeps its own size at the left, centred in the row.
        const QRect iconArea = areaOf(full, kIconColour);
        QCOMPARE(iconArea.size(), QSize(48, 48));
        QVERIFY(iconArea.left() < 10);
        const int textLeft = iconArea.right() + 1;

        // The name sits in the top 17 pixels; without the comment nothing is
        // drawn below them, and the comment adds ink only below them.
        Row nameOnly = row;
        nameOnly.comment = QVariant();
        const QImage name = paintRow(nameOnly, 420, 50, false);
        QVERIFY(inkIn(name, QRect(textLeft, 0, 420 - textLeft, 17)) > 20);
        QCOMPARE(inkIn(name, QRect(textLeft, 17, 420 - textLeft, 33)), 0);
        QVERIFY(inkIn(full, QRect(textLeft, 17, 420 - textLeft, 33)) > 40);
        QCOMPARE(inkIn(full, QRect(textLeft, 0, 420 - textLeft, 17)),
                 inkIn(name, QRect(textLeft, 0, 420 - textLeft, 17)));
        // An empty comment still leaves the name in its band.
        Row emptyComment = row;
        emptyComment.comment = QString("");
        QCOMPARE(paintRow(emptyComment, 420, 50, false), name);
    }

    void nameIsBoldAndElided() {
        Row twoLine;
        twoLine.name = "MP4 H.264 Video";
        Row oneLine = twoLine;
        oneLine.twoLine = false;
        const QImage bold = paintRow(twoLine, 300, 50, false);
        const QImage normal = paintRow(oneLine, 300, 50, false);
        QVERIFY(inkIn(bold, bold.rect()) > inkIn(normal, normal.rect()) * 11 / 10);

        // A long name stays on one line in its band (descenders may reach a
        // pixel or two below it; a second line would be far below).
        Row longName;
        longName.name = QString("Very long profile name ").repeated(8);
        const QImage elided = paintRow(longName, 300, 50, false);
        QCOMPARE(inkIn(elided, QRect(0, 21, 300, 29)), 0);
        QVERIFY(inkIn(elided, QRect(0, 0, 300, 17)) > 0);
        // Bands end five pixels before the text's right edge (which is the
        // row's right edge less the text margin).
        QCOMPARE(inkIn(elided, QRect(300 - 8, 0, 8, 50)), 0);
    }

    void starMarkAtTheTopRight() {
        const QPixmap mark = solid(16, 16, kMarkColour);
        Row row;
        row.mark = &mark;
        const QImage image = paintRow(row, 300, 50, false);
        const QRect area = areaOf(image, kMarkColour);
        // Three pixels in from the text rectangle's top-right corner, one
        // pixel larger than the mark each way.
        QCOMPARE(area.size(), QSize(17, 17));
        QCOMPARE(area.top(), 3);
        QVERIFY(area.right() < 300 - 3 && area.right() > 300 - 10);

        // A category row shows neither mark nor comment, whatever its data.
        Row category = row;
        category.twoLine = false;
        category.comment = QString("never shown");
        Row bare = category;
        bare.mark = nullptr;
        bare.comment = QVariant();
        const QImage categoryImage = paintRow(category, 200, 25, false);
        QVERIFY(areaOf(categoryImage, kMarkColour).isEmpty());
        QCOMPARE(categoryImage, paintRow(bare, 200, 25, false));
    }

    void currentRowShowsTheSelectionPicture() {
        const QPixmap picture = solid(30, 10, kPictureColour);
        const QPixmap nullPicture;
        Row row;
        row.picture = &picture;

        row.current = true;
        for (bool selected : {false, true}) {
            const QImage image = paintRow(row, 300, 50, selected);
            QVERIFY(near(image.pixelColor(0, 0), kPictureColour));
            QVERIFY(near(image.pixelColor(299, 49), kPictureColour));
            QVERIFY(areaOf(image, kHighlight).isEmpty());
        }
        // Not current: the plain background, highlighted when selected.
        row.current = false;
        QVERIFY(near(paintRow(row, 300, 50, false).pixelColor(299, 49), Qt::white));
        QVERIFY(near(paintRow(row, 300, 50, true).pixelColor(299, 49), kHighlight));
        // Current without a readable picture: the plain background too.
        row.current = true;
        row.picture = &nullPicture;
        QVERIFY(near(paintRow(row, 300, 50, true).pixelColor(299, 49), kHighlight));
        row.picture = nullptr;
        QVERIFY(near(paintRow(row, 300, 50, false).pixelColor(299, 49), Qt::white));
        // Selected text keeps its colour: the name's ink is dark, not the
        // palette's highlighted-text colour.
        QVERIFY(inkIn(paintRow(row, 300, 50, true), QRect(0, 0, 300, 17)) > 20);
    }

    void hoverReportsOtherRowsOnly() {
        QStandardItemModel model(3, 1);
        for (int row = 0; row < 3; ++row) {
            model.setData(model.index(row, 0), QSize(0, 50), Qt::SizeHintRole);
        }
        ProfileListView view;
        view.setModel(&model);
        view.resize(300, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.setCurrentIndex(model.index(0, 0));
        QSignalSpy spy(&view, &ProfileListView::mouseMoveIndex);
        QWidget* viewport = view.viewport();
        QVERIFY(viewport->hasMouseTracking());

        hoverAt(viewport, QPoint(20, 10));  // the current row
        hoverAt(viewport, QPoint(40, 30));
        QCOMPARE(spy.count(), 0);
        hoverAt(viewport, QPoint(20, 75));  // the second row
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<QModelIndex>(), model.index(1, 0));
        view.setCurrentIndex(model.index(1, 0));
        hoverAt(viewport, QPoint(30, 80));   // within the new current row
        hoverAt(viewport, QPoint(30, 250));  // below the rows
        QCOMPARE(spy.count(), 1);
    }

    void selectionPictureFromTheStyleSheet() {
        QTemporaryDir dir;
        const QString good = dir.filePath("select.png");
        QVERIFY(solid(8, 4, kPictureColour).save(good));
        const QString unreadable = dir.filePath("broken.png");
        QFile broken(unreadable);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        auto sheet = [](const QString& path) {
            return QString("ProfileListView { qproperty-imgSelectItem: \"%1\"; }").arg(path);
        };

        ProfileListView view;
        QVERIFY(view.selectionImage()->isNull());
        const QPixmap* address = view.selectionImage();
        view.setStyleSheet(sheet(good));
        view.ensurePolished();
        QCOMPARE(view.imgSelectItem(), good);
        QCOMPARE(view.selectionImage(), address);
        QCOMPARE(view.selectionImage()->size(), QSize(8, 4));

        view.setStyleSheet(sheet(unreadable));
        QVERIFY(view.selectionImage()->isNull());
        view.setStyleSheet(sheet(good));
        QVERIFY(!view.selectionImage()->isNull());
        // A sheet without the property leaves the picture as it was.
        view.setImgSelectItem(QString());
        view.setStyleSheet("ProfileListView { background: white; }");
        QVERIFY(!view.selectionImage()->isNull());

        // A view made after the application's sheet gets its picture when it
        // is first polished.
        qApp->setStyleSheet(sheet(good));
        ProfileListView later;
        later.ensurePolished();
        QCOMPARE(later.selectionImage()->size(), QSize(8, 4));
        qApp->setStyleSheet(QString());
    }
};

CHOOSER_TEST(ProfileListPaintTest)
#include "ProfileListPaintTest.moc"
