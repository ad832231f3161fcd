// The task item: its defaults, its tree, the destination-name rule and the
// edit settings it keeps; the per-stream records it owns.
#include <QtTest>
#include <cstring>

#include "DeleteWatch.h"
#include "QCMultiStreamInfo.h"
#include "TaskItem.h"
#include "TaskListTestRegistry.h"

namespace {

// Counts its destructions, to see which items an operation deletes.
class CountedItem : public TaskItem {
public:
    // The parent is passed on to TaskItem but does not list the item yet; parentWith appends it
    // afterwards.
    CountedItem(TaskItem* parent, int* deaths) : TaskItem(parent), deaths_(deaths) {}
    ~CountedItem() override { ++*deaths_; }

private:
    // Not owned. It points to a counter in the running test, which must still exist when the item
    // is destroyed.
    int* deaths_;
};

// A parent with n counted children appended.
TaskItem* parentWith(int n, int* deaths, QList<TaskItem*>* children) {
    // The parent is a plain TaskItem, so the counter stands for the children alone. The caller has
    // to delete the parent, which also deletes the children still attached.
    auto* parent = new TaskItem(nullptr);
    for (int i = 0; i < n; ++i) {
        auto* child = new CountedItem(parent, deaths);
        parent->AppendChild(child);
        // The caller's list keeps the original order, so children[0] stays the same item after it
        // has been moved or taken out.
        children->append(child);
    }
    return parent;
}

}  // namespace

// Works on items alone, without a model. Most children are made with new because a parent deletes
// the children in its list; a child on the stack has to be taken out before its parent goes.
class TaskItemTest : public QObject {
    Q_OBJECT
private slots:
    void freshItemDefaults() {
        TaskItem item(nullptr);
        QVERIFY(item.IsChecked());
        QVERIFY(item.IsCheckable());
        QVERIFY(item.IsSeekable());
        QVERIFY(item.IsEditable());
        QVERIFY(item.IsPreviewable());
        QVERIFY(!item.IsPlaying());
        QVERIFY(!item.IsExpanded());
        QCOMPARE(item.GetKind(), 0);
        QCOMPARE(item.GetStartTime(), 0.0);
        QCOMPARE(item.GetDuration(), 0.0);
        QVERIFY(item.GetTaskName().isEmpty());
        // GetOutputName falls back to the task name, so it is empty here because both names are.
        QVERIFY(item.GetOutputName().isEmpty());
        QVERIFY(item.GetDurationText().isEmpty());
        QVERIFY(item.GetTrimmedLengthText().isEmpty());
        QVERIFY(item.GetTaskDstName().isEmpty());
        QVERIFY(item.GetTaskFullPath().isEmpty());
        QVERIFY(item.GetIcon().isNull());
        QVERIFY(!item.IsForceSubtitles());
        QVERIFY(!item.IsFullDiscCopy());
        QCOMPARE(item.ColumnCount(), 5);
        QVERIFY(item.GetFirstCheckedChild() == nullptr);
        // Both are true although a fresh item holds no stream records, so these answers are
        // starting values and not the result of a look at any stream.
        QVERIFY(item.HasVideo());
        QVERIFY(item.HasAudio());
    }

