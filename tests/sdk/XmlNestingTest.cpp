// The nesting check every XML reader runs before TinyXML: the depth it
// finds for tricky texts, never below the depth TinyXML itself reaches, and
// the refusal above the limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include <tinyxml.h>

#include "XmlNesting.h"

namespace {

struct DepthCase {
    const char* name;
    std::string text;
    int depth;
};

void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.name;
}

std::string nested(int levels, const std::string& name = "a") {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += "<" + name + ">";
    }
    for (int i = 0; i < levels; ++i) {
        text += "</" + name + ">";
    }
    return text;
}

// The depth of the tree TinyXML built (as far as it got on bad text).
int tinyDepth(const TiXmlNode* node) {
    int deepest = 0;
    for (const TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
        if (child->ToElement() != nullptr) {
            deepest = std::max(deepest, 1 + tinyDepth(child));
        }
    }
    return deepest;
}

const DepthCase kCases[] = {
    {"Empty", "", 0},
    {"TextOnly", "no markup at all", 0},
    {"OneElement", "<a/>", 0},
    {"OneOpenElement", "<a></a>", 1},
    {"Siblings", "<r><a><b/></a><a><b></b></a></r>", 3},
    {"Declaration", "<?xml version=\"1.0\"?><r><a/></r>", 1},
    {"QuotedGreaterThan", "<r a=\"x>y\" b='<c><c>'><d/></r>", 1},
    {"CommentHidesTags", "<r><!-- <a><a><a> --></r>", 1},
    {"CdataHidesTags", "<r><![CDATA[<a><a><a>]]></r>", 1},
    // Outside an element the section is counted as an unknown node ending at
    // its first ">", the reading that finds the most tags after it.
    {"TopLevelCdataEndsAtItsFirstBracket", "<![CDATA[ > <a><a></a></a> ]]>", 2},
    {"DeclarationQuotesHideAComment", "<?xml v=\"> <!-- \"?><a><a></a></a> -->", 2},
    {"DoctypeIsUnknown", "<!DOCTYPE r><r><a></a></r>", 2},
    {"UnclosedElementsStillCount", "<a><b><c>", 3},
    {"StrayEndTagsDoNotGoBelowZero", "</x></x><a><b></b></a>", 2},
    {"SlashInsideAValue", "<r><a b=\"x/\"><c/></a></r>", 2},
    {"MultiByteNames", "<\xc3\xa9><\xc3\xa9></\xc3\xa9></\xc3\xa9>", 2},
    {"UnderscoreNames", "<_a><_b/></_a>", 1},
    {"NotATag", "<r>a < b <1></r>", 1},
    {"Deep", nested(300), 257},
};

class XmlNestingDepth : public ::testing::TestWithParam<DepthCase> {};

}  // namespace

TEST_P(XmlNestingDepth, IsCountedAsTinyXmlDescends) {
    const DepthCase& c = GetParam();
    EXPECT_EQ(c.depth, xmlnesting::elementDepth(c.text.data(), c.text.size()));
    // TinyXML descends once more for the innermost element, empty or not:
    // its tree is never deeper than the count plus that one.
    TiXmlDocument document;
    document.Parse(c.text.c_str());
    EXPECT_LE(tinyDepth(&document),
              xmlnesting::elementDepth(c.text.data(), c.text.size(), 1000) + 1);
}

INSTANTIATE_TEST_SUITE_P(Texts, XmlNestingDepth, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<DepthCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(XmlNesting, RefusesTextsNestedBeyondTheLimit) {
    std::string why;
    const std::string limit = nested(xmlnesting::kMaxXmlDepth);
    EXPECT_TRUE(xmlnesting::withinDepth(limit.data(), limit.size(), &why)) << why;
    const std::string beyond = nested(xmlnesting::kMaxXmlDepth + 1);
    EXPECT_FALSE(xmlnesting::withinDepth(beyond.data(), beyond.size(), &why));
    EXPECT_EQ("the XML elements nest more than 256 levels deep", why);
    // Half a million levels: answered at once, the count stops at the limit.
    const std::string huge = std::string(3 * 500000, ' ').replace(0, 0, nested(500000));
    EXPECT_EQ(xmlnesting::kMaxXmlDepth + 1,
              xmlnesting::elementDepth(huge.data(), huge.size(), xmlnesting::kMaxXmlDepth));
}

TEST(XmlNesting, FileCheckLeavesTheFileAtItsStart) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(nullptr, file);
    const std::string text = "<r>" + nested(20) + "</r>";
    std::fwrite(text.data(), 1, text.size(), file);
    std::string why;
    EXPECT_TRUE(xmlnesting::fileWithinDepth(file, &why)) << why;
    EXPECT_EQ(0L, std::ftell(file));
    TiXmlDocument document;
    EXPECT_TRUE(document.LoadFile(file));
    EXPECT_EQ(21, tinyDepth(&document));

    const std::string deep = nested(100000);
    std::rewind(file);
    std::fwrite(deep.data(), 1, deep.size(), file);
    EXPECT_FALSE(xmlnesting::fileWithinDepth(file, &why));
    EXPECT_EQ(0L, std::ftell(file));
    std::fclose(file);
}
