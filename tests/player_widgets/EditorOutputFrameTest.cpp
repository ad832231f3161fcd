// The editor's output frame: dragging the text or image watermark's box
// emits positions and sizes in picture pixels, clamped to the source.
#include <QSignalSpy>
#include <QtTest>

#include "PlayerEditorOutputFrame.h"
#include "PlayerTestRegistry.h"

namespace {

// A 320 x 180 frame showing a 640 x 360 picture (ratio 2) of a 640 x 360
// source, with the watermark's box at (50, 40)-(149, 89).
struct Frame {
    PlayerEditorOutputFrame frame;
    // Each test builds its own Frame, so no drag state or marker switch carries over from one test
    // or data row to the next.
    Frame() {
        frame.resize(320, 180);
        frame.show();
        frame.SetCropWidth(640);
        frame.SetCropHeight(360);
        frame.SetSourceWidth(640);
        frame.SetSourceHeight(360);
        // QRect's corners are inclusive, so the box is 149 - 50 + 1 = 100 wide and 89 - 40 + 1 =
        // 50 high. The resize tests start from these sizes.
        frame.SetWatermarkRect(QRect(QPoint(50, 40), QPoint(149, 89)));
    }
    // A move changes no button, so the button argument is NoButton and the held ones go in
    // buttons. With the default the move is a hover; a drag has to pass Qt::LeftButton.
    void move(QPoint p, Qt::MouseButtons buttons = Qt::NoButton) {
        sendMouse(&frame, QEvent::MouseMove, p, Qt::NoButton, buttons);
    }
    void press(QPoint p) {
        sendMouse(&frame, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    }
    // Qt leaves the button being released out of the held buttons, hence LeftButton followed by
    // NoButton.
    void release(QPoint p) {
        sendMouse(&frame, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
};

// Gives the first argument of the latest emission, or -1 when there was none. The expected values
// here are all 0 or more, so a missing signal can't pass for a clamp to 0.
int lastInt(const QSignalSpy& spy) {
    return spy.isEmpty() ? -1 : spy.last().at(0).toInt();
}

}  // namespace

class EditorOutputFrameTest : public QObject {
    Q_OBJECT

private slots:
    // The text box's left edge dragged to x: the picture's x, never below 0
    // or beyond the source.
    void textLeftEdgeDrag_data() {
        QTest::addColumn<int>("toX");
        QTest::addColumn<int>("expected");
        // Pointer x is doubled and then clamped: 100 gives 200, -30 gives -60 and is raised to 0,
        // 400 gives 800 and is cut to 640.
        QTest::newRow("inside") << 100 << 200;
        QTest::newRow("left of the frame") << -30 << 0;
        QTest::newRow("beyond the source") << 400 << 640;
    }

    void textLeftEdgeDrag() {
        QFETCH(int, toX);
        QFETCH(int, expected);
        Frame f;
        f.frame.SetTextWatermarkMarker(true);
        QSignalSpy xs(&f.frame, &PlayerEditorOutputFrame::TextWatermarkXValueChanged);
        QSignalSpy ys(&f.frame, &PlayerEditorOutputFrame::TextWatermarkYValueChanged);
        // The pointer is 2 pixels inside the edge at x = 50, so this also checks that the edge can
        // be grabbed without hitting it exactly.
        f.move(QPoint(52, 60));
        QCOMPARE(f.frame.cursor().shape(), Qt::SizeHorCursor);
        f.press(QPoint(52, 60));
        f.move(QPoint(toX, 60), Qt::LeftButton);
        // The edge jumps to the pointer and the 2-pixel grab offset is dropped: 100 * 2 = 200,
        // where shifting the edge by the distance dragged would give (50 + 48 + ... ) no such
        // value but 98 * 2 = 196.
        QCOMPARE(lastInt(xs), expected);
        QCOMPARE(ys.count(), 0);
        f.release(QPoint(toX, 60));
    }

    void textBoxMoves() {
        Frame f;
        f.frame.SetTextWatermarkMarker(true);
        QSignalSpy xs(&f.frame, &PlayerEditorOutputFrame::TextWatermarkXValueChanged);
        QSignalSpy ys(&f.frame, &PlayerEditorOutputFrame::TextWatermarkYValueChanged);
        f.move(QPoint(100, 70));
        QCOMPARE(f.frame.cursor().shape(), Qt::PointingHandCursor);
        f.press(QPoint(100, 70));
        // A move of the whole box keeps the grab offset. The pointer travels (10, 5), so the
        // top-left goes from (50, 40) to (60, 45), which is (120, 90) in picture pixels.
        f.move(QPoint(110, 75), Qt::LeftButton);
        QCOMPARE(lastInt(xs), 120);
        QCOMPARE(lastInt(ys), 90);
    }

    void pressOnTheArrowStartsNoDrag() {
        Frame f;
        f.frame.SetTextWatermarkMarker(true);
        QSignalSpy xs(&f.frame, &PlayerEditorOutputFrame::TextWatermarkXValueChanged);
        QSignalSpy ys(&f.frame, &PlayerEditorOutputFrame::TextWatermarkYValueChanged);
        // This point is right of and below the box, so there is nothing to grab. The later move
        // holds the left button, yet must not emit.
        f.move(QPoint(250, 150));
        QCOMPARE(f.frame.cursor().shape(), Qt::ArrowCursor);
        f.press(QPoint(250, 150));
        f.move(QPoint(260, 160), Qt::LeftButton);
        QCOMPARE(xs.count(), 0);
        QCOMPARE(ys.count(), 0);
    }

    // Neither marker is switched on here, so the same grab that drags the edge in textLeftEdgeDrag
    // has to stay silent for both kinds of watermark.
    void withoutSwitchesTheMouseDoesNothing() {
        Frame f;
        QSignalSpy texts(&f.frame, &PlayerEditorOutputFrame::TextWatermarkXValueChanged);
        QSignalSpy images(&f.frame, &PlayerEditorOutputFrame::ImageWatermarkXValueChanged);
        f.move(QPoint(52, 60));
        f.press(QPoint(52, 60));
        f.move(QPoint(100, 60), Qt::LeftButton);
        QCOMPARE(texts.count(), 0);
        QCOMPARE(images.count(), 0);
    }

    // The image box's bottom-right corner keeps its top-left: only the size
    // changes.
    void imageCornerDragResizes() {
        Frame f;
        f.frame.SetImageWatermarkMarker(true);
        QSignalSpy xs(&f.frame, &PlayerEditorOutputFrame::ImageWatermarkXValueChanged);
        QSignalSpy ys(&f.frame, &PlayerEditorOutputFrame::ImageWatermarkYValueChanged);
        QSignalSpy widths(&f.frame, &PlayerEditorOutputFrame::ImageWatermarkWidthValueChanged);
        QSignalSpy heights(&f.frame, &PlayerEditorOutputFrame::ImageWatermarkHeightValueChanged);
        f.move(QPoint(148, 88));
        QCOMPARE(f.frame.cursor().shape(), Qt::SizeFDiagCursor);
        f.press(QPoint(148, 88));
        f.move(QPoint(158, 98), Qt::LeftButton);
        // Unlike the left edge, the corner moves by the distance dragged: 148 to 158 adds 10 to
        // the width of 100, giving 220. Jumping to the pointer would give 158 - 50 + 1 = 109, or
        // 218.
        QCOMPARE(lastInt(widths), (100 + 10) * 2);
        QCOMPARE(lastInt(heights), (50 + 10) * 2);
        QCOMPARE(xs.count(), 0);
        QCOMPARE(ys.count(), 0);
        f.release(QPoint(158, 98));
        // After the release a move only hovers.
        f.move(QPoint(170, 110));
        // The count of 1 covers the whole gesture: the single drag step emitted once, and the
        // press, the release and the later hover added nothing.
        QCOMPARE(widths.count(), 1);
    }

    // A picture drawn in the middle of the frame (letterboxed at ratio 2):
    // positions count from the picture's corner, sizes do not move with it.
    void drawnPictureCountsFromItsCorner_data() {
        QTest::addColumn<int>("toX");
        QTest::addColumn<int>("expected");
        // The picture starts at x = 40, which is subtracted before scaling: (140 - 40) * 2 = 200,
        // (20 - 40) * 2 = -40 is raised to 0, and (380 - 40) * 2 = 680 is cut to the source width
        // of 640.
        QTest::newRow("inside") << 140 << 200;
        QTest::newRow("left of the picture") << 20 << 0;
        QTest::newRow("beyond the source") << 380 << 640;
    }

    void drawnPictureCountsFromItsCorner() {
        QFETCH(int, toX);
        QFETCH(int, expected);
        Frame f;
        f.frame.SetPictureRect(QRectF(40, 0, 240, 180));
        // The crop is narrowed along with the picture so that 480 / 240 keeps the ratio at 2.
        // Dividing by the frame's width of 320 would give 1.5, which the check below would catch.
        f.frame.SetCropWidth(480);
        f.frame.SetCropHeight(360);
        QCOMPARE(f.frame.GetHorizontalRatio(), 2.0);
        f.frame.SetTextWatermarkMarker(true);
        QSignalSpy xs(&f.frame, &PlayerEditorOutputFrame::TextWatermarkXValueChanged);
        f.move(QPoint(52, 60));
        f.press(QPoint(52, 60));
        f.move(QPoint(toX, 60), Qt::LeftButton);
        QCOMPARE(lastInt(xs), expected);
        f.release(QPoint(toX, 60));

        // The same frame goes on to the image watermark, so the text marker is switched off first
        // and the drag can only concern the image.
        f.frame.SetTextWatermarkMarker(false);
        f.frame.SetImageWatermarkMarker(true);
        QSignalSpy widths(&f.frame, &PlayerEditorOutputFrame::ImageWatermarkWidthValueChanged);
        f.move(QPoint(148, 88));
        f.press(QPoint(148, 88));
        f.move(QPoint(158, 98), Qt::LeftButton);
        // The result relies on the box still being 100 wide after the text drag: dragging emits
        // values but leaves the rectangle given to SetWatermarkRect as it was. The picture's
        // offset of 40 plays no part in a size.
        QCOMPARE(lastInt(widths), (100 + 10) * 2);
    }
};

PLAYER_TEST(EditorOutputFrameTest)
#include "EditorOutputFrameTest.moc"