    void freshEditSettings() {
        TaskItem item(nullptr);
        QCOMPARE(item.GetTrimStart(), 0);
        // The untouched end is -1, so end minus start gives -1 and not a length. Code that uses
        // the pair has to treat this value separately.
        QCOMPARE(item.GetTrimEnd(), -1);
        QCOMPARE(item.GetTrimStartFeature(), 0);
        QCOMPARE(item.GetTrimEndFeature(), 0);
        const CropRectF crop = item.GetCropRect();
        QCOMPARE(crop.left + crop.top + crop.right + crop.bottom, 0.0f);
        QVERIFY(item.IsCropKeepAspect());
        QVERIFY(!item.IsMirror() && !item.IsVerticalFlip());
        QVERIFY(!item.IsRotate90Dir1() && !item.IsRotate90Dir2());
        QVERIFY(!item.IsImageWatermarkEnabled());
        // QCOMPARE is strict about types, so the literal is converted to the type the getter
        // returns.
        QCOMPARE(item.GetImageWatermarkWidth(), uint16_t(64));
        QCOMPARE(item.GetImageWatermarkHeight(), uint16_t(64));
        QCOMPARE(item.GetImageWatermarkLeft(), int16_t(0));
        QVERIFY(item.GetImageWatermarkPath().isEmpty());
        QVERIFY(!item.IsTextWatermarkEnabled());
        QCOMPARE(item.GetTextWatermarkText(), QString("Text"));
        QCOMPARE(item.GetTextWatermarkFontFamily(), QString("Times New Roman"));
        QCOMPARE(item.GetTextWatermarkFontSize(), 36);
        // With red 0, green 255 and blue 0 this gives an opaque pure green.
        QCOMPARE(item.GetTextWatermarkAlpha(), 255);
        QCOMPARE(item.GetTextWatermarkRed(), 0);
        QCOMPARE(item.GetTextWatermarkGreen(), 255);
        QCOMPARE(item.GetTextWatermarkBlue(), 0);
        // The four style values are added up so that one comparison covers them all.
        QCOMPARE(item.GetTextWatermarkItalic() + item.GetTextWatermarkBold() +
                     item.GetTextWatermarkUnderline() + item.GetTextWatermarkStrikeout(),
                 0);
        QVERIFY(!item.IsAudioEditEnabled() && !item.IsAudioReplace() && !item.IsAudioRemove());
        // Looping starts switched on although replacing starts switched off, so this value alone
        // does not say that any audio is replaced.
        QVERIFY(item.IsAudioReplaceLoop());
        QVERIFY(!item.IsAudioFadeEnabled());
        QCOMPARE(item.GetAudioFadeIn() + item.GetAudioFadeOut(), 0);
        QCOMPARE(item.GetAudioVolume(), 1.0);
        QCOMPARE(item.GetBrightness() + item.GetContrast() + item.GetSaturation(), 0);
        QCOMPARE(item.Get3DDepth(), 80);
        QCOMPARE(item.Get3DType(), 0);
        QVERIFY(item.IsDeinterlace());
        QCOMPARE(item.GetEffectId(), 0);
        QVERIFY(!item.IsSubtitleEnabled());
        QVERIFY(item.GetSubtitleFile().isEmpty());
        QVERIFY(!item.IsSplitEnabled());
        QVERIFY(item.GetSplitSegments().isEmpty());
        QCOMPARE(item.GetSplitMode(), 0);
        QCOMPARE(item.GetSplitCount(), 2);
        QCOMPARE(item.GetSplitTime(), QTime(0, 0, 0, 0));
        // Midnight is a valid QTime, whereas a default-constructed QTime is null and invalid. The
        // split time therefore has to be set explicitly to pass.
        QVERIFY(item.GetSplitTime().isValid());
        QCOMPARE(item.GetSplitSize(), 0.0);
        QVERIFY(!item.IsMultiStream() && !item.IsMergeTracks() && !item.IsMergeTracksAvailable());
        QVERIFY(item.GetStreamInfoList().isEmpty());
    }

    void settingsKeepWhatIsStored() {
        TaskItem item(nullptr);
        // A zero size does not get through: the getter still answers 64. The next step shows that
        // 1 is accepted, so the lower bound lies right above zero. Height behaves the same way for
        // zero.
        item.SetImageWatermarkWidth(0);
        QCOMPARE(item.GetImageWatermarkWidth(), uint16_t(64));
        item.SetImageWatermarkWidth(1);
        QCOMPARE(item.GetImageWatermarkWidth(), uint16_t(1));
        item.SetImageWatermarkHeight(0);
        QCOMPARE(item.GetImageWatermarkHeight(), uint16_t(64));
        item.SetSplitSize(700);
        QCOMPARE(item.GetSplitSize(), 700.0);
        // Out-of-range values are stored; their users decide.
        item.SetAudioFadeIn(-3);
        item.SetEffectId(9);
        QCOMPARE(item.GetAudioFadeIn(), -3);
        QCOMPARE(item.GetEffectId(), 9);
        // The four values arrive in the order left, top, right, bottom, so the last one, 4, must
        // come back as bottom. The struct form below is checked at its other end, with left as 5.
        item.SetCropRect(1, 2, 3, 4);
        QCOMPARE(item.GetCropRect().bottom, 4.0f);
        item.SetCropRectF(CropRectF{5, 6, 7, 8});
        QCOMPARE(item.GetCropRect().left, 5.0f);

        item.SetSplitEnabled(true);
        // Mode 1, five minutes and the size 700 from above all differ from the fresh values 0,
        // midnight and 0. If clearing the segments reset them too, the checks below would notice.
        item.SetSplitMode(1);
        item.SetSplitTime(QTime(0, 5, 0));
        item.SetSplitSegments({"0-10", "10-20", "20-30"});
        // Empties the segment list and nothing else; the switch, mode, time and size have to
        // survive.
        item.ClearSplitSegments();
        QVERIFY(item.GetSplitSegments().isEmpty());
        QVERIFY(item.IsSplitEnabled());
        QCOMPARE(item.GetSplitMode(), 1);
        QCOMPARE(item.GetSplitTime(), QTime(0, 5, 0));
        QCOMPARE(item.GetSplitSize(), 700.0);
    }

