/*
 * Exercises an XML document class built on TinyXML, and the iterator that walks an element's
 * children. Tests write small files into a temporary folder or pass text to Parse, then compare
 * the resulting tree, TinyXML's error flag, the reason text and the saved bytes. Loading and
 * saving report failure through their bool result, while Parse and the iterator's constructor
 * throw CBaseException. GetRoot creates what an empty document lacks, so a check for emptiness has
 * to look at the inner TinyXML document before GetRoot is called.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <QString>

#include "BaseException.h"
#include "CXMLDocument.h"
#include "TestSupport.h"

namespace {

QString qpath(const std::string& path) {
    return QString::fromStdString(path);
}

// Exposes the protected document so tests can read TinyXML's own state.
class InspectableDocument : public CXMLDocument {
public:
    // Hands out the member itself, not a copy. Going through GetRoot instead would add a
    // declaration and a root to an empty document and so hide the state under test.
    TiXmlDocument& document() { return m_document; }
    const QString& rootName() const { return m_rootName; }
};

// Collects the id attributes in the order the iterator yields the elements. An element without an
// id adds an empty string, so it still shows in the length of the result.
std::vector<std::string> walk(TiXmlNode* parent, const char* name) {
    std::vector<std::string> seen;
    CXMLElementIterator it(parent, name);
    while (it.HasNext()) {
        TiXmlElement* element = it.Next();
        // Next moves the iterator before it returns, so Current must already be the element just
        // handed out.
        EXPECT_EQ(element, it.Current());
        seen.push_back(element->Attribute("id") ? element->Attribute("id") : "");
    }
    return seen;
}

// Turns the outcome of body into a number that can be compared: the code of a CBaseException, or 0
// when nothing was thrown. Exceptions of other types pass through and fail the test.
int thrownCode(const std::function<void()>& body) {
    try {
        body();
    } catch (const CBaseException& e) {
        return e.GetCode();
    }
    return 0;
}

}  // namespace

TEST(CXMLDocument, NewDocumentSavesDeclarationAndDefaultRoot) {
    TestSupport::TempDir dir;
    CXMLDocument doc;
    // GetRoot has not been called here, so SaveFile itself has to supply the declaration and the
    // default root.
    ASSERT_TRUE(doc.SaveFile(qpath(dir.file("new.xml"))));
    EXPECT_EQ(TestSupport::readFile(dir.file("new.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<root />\n");
}

TEST(CXMLDocument, RootNameIsTrimmedAndBlankNamesAreIgnored) {
    struct Case {
        std::vector<QString> names;
        const char* expectedRoot;
    };
    // The names of a case are set one after the other on the same document. With "lib" followed by
    // blanks the second call changes nothing and the root is "lib"; a lone tab leaves the default
    // "root".
    const Case cases[] = {
        {{QStringLiteral("  lib  ")}, "lib"},
        {{QStringLiteral("lib"), QStringLiteral("   ")}, "lib"},
        {{QStringLiteral("lib"), QString()}, "lib"},
        {{QStringLiteral("\t")}, "root"},
    };
    for (const Case& c : cases) {
        InspectableDocument doc;
        for (const QString& name : c.names) {
            doc.SetRootName(name);
        }
        // The root is created by this call, after the names were set, and therefore takes the last
        // accepted one.
        EXPECT_STREQ(doc.GetRoot()->Value(), c.expectedRoot);
        EXPECT_EQ(doc.rootName(), QString::fromLatin1(c.expectedRoot));
    }
}

TEST(CXMLDocument, SetRootNameRenamesNoExistingElement) {
    CXMLDocument doc;
    TiXmlElement* root = doc.GetRoot();
    // The name only matters for a root still to be created; the element from the first GetRoot
    // keeps both its address and its name.
    doc.SetRootName(QStringLiteral("other"));
    EXPECT_EQ(doc.GetRoot(), root);
    EXPECT_STREQ(root->Value(), "root");
}

TEST(CXMLDocument, LoadedRootIsKeptWhateverItsName) {
    TestSupport::TempDir dir;
    const std::string path = dir.write("lib.xml", "<ProfileLib DefaultID=\"7\"><a/></ProfileLib>");
    InspectableDocument doc;
    ASSERT_TRUE(doc.LoadFile(qpath(path)));
    TiXmlElement* root = doc.GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->Value(), "ProfileLib");
    EXPECT_STREQ(root->Attribute("DefaultID"), "7");
    // Nothing was added: no declaration, no second top-level node.
    EXPECT_EQ(doc.document().FirstChild(), root);
    EXPECT_EQ(root->NextSibling(), nullptr);
}

TEST(CXMLDocument, SaveAndLoadRoundTripKeepsContentAndNonAsciiPath) {
    TestSupport::TempDir dir;
    const QString path = qpath(dir.path()) + QStringLiteral("/Fïlm \u4e2d.xml");
    {
        CXMLDocument doc;
        TiXmlElement* item = new TiXmlElement("Item");
        item->SetAttribute("name", "\xc3\xa9t\xc3\xa9");
        // LinkEndChild takes ownership of the item, so it is not deleted here.
        doc.GetRoot()->LinkEndChild(item);
        ASSERT_TRUE(doc.SaveFile(path));
    }
    // The name reaches the system as UTF-8.
    struct stat info;
    // Asks the system directly with the raw bytes: ï must have become C3 AF and U+4E2D must have
    // become E4 B8 AD. Loading through the class alone would not notice a wrong encoding applied
    // the same way on both sides.
    EXPECT_EQ(::stat((dir.path() + "/F\xc3\xaflm \xe4\xb8\xad.xml").c_str(), &info), 0);
    CXMLDocument loaded;
    ASSERT_TRUE(loaded.LoadFile(path));
    TiXmlElement* item = loaded.GetRoot()->FirstChildElement("Item");
    ASSERT_NE(item, nullptr);
    EXPECT_STREQ(item->Attribute("name"), "\xc3\xa9t\xc3\xa9");
}

TEST(CXMLDocument, ClearThenGetRootRecreatesDeclarationAndRoot) {
    TestSupport::TempDir dir;
    const std::string path = dir.write("a.xml", "<lib><x/></lib>");
    InspectableDocument doc;
    ASSERT_TRUE(doc.LoadFile(qpath(path)));
    doc.Clear();
    // Checked before GetRoot, which would fill the document again.
    EXPECT_EQ(doc.document().FirstChild(), nullptr);
    TiXmlElement* root = doc.GetRoot();
    EXPECT_STREQ(root->Value(), "root");
    // The declaration has to come first, ahead of the root; ToDeclaration gives null for any other
    // kind of node.
    ASSERT_NE(doc.document().FirstChild()->ToDeclaration(), nullptr);
    EXPECT_STREQ(doc.document().FirstChild()->ToDeclaration()->Version(), "1.0");
    EXPECT_STREQ(doc.document().FirstChild()->ToDeclaration()->Encoding(), "UTF-8");
    // The new root is a fresh element: the x child of the loaded file does not come back with it.
    EXPECT_EQ(root->FirstChild(), nullptr);
}

// A file that cannot be read or parsed never throws: LoadFile answers false,
// the document is empty with TinyXML's error flag, and what was loaded
// before is gone.
TEST(CXMLDocument, FailedLoadAnswersFalseAndLeavesAnEmptyDocument) {
    TestSupport::TempDir dir;
    const std::string good = dir.write("good.xml", "<lib><x/></lib>");
    const std::string broken = dir.write("broken.xml", "<lib><x></lib>");
    const std::string empty = dir.write("empty.xml", "");
    const std::string folder = dir.mkdir("folder.xml");
    // Four ways to fail: no such file, an end tag that does not match, a file of zero bytes, and a
    // folder where a file is expected.
    const std::vector<std::string> failing = {dir.file("missing.xml"), broken, empty, folder};
    for (const std::string& path : failing) {
        SCOPED_TRACE(path);
        InspectableDocument doc;
        // A successful load comes first so that there is content to lose; otherwise an empty
        // document afterwards would prove nothing.
        ASSERT_TRUE(doc.LoadFile(qpath(good)));
        // Starts as true so that the false checked below can only come from LoadFile.
        bool loaded = true;
        EXPECT_NO_THROW(loaded = doc.LoadFile(qpath(path)));
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(doc.document().Error());
        EXPECT_EQ(doc.document().FirstChild(), nullptr);
        // The document stays usable after the failure: GetRoot builds the default root as in a new
        // one.
        EXPECT_STREQ(doc.GetRoot()->Value(), "root");
    }
}

// TinyXML recurses once per level while it reads (and again while it frees
// the tree): a file nested half a million levels deep would end the process.
// It is refused before TinyXML sees it, and the reason says so.
TEST(CXMLDocument, DeeplyNestedFileIsRefusedBeforeParsing) {
    TestSupport::TempDir dir;
    std::string deep;
    for (int i = 0; i < 500000; ++i) {
        deep += "<a>";
    }
    // The elements are never closed either, so the text would also fail as plain bad XML. The
    // reason text checked below tells the depth refusal from an ordinary parse error.
    const std::string path = dir.write("deep.xml", "<lib>" + deep);
    InspectableDocument doc;
    bool loaded = true;
    EXPECT_NO_THROW(loaded = doc.LoadFile(qpath(path)));
    EXPECT_FALSE(loaded);
    EXPECT_TRUE(doc.document().Error());
    EXPECT_EQ(doc.document().FirstChild(), nullptr);
    EXPECT_EQ(doc.LoadErrorText(),
              QStringLiteral("the XML elements nest more than 256 levels deep"));
    // Parse applies the same limit to text in memory, but reports it by throwing instead of by a
    // false result.
    EXPECT_EQ(thrownCode([&] { doc.Parse(deep.c_str()); }), ERR_UNEXPECTED);
    EXPECT_EQ(doc.document().FirstChild(), nullptr);

    // The reasons of the other failures, each a clause that reads cleanly
    // inside a sentence (no stop of its own, no place where TinyXML knows
    // none), and none after a good load.
    const std::string broken = dir.write("broken.xml", "<lib>\n<x></lib>");
    EXPECT_FALSE(doc.LoadFile(qpath(broken)));
    // The tag <x> fills columns 1 to 3 of the second line, so the end tag that does not match
    // starts at column 4.
    EXPECT_EQ(doc.LoadErrorText(), QStringLiteral("error reading end tag at line 2, column 4"));
    EXPECT_FALSE(doc.LoadedEmptyFile());
    // A byte order mark followed only by white space counts as an empty file, although it has
    // bytes in it.
    EXPECT_FALSE(doc.LoadFile(qpath(dir.write("blank.xml", "\xEF\xBB\xBF \n\t"))));
    EXPECT_EQ(doc.LoadErrorText(), QStringLiteral("the file is empty"));
    EXPECT_TRUE(doc.LoadedEmptyFile());
    // An element does follow the leading bytes, but the load still fails. The file has content, so
    // it must not be reported as empty.
    EXPECT_FALSE(doc.LoadFile(qpath(dir.write("noise.xml", "\x89PNG\r\n\x1a\n<lib/>"))));
    EXPECT_EQ(doc.LoadErrorText(), QStringLiteral("no XML element can be read from it"));
    EXPECT_FALSE(doc.LoadedEmptyFile());
    EXPECT_FALSE(doc.LoadFile(qpath(dir.file("missing.xml"))));
    EXPECT_EQ(doc.LoadErrorText(), QStringLiteral("No such file or directory"));
    // The same object has just failed several times; a good load has to wipe the last reason.
    EXPECT_TRUE(doc.LoadFile(qpath(dir.write("good.xml", "<lib/>"))));
    EXPECT_TRUE(doc.LoadErrorText().isEmpty());
}

TEST(CXMLDocument, SaveToUnwritablePlaceAnswersFalseWithoutThrowing) {
    TestSupport::TempDir dir;
    dir.write("plain", "x");
    // A parent folder that does not exist, a parent that is a regular file, and a target that is
    // itself a folder.
    const std::vector<std::string> failing = {dir.file("no/such/folder/a.xml"),
                                              dir.file("plain/a.xml"), dir.mkdir("isfolder")};
    for (const std::string& path : failing) {
        SCOPED_TRACE(path);
        CXMLDocument doc;
        bool saved = true;
        EXPECT_NO_THROW(saved = doc.SaveFile(qpath(path)));
        EXPECT_FALSE(saved);
    }
}

TEST(CXMLDocument, SaveToFullDiskAnswersFalse) {
    struct stat info;
    if (::stat("/dev/full", &info) != 0) {
        GTEST_SKIP() << "no /dev/full";
    }
    CXMLDocument doc;
    // /dev/full opens normally and then refuses the data with a no-space error, so this covers a
    // failure after a successful open. Short output may sit in a stdio buffer, in which case the
    // error appears only on flush or close.
    EXPECT_FALSE(doc.SaveFile(QStringLiteral("/dev/full")));
}

TEST(CXMLDocument, SaveToReadOnlyFolderAnswersFalse) {
    TestSupport::TempDir dir;
    const std::string folder = dir.mkdir("ro");
    ::chmod(folder.c_str(), 0555);
    // Root may write to a folder whatever its mode bits say, so the save runs without privileges.
    // The callback answers true when the save failed as expected.
    const auto outcome = TestSupport::runUnprivileged([&] {
        CXMLDocument doc;
        return !doc.SaveFile(qpath(folder + "/a.xml"));
    });
    if (outcome == TestSupport::Unprivileged::Unavailable) {
        GTEST_SKIP() << "no unprivileged user";
    }
    EXPECT_EQ(outcome, TestSupport::Unprivileged::Passed);
    EXPECT_EQ(TestSupport::readFile(folder + "/a.xml"), "");
}

TEST(CXMLDocument, ParseReplacesContentAndThrowsOnBadText) {
    CXMLDocument doc;
    doc.Parse("<first/>");
    doc.Parse("<second><c/></second>");
    EXPECT_STREQ(doc.GetRoot()->Value(), "second");
    EXPECT_EQ(doc.GetRoot()->NextSibling(), nullptr);

    // Text that ends inside an element, empty text and a null pointer must all give the same
    // error. The cast is needed because the list must have a single element type, and a bare
    // nullptr has a type of its own.
    for (const char* bad : {"<a>", "", static_cast<const char*>(nullptr)}) {
        InspectableDocument broken;
        broken.Parse("<kept/>");
        EXPECT_EQ(thrownCode([&] { broken.Parse(bad); }), ERR_UNEXPECTED);
        EXPECT_TRUE(broken.document().Error());
        // The element parsed before is gone too: a failed Parse does not restore the earlier
        // content.
        EXPECT_EQ(broken.document().FirstChild(), nullptr);
    }
}

TEST(CXMLDocument, ParseErrorCarriesMessageAndSource) {
    CXMLDocument doc;
    try {
        doc.Parse("<a>");
        FAIL() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_STREQ(e.GetMessage(), "Unexpected error");
        int line = 0;
        // Looks for the file name within the source text, as the path in front of it can depend on
        // the build.
        EXPECT_NE(std::string(e.GetSource(&line)).find("CXMLDocument.cpp"), std::string::npos);
        EXPECT_GT(line, 0);
    }
}

TEST(CXMLElementIterator, WalksAllOrOnlyNamedChildrenInOrder) {
    CXMLDocument doc;
    // The text and the comment between the elements are there to be skipped: the iterator yields
    // elements only.
    doc.Parse("<r><A id=\"1\"/><B id=\"2\"/>text<!-- c --><A id=\"3\"/></r>");
    TiXmlElement* root = doc.GetRoot();
    EXPECT_EQ(walk(root, "A"), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(walk(root, nullptr), (std::vector<std::string>{"1", "2", "3"}));
    // An empty name means the same as a null one: no filter.
    EXPECT_EQ(walk(root, ""), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(walk(root, "B"), (std::vector<std::string>{"2"}));
    EXPECT_TRUE(walk(root, "Z").empty());
    EXPECT_TRUE(walk(root->FirstChildElement("B"), nullptr).empty());
}

TEST(CXMLElementIterator, StepsAsDocumented) {
    CXMLDocument doc;
    doc.Parse("<r><A id=\"1\"/><A id=\"2\"/></r>");
    TiXmlElement* first = doc.GetRoot()->FirstChildElement();
    TiXmlElement* second = first->NextSiblingElement();

    CXMLElementIterator it(doc.GetRoot(), "A");
    EXPECT_EQ(it.Current(), nullptr);
    ASSERT_TRUE(it.HasNext());
    // HasNext already makes the first match current but does not use it up, so the Next that
    // follows still returns it.
    EXPECT_EQ(it.Current(), first);
    EXPECT_EQ(it.Next(), first);
    // Next also steps on its own, without a HasNext in between.
    EXPECT_EQ(it.Next(), second);
    EXPECT_FALSE(it.HasNext());
    // Exhausted: null, and the current element stays.
    EXPECT_EQ(it.Next(), nullptr);
    EXPECT_EQ(it.Current(), second);

    CXMLElementIterator none(first, nullptr);
    EXPECT_FALSE(none.HasNext());
    // Asking again after a false answer must neither step nor fail.
    EXPECT_FALSE(none.HasNext());
    EXPECT_EQ(none.Next(), nullptr);
}

TEST(CXMLElementIterator, NullParentIsABadPointer) {
    try {
        // The constructor itself throws, so no iterator over a null parent ever exists.
        CXMLElementIterator it(nullptr, "A");
        FAIL() << "no exception";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetCode(), ERR_BAD_POINTER);
        EXPECT_STREQ(e.GetMessage(), "Bad pointer");
    }
}
