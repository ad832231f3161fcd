/*
 * Checks that a movie record owns its texts and tables: copying by method, constructor or
 * assignment builds separate ones, and clearing sets the pointers to null and the numbers to zero.
 * Most tests fill one record through a shared helper and then compare both contents and addresses,
 * since equal contents alone would not reveal a shared table. The remaining cases cover empty
 * tables, null sources and a record copied or assigned to itself.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "AVBased/avbase_types.h"

using AVBased::MovieInfo;
using AVBased::MovieInfoEntry;
using AVBased::MovieInfoPair;
using AVBased::StreamInfo;

namespace {

// A movie with two streams, two pairs (one with a null text) and one entry.
void fillMovie(MovieInfo& m) {
    // The record releases its own texts, so they must be heap copies; a string literal could not
    // be freed. The tables are likewise made with new[].
    m.name = ::strdup("Title 1");
    m.id = 3;
    m.streamCount = 2;
    m.streams = new StreamInfo[2];
    m.streams[0].type = AVBased::STREAM_TYPE_AUDIO;
    m.streams[0].id = 0x1100;
    m.streams[0].language = ::strdup("eng");
    m.streams[1].type = AVBased::STREAM_TYPE_SUBTITLE;
    m.streams[1].id = 0x1200;
    m.streams[1].codec = ::strdup("pgssub");
    m.pairCount = 2;
    m.pairs = new MovieInfoPair[2];
    m.pairs[0].first = ::strdup("key");
    m.pairs[0].second = ::strdup("value");
    // The second text is left unset, so the copy has to cope with a pair that is only half filled.
    m.pairs[1].first = ::strdup("only");
    m.entryCount = 1;
    m.entries = new MovieInfoEntry[1];
    m.entries[0].value1 = 10;
    m.entries[0].value2 = -20;
    m.entries[0].text1 = ::strdup("a");
    m.entries[0].text3 = ::strdup("c");
    m.secondText = ::strdup("second");
    m.opaque = 99;
    m.flags = MovieInfo::MOVIE_FLAG_ENCRYPTED | MovieInfo::MOVIE_FLAG_INTERLACED;
}

}  // namespace

TEST(MovieInfo, CopyRebuildsEveryTableWithItsOwnTexts) {
    MovieInfo source;
    fillMovie(source);
    MovieInfo copy;
    copy.CopyMovieInfo(&source);

    EXPECT_STREQ(copy.name, "Title 1");
    // Equal text at the same address would mean that both records own one buffer and would both
    // free it.
    EXPECT_NE(copy.name, source.name);
    EXPECT_EQ(copy.id, 3);
    EXPECT_STREQ(copy.secondText, "second");
    EXPECT_EQ(copy.opaque, 99);
    EXPECT_EQ(copy.flags, source.flags);

    // The size is asserted before any element is read, so a short or missing table ends the test
    // instead of being read past its end.
    ASSERT_EQ(copy.streamCount, 2u);
    ASSERT_NE(copy.streams, source.streams);
    EXPECT_EQ(copy.streams[0].id, 0x1100);
    EXPECT_STREQ(copy.streams[0].language, "eng");
    EXPECT_NE(copy.streams[0].language, source.streams[0].language);
    EXPECT_EQ(copy.streams[1].type, AVBased::STREAM_TYPE_SUBTITLE);
    EXPECT_STREQ(copy.streams[1].codec, "pgssub");

    ASSERT_EQ(copy.pairCount, 2u);
    EXPECT_STREQ(copy.pairs[0].first, "key");
    EXPECT_STREQ(copy.pairs[0].second, "value");
    EXPECT_NE(copy.pairs[0].second, source.pairs[0].second);
    EXPECT_STREQ(copy.pairs[1].first, "only");
    // A null text must stay null and not turn into an empty string.
    EXPECT_EQ(copy.pairs[1].second, nullptr);

    ASSERT_EQ(copy.entryCount, 1u);
    EXPECT_EQ(copy.entries[0].value1, 10);
    EXPECT_EQ(copy.entries[0].value2, -20);
    EXPECT_STREQ(copy.entries[0].text1, "a");
    EXPECT_EQ(copy.entries[0].text2, nullptr);
    EXPECT_STREQ(copy.entries[0].text3, "c");
}

// A copy of a movie whose pair entries hold two texts keeps its own texts
// when the source record goes away.
TEST(MovieInfo, CopyOutlivesItsSource) {
    MovieInfo copy;
    {
        MovieInfo source;
        fillMovie(source);
        copy = source;
        // Changing the source's text in place shows sharing while both records exist; the end of
        // the scope then shows whether the copy still relies on the source's memory.
        source.pairs[0].first[0] = 'X';
    }
    EXPECT_STREQ(copy.pairs[0].first, "key");
    EXPECT_STREQ(copy.pairs[0].second, "value");
    EXPECT_STREQ(copy.streams[0].language, "eng");
}

TEST(MovieInfo, EmptyTablesStayNull) {
    MovieInfo source;
    source.id = 1;
    // This goes through the copy constructor, which must not allocate zero-length tables: a count
    // of 0 goes with a null pointer.
    MovieInfo copy(source);
    EXPECT_EQ(copy.streamCount, 0u);
    EXPECT_EQ(copy.streams, nullptr);
    EXPECT_EQ(copy.pairs, nullptr);
    EXPECT_EQ(copy.entries, nullptr);
    EXPECT_EQ(copy.name, nullptr);
    EXPECT_EQ(copy.id, 1);
}

TEST(MovieInfo, ClearFreesEverythingAndZeroes) {
    MovieInfo m;
    fillMovie(m);
    m.ClearMovieInfo();
    EXPECT_EQ(m.name, nullptr);
    EXPECT_EQ(m.secondText, nullptr);
    EXPECT_EQ(m.streams, nullptr);
    EXPECT_EQ(m.pairs, nullptr);
    EXPECT_EQ(m.entries, nullptr);
    EXPECT_EQ(m.streamCount + m.pairCount + m.entryCount, 0u);
    EXPECT_EQ(m.id, 0);
    EXPECT_EQ(m.opaque, 0);
    EXPECT_EQ(m.flags, 0);
}

// Assigning a record to itself changes nothing; assigning another clears the
// target first and then copies.
TEST(MovieInfo, AssignmentToItselfKeepsTheRecord) {
    MovieInfo m;
    fillMovie(m);
    StreamInfo* streams = m.streams;
    // The reference allows a self-assignment without writing m = m, which some compilers warn
    // about.
    MovieInfo& same = m;
    m = same;
    // The unchanged address shows that nothing was rebuilt. Clearing the target before copying
    // would have emptied the source too, as they are one record.
    EXPECT_EQ(m.streams, streams);
    EXPECT_STREQ(m.name, "Title 1");

    MovieInfo other;
    other.name = ::strdup("Other");
    other.streamCount = 1;
    other.streams = new StreamInfo[1];
    m = other;
    EXPECT_STREQ(m.name, "Other");
    EXPECT_EQ(m.streamCount, 1u);
    // The target had two pairs and a second text before, so zero and null prove that the old
    // contents were removed and not merely overwritten where the new record has values.
    EXPECT_EQ(m.pairCount, 0u);
    EXPECT_EQ(m.pairs, nullptr);
    EXPECT_EQ(m.secondText, nullptr);
}

TEST(MovieInfo, CopyFromNullOrItselfChangesNothing) {
    MovieInfo m;
    fillMovie(m);
    char* name = m.name;
    m.CopyMovieInfo(nullptr);
    m.CopyMovieInfo(&m);
    // The same address after both calls shows that the name was neither freed nor copied again.
    EXPECT_EQ(m.name, name);
    EXPECT_EQ(m.streamCount, 2u);
}

TEST(MovieInfo, PairAndEntryCopiesAreDeep) {
    MovieInfoPair pair;
    pair.first = ::strdup("f");
    MovieInfoPair pairCopy;
    pairCopy.CopyMovieInfoPair(&pair);
    EXPECT_NE(pairCopy.first, pair.first);
    EXPECT_STREQ(pairCopy.first, "f");
    EXPECT_EQ(pairCopy.second, nullptr);
    // Pairs and entries can be cleared on their own, and clearing nulls the pointers, so a later
    // release has nothing left to free twice.
    pairCopy.ClearMovieInfoPair();
    EXPECT_EQ(pairCopy.first, nullptr);

    MovieInfoEntry entry;
    entry.value1 = 4;
    entry.text2 = ::strdup("t");
    // Entries are copied here by constructor, while the pair above used its copy method, so both
    // ways are covered.
    MovieInfoEntry entryCopy(entry);
    EXPECT_EQ(entryCopy.value1, 4);
    EXPECT_NE(entryCopy.text2, entry.text2);
    EXPECT_STREQ(entryCopy.text2, "t");
    entryCopy.ClearMovieInfoEntry();
    EXPECT_EQ(entryCopy.text2, nullptr);
    EXPECT_EQ(entryCopy.value1, 0);
}