    void ownsItsStreamRecords() {
        AVBased::StreamInfo stream;
        stream.type = AVBased::STREAM_TYPE_AUDIO;
        // Created with new so that the test decides when the item dies and can look at the records
        // afterwards.
        auto* item = new TaskItem(nullptr);
        auto* first = new QCMultiStreamInfo(&stream);
        auto* second = new QCMultiStreamInfo(&stream);
        // Set up before the item receives the records, so that any deletion from the first
        // AddStreamInfo onwards is seen.
        DeleteWatch watch({first, second});
        item->AddStreamInfo(first);
        item->AddStreamInfo(second);
        item->AddStreamInfo(first);  // the same record twice would be deleted twice
        item->AddStreamInfo(nullptr);
        const QList<QCMultiStreamInfo*> list = item->GetStreamInfoList();
        // Four calls leave two records: the repeated pointer and the null are dropped, and the
        // order of adding is kept.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list.at(0), first);
        QCOMPARE(list.at(1), second);
        // The item keeps the very pointers it was given, and adding must not delete any of them.
        QCOMPARE(watch.deletions(), 0);
        delete item;
        QVERIFY(watch.deleted(first));
        QVERIFY(watch.deleted(second));
        // Two deletions for two records, so each went exactly once when the item was deleted.
        QCOMPARE(watch.deletions(), 2);
    }

    void streamRecordCopiesItsStream() {
        AVBased::StreamInfo stream;
        stream.type = AVBased::STREAM_TYPE_SUBTITLE;
        stream.id = 0x1200;
        stream.codec = ::strdup("pgssub");
        stream.language = ::strdup("fra");
        // The zero in second place separates two ways of copying. Copying all four bytes would
        // keep 'c' and 'd', while stopping at the first zero leaves positions 2 and 3 zero, which
        // is what the checks below expect.
        const char code[4] = {'a', '\0', 'c', 'd'};
        // memcpy carries all four bytes across; a string copy would already stop at the zero here.
        std::memcpy(stream.fourcc, code, 4);
        // A separate heap object, so that it can be deleted before the record is read.
        auto* source = new AVBased::StreamInfo(stream);

        QCMultiStreamInfo record(source);
        delete source;  // the record's copy does not depend on it
        QVERIFY(record.IsEnabled());
        QVERIFY(!record.IsEncode());
        // The source type starts out equal to the stream type, 3 for a subtitle. Changing it to 1
        // must leave GetStreamType at 3, so the two are kept separately.
        QCOMPARE(record.GetSourceType(), 3);
        record.SetSourceType(1);
        QCOMPARE(record.GetSourceType(), 1);
        QCOMPARE(record.GetStreamType(), 3);
        QCOMPARE(record.GetStreamInfo()->id, 0x1200);
        QCOMPARE(QByteArray(record.GetStreamInfo()->codec), QByteArray("pgssub"));
        QCOMPARE(QByteArray(record.GetStreamInfo()->language), QByteArray("fra"));
        // Compares addresses, not text: equal content in a different block shows that the string
        // itself was duplicated and not just its pointer.
        QVERIFY(record.GetStreamInfo()->codec != stream.codec);
        QCOMPARE(record.GetStreamInfo()->fourcc[0], 'a');
        QCOMPARE(record.GetStreamInfo()->fourcc[2], '\0');
        QCOMPARE(record.GetStreamInfo()->fourcc[3], '\0');
        // For a subtitle stream, completeness depends on subtitleText: false before it is set,
        // true after.
        QVERIFY(!record.IsComplete());
        record.subtitleText = "fra";
        QVERIFY(record.IsComplete());

        // A null stream is accepted. The record then reports type 0 and needs nothing more to be
        // complete.
        QCMultiStreamInfo empty(nullptr);
        QCOMPARE(empty.GetStreamType(), 0);
        QVERIFY(empty.IsComplete());
    }

