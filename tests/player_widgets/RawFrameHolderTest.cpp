// The raw-frame holder: a 32-bit buffer described as a frame, one frame
// object kept while format and size stay.
#include <QtTest>
#include <vector>

#include "PlayerTestRegistry.h"
#include "RawFrameHolder.h"
#include "avbase_crawvideoframe.h"

class RawFrameHolderTest : public QObject {
    Q_OBJECT

private slots:
    void wrapsTheBufferAndKeepsItsFrame() {
        RawFrameHolder holder;
        std::vector<unsigned char> first(4 * 8 * 6);
        std::vector<unsigned char> second(4 * 8 * 6);
        AVBased::IRawVideoFrame* frame =
            holder.Wrap(first.data(), AVBased::PIXEL_FORMAT_RGB32, 8, 6, true, 40);
        QVERIFY(frame != nullptr);
        int lineBytes = 0, pitch = 0, lines = 0;
        QCOMPARE(frame->GetPlane(0, &lineBytes, &pitch, &lines), first.data());
        QCOMPARE(pitch, 32);
        QCOMPARE(lines, 6);
        QCOMPARE(frame->GetTimeStamp(), 40);
        // The same layout: the same object, now over the other buffer.
        QCOMPARE(holder.Wrap(second.data(), AVBased::PIXEL_FORMAT_RGB32, 8, 6, true, 80), frame);
        QCOMPARE(frame->GetPlane(0, &lineBytes, &pitch, &lines), second.data());
        QCOMPARE(frame->GetTimeStamp(), 80);
        AVBased::IRawVideoFrame* other =
            holder.Wrap(second.data(), AVBased::PIXEL_FORMAT_RGB32, 4, 12, true, 0);
        int width = 0, height = 0;
        other->GetSize(&width, &height);
        QCOMPARE(QSize(width, height), QSize(4, 12));
        QVERIFY(holder.Wrap(nullptr, AVBased::PIXEL_FORMAT_RGB32, 4, 12, true, 0) == nullptr);
    }
};

PLAYER_TEST(RawFrameHolderTest)
#include "RawFrameHolderTest.moc"