    void rowAndParent() {
        TaskItem root(nullptr);
        // An item without a parent reports row 0, not -1.
        QCOMPARE(root.Row(), 0);
        auto* stray = new TaskItem(&root);  // parent set, never appended
        // -1 means that the item has a parent which does not list it; setting the parent and being
        // a child are two separate steps.
        QCOMPARE(stray->Row(), -1);
        QCOMPARE(root.ChildCount(), 0);
        // From here on the root owns the item and deletes it when the slot ends.
        root.AppendChild(stray);
        QCOMPARE(stray->Row(), 0);
        // A row past either end gives null, so callers can probe a row without checking the count
        // first.
        QVERIFY(root.Child(1) == nullptr);
        QVERIFY(root.Child(-1) == nullptr);
        QCOMPARE(root.Child(0), stray);
        QCOMPARE(stray->Parent(), &root);
    }

    void appendTakeAndRemove() {
        int deaths = 0;
        QList<TaskItem*> children;
        TaskItem* parent = parentWith(3, &deaths, &children);

        // Appending an existing child again changes nothing.
        parent->AppendChild(children[0]);
        QCOMPARE(parent->ChildCount(), 3);

        // The arguments are the first row and a count. Taking detaches without deleting, so
        // children[0] can be used again below.
        QVERIFY(parent->TakeChildren(0, 1));
        QCOMPARE(parent->ChildCount(), 2);
        QVERIFY(children[0]->Parent() == nullptr);
        // Appended again: back at the end, no longer detached.
        parent->AppendChild(children[0]);
        // The order went from 0, 1, 2 to 1, 2 and then to 1, 2, 0.
        QCOMPARE(parent->Child(2), children[0]);
        QCOMPARE(children[0]->Parent(), parent);

        // Rows 2 and 3 are asked for but the last row is 2. The whole request is refused, and not
        // even the row that exists is deleted.
        QVERIFY(!parent->RemoveChildren(2, 2));
        QCOMPARE(deaths, 0);
        // Deletes children[2] and children[0], which sit in rows 1 and 2 after the reordering;
        // children[1] remains.
        QVERIFY(parent->RemoveChildren(1, 2));
        QCOMPARE(deaths, 2);
        QCOMPARE(parent->ChildCount(), 1);
        QVERIFY(!parent->TakeChildren(-1, 1));
        // An empty range counts as success, whereas a negative first row does not.
        QVERIFY(parent->TakeChildren(0, 0));
        delete parent;
        // Two children were deleted by RemoveChildren and the last one by its parent, which makes
        // three.
        QCOMPARE(deaths, 3);
    }

    void takenChildrenOutliveTheParent() {
        int deaths = 0;
        QList<TaskItem*> children;
        TaskItem* parent = parentWith(3, &deaths, &children);
        QVERIFY(parent->TakeChildren(0, parent->ChildCount()));
        QCOMPARE(parent->ChildCount(), 0);
        for (TaskItem* child : children) {
            // The back pointer has to be cleared, or it would point to a deleted parent a few
            // lines further on.
            QVERIFY(child->Parent() == nullptr);
        }
        delete parent;
        QCOMPARE(deaths, 0);
        // Taken children belong to the test, which deletes them itself; the count then shows that
        // each died once.
        qDeleteAll(children);
        QCOMPARE(deaths, 3);
    }

    void takeChildOnlyTakesChildren() {
        int deaths = 0;
        QList<TaskItem*> children;
        TaskItem* parent = parentWith(2, &deaths, &children);
        TaskItem other(nullptr);
        // A child of another parent, with both items on the stack. It must be refused although it
        // does have a parent.
        TaskItem stranger(&other);
        other.AppendChild(&stranger);
        QVERIFY(!parent->TakeChild(&stranger));
        QCOMPARE(stranger.Parent(), &other);  // untouched
        QVERIFY(!parent->TakeChild(nullptr));
        QVERIFY(parent->TakeChild(children[1]));
        QCOMPARE(parent->ChildCount(), 1);
        QVERIFY(children[1]->Parent() == nullptr);
        // Detached because it lives on the stack. Left in the list, it would be passed to delete
        // by the destructor of its parent.
        other.TakeChild(&stranger);
        delete parent;
        // Just children[0] went with the parent. children[1] had been taken out and is deleted by
        // the test after this check.
        QCOMPARE(deaths, 1);
        delete children[1];
    }

    void moveChild() {
        int deaths = 0;
        QList<TaskItem*> children;
        TaskItem* parent = parentWith(3, &deaths, &children);
        // The second argument is the row the child ends up in: 0, 1, 2 becomes 1, 2, 0. If it
        // meant "insert before row 2", the result would be 1, 0, 2.
        parent->MoveChild(0, 2);
        QCOMPARE(parent->Child(2), children[0]);
        QCOMPARE(parent->Child(0), children[1]);
        parent->MoveChild(0, 5);  // not a row: nothing moves
        QCOMPARE(parent->Child(0), children[1]);
        delete parent;
    }

    void ancestryAndDescendants() {
        // The tree has a title with two chapters and a second title without any, which gives three
        // levels and a sibling branch to tell apart.
        TaskItem disc(nullptr);
        auto* title = new TaskItem(&disc);
        disc.AppendChild(title);
        auto* chapter1 = new TaskItem(title);
        auto* chapter2 = new TaskItem(title);
        title->AppendChild(chapter1);
        title->AppendChild(chapter2);
        auto* title2 = new TaskItem(&disc);
        disc.AppendChild(title2);

        // An item counts as its own ancestor and as contained in itself, so callers that want
        // strict ancestry have to exclude that case.
        QVERIFY(disc.IsAncestorOf(&disc));
        QVERIFY(disc.ContainsItem(&disc));
        QVERIFY(disc.IsAncestorOf(chapter2));
        // The relation runs downwards only: a title is no ancestor of its disc, nor of the title
        // beside it.
        QVERIFY(!title->IsAncestorOf(&disc));
        QVERIFY(!title->IsAncestorOf(title2));
        QVERIFY(!disc.IsAncestorOf(nullptr));
        QVERIFY(!disc.ContainsItem(nullptr));
        QVERIFY(disc.ContainsItem(chapter1));
        QVERIFY(!title2->ContainsItem(chapter1));

        // Each item is followed by its own children before the next sibling comes, and the item
        // that was asked is not in the list.
        const QList<TaskItem*> expected{title, chapter1, chapter2, title2};
        QCOMPARE(disc.GetDescendants(), expected);
        QList<TaskItem*> out;
        // A null start adds nothing to the list.
        TaskItem::CollectDescendants(nullptr, out);
        QVERIFY(out.isEmpty());

        // Fresh items are checked, so each one has to be cleared by hand. SetChecked does not
        // reach down the tree: chapter 2 is still checked after its title and disc were cleared.
        // Passing the state on is done by the model's setData.
        disc.SetChecked(false);
        title->SetChecked(false);
        title2->SetChecked(false);
        chapter1->SetChecked(false);
        QVERIFY(TaskItem::HasCheckedItem(&disc));  // chapter2 still checked
        chapter2->SetChecked(false);
        QVERIFY(!TaskItem::HasCheckedItem(&disc));
        QVERIFY(!TaskItem::HasCheckedItem(nullptr));
    }

    void kindTests_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("video");
        QTest::addColumn<bool>("dvd");
        QTest::addColumn<bool>("bd");
        const bool t = true, f = false;
        // The families are not one block each: video covers 2 and 3 but also 13 and 14, with DVD
        // and Blu-ray kinds in between. No kind listed belongs to two families, and 0, 1 and 15
        // belong to none.
        const struct {
            int kind;
            bool video, dvd, bd;
        } rows[] = {{0, f, f, f},  {1, f, f, f},  {2, t, f, f},  {3, t, f, f},
                    {4, f, t, f},  {5, f, t, f},  {7, f, t, f},  {8, f, f, t},
                    {12, f, f, t}, {13, t, f, f}, {14, t, f, f}, {15, f, f, f}};
        for (const auto& row : rows) {
            // The kind goes into the row name, so a failure is reported as, say, "kind 7".
            QTest::addRow("kind %d", row.kind) << row.kind << row.video << row.dvd << row.bd;
        }
    }
    void kindTests() {
        QFETCH(int, kind);
        QFETCH(bool, video);
        QFETCH(bool, dvd);
        QFETCH(bool, bd);
        TaskItem item(nullptr);
        item.SetKind(kind);
        QCOMPARE(item.IsVideoFileKind(), video);
        QCOMPARE(item.IsDVDKind(), dvd);
        QCOMPARE(item.IsBDKind(), bd);
    }

    void destinationNameRule_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("plain") << "holiday clip" << true;
        // The longest accepted name; the next row is one character longer and refused.
        QTest::newRow("255 characters") << QString(255, QLatin1Char('x')) << true;
        QTest::newRow("256 characters") << QString(256, QLatin1Char('x')) << false;
        // The item accepts an empty name, while the model's setData refuses it before a rename.
        QTest::newRow("empty") << "" << true;
        QTest::newRow("colon") << "a:b" << false;
        // The literal holds a single backslash, placed last to show that the whole name is
        // searched.
        QTest::newRow("trailing backslash") << "name\\" << false;
        // Together with the colon and the backslash above, these are the nine characters Windows
        // forbids in file names. Each is put in the middle, as in "x/y".
        for (const char* c : {"/", "<", ">", "*", "?", "\"", "|"}) {
            QTest::addRow("contains %s", c) << QStringLiteral("x%1y").arg(c) << false;
        }
        // Round brackets have to be allowed, because the model's unique names, such as "clip(0)",
        // contain them.
        QTest::newRow("other punctuation") << "a.b-(c)_[d]" << true;
    }
    void destinationNameRule() {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        TaskItem item(nullptr);
        item.SetTaskName("source.avi");
        item.SetTaskDstName("before");
        // Column 4 is the destination name, the same column the model offers for editing.
        QCOMPARE(item.SetData(4, name), accepted);
        QCOMPARE(item.GetTaskDstName(), accepted ? name : QString("before"));
        // SetTaskDstName above does not touch the output name, so a refused name leaves the
        // fallback "source.avi". An accepted empty name gives the same result, since an empty
        // output name falls back too.
        QCOMPARE(item.GetOutputName(), accepted && !name.isEmpty() ? name : QString("source.avi"));
    }

    void outputNameFallsBackToTaskName() {
        TaskItem item(nullptr);
        item.SetTaskName("movie.mp4");
        QCOMPARE(item.GetOutputName(), QString("movie.mp4"));
        // An output name of its own takes precedence; until then the task name stands in for it.
        item.SetOutputName("renamed");
        QCOMPARE(item.GetOutputName(), QString("renamed"));
    }

    void dataColumns() {
        TaskItem item(nullptr);
        item.SetTaskName("n");
        item.SetDurationText("00:00:02");
        item.SetTrimmedLengthText("00:00:01");
        item.SetTaskDstName("d");
        // A fresh item is checked, so the false expected from column 0 can come from nowhere but
        // this call.
        item.SetChecked(false);
        // The item gives column 0 as a bool, whereas the model reports a Qt::CheckState for the
        // same cell.
        QCOMPARE(item.Data(0), QVariant(false));
        QCOMPARE(item.Data(1).toString(), QString("n"));
        QCOMPARE(item.Data(2).toString(), QString("00:00:02"));
        QCOMPARE(item.Data(3).toString(), QString("00:00:01"));
        QCOMPARE(item.Data(4).toString(), QString("d"));
        // Valid columns run from 0 to 4, matching the ColumnCount of 5; outside them the variant
        // is invalid.
        QVERIFY(!item.Data(5).isValid());
        QVERIFY(!item.Data(-1).isValid());
    }
};

TASKLIST_TEST(TaskItemTest)
#include "TaskItemTest.moc"
