// The string tree: ownership, attributes, indexes and cloning.
#include <gtest/gtest.h>

#include <string>

#include "CStringNode.h"

using namespace TarvoBased;

namespace {

// Makes null visible in comparisons: a std::string can't be built from null, and "<null>" stays
// distinct from an empty text.
std::string text(const char* value) {
    return value ? value : "<null>";
}

// root(a=1) -> [x(v="vx") -> [x1], y]
CStringNode* sampleTree() {
    // A null parent makes a root, which the caller must release. Passing a parent attaches the new
    // node as its last child, so creation order is child order: x gets index 0 and y index 1.
    auto* root = new CStringNode(nullptr);
    root->SetName("root");
    root->SetAttribute("a", "1");
    auto* x = new CStringNode(root);
    x->SetName("x");
    x->SetValue("vx");
    x->SetAttribute("k", "v");
    auto* x1 = new CStringNode(x);
    x1->SetName("x1");
    auto* y = new CStringNode(root);
    y->SetName("y");
    return root;
}

}  // namespace

TEST(StringNode, ChildrenBelongToTheirParentUntilDetached) {
    CStringNode* root = sampleTree();
    IStringNode* x = root->GetChild(0);
    // The parent remains the owner, so Release through a child pointer must not free the node
    // under it.
    x->Release();
    ASSERT_EQ(root->GetChildCount(), 2) << "Release on a child does nothing";
    EXPECT_EQ(x->GetParent(), root);

    // Detaching hands the node to the caller, who must now release it, and y moves from index 1 to
    // 0. Detaching again, with no parent left, must do no harm.
    x->Detach();
    EXPECT_EQ(root->GetChildCount(), 1);
    EXPECT_EQ(text(root->GetChild(0)->GetName()), "y");
    EXPECT_EQ(x->GetParent(), nullptr);
    x->Detach();
    x->Release();  // frees x and x1; checked by the sanitizer-free run not crashing
    root->Release();
}

TEST(StringNode, AttributesFollowTheSetRules) {
    CStringNode node(nullptr);
    node.SetAttribute("a", "1");
    node.SetAttribute("b", "2");
    // Setting a known name replaces the value where it stands, so "a" keeps index 0 and "b" index
    // 1.
    node.SetAttribute("a", "3");
    EXPECT_EQ(node.GetAttributeCount(), 2) << "one attribute per name";
    EXPECT_EQ(text(node.GetAttributeValueByName("a")), "3");
    // A null value empties an attribute that exists, but adds none under a new name.
    node.SetAttribute("a", nullptr);
    EXPECT_EQ(text(node.GetAttributeValueByName("a")), "");
    node.SetAttribute("c", nullptr);
    node.SetAttribute(nullptr, "v");
    EXPECT_EQ(node.GetAttributeCount(), 2) << "a new name needs both texts";
    EXPECT_EQ(node.GetAttributeValueByName("c"), nullptr);
    EXPECT_EQ(node.GetAttributeValueByName("A"), nullptr) << "names are case-sensitive";

    // Writing through the view changes the node itself. The same pointer comes back for index 0,
    // so two attributes can't be held through two views at once.
    IStringData* view = node.GetAttribute(1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(text(view->GetName()), "b");
    view->SetValue("changed");
    EXPECT_EQ(text(node.GetAttributeValue(1)), "changed");
    EXPECT_EQ(node.GetAttribute(0), view) << "one view per node";
}

TEST(StringNode, IndexesOutsideTheListsAnswerNull) {
    CStringNode* root = sampleTree();
    // The sample root has two children and one attribute, so 2 and 1 are the first indexes past
    // the end.
    for (int index : {-1, 2, 100, -100}) {
        EXPECT_EQ(root->GetChild(index), nullptr) << index;
    }
    for (int index : {-1, 1, 7}) {
        EXPECT_EQ(root->GetAttributeName(index), nullptr) << index;
        EXPECT_EQ(root->GetAttributeValue(index), nullptr) << index;
        EXPECT_EQ(root->GetAttribute(index), nullptr) << index;
    }
    root->Release();
}

TEST(StringNode, CloneCopiesTheWholeTree) {
    CStringNode* source = sampleTree();
    IStringNode* copy = source->Clone();
    EXPECT_EQ(copy->GetParent(), nullptr);
    EXPECT_EQ(text(copy->GetName()), "root");
    EXPECT_EQ(text(copy->GetAttributeValueByName("a")), "1");
    ASSERT_EQ(copy->GetChildCount(), 2);
    IStringNode* x = copy->GetChild(0);
    // The children are copied as well, and their parent links must lead to nodes of the copy, not
    // back into the source.
    EXPECT_NE(x, source->GetChild(0));
    EXPECT_EQ(x->GetParent(), copy);
    EXPECT_EQ(text(x->GetValue()), "vx");
    EXPECT_EQ(text(x->GetAttributeValueByName("k")), "v");
    ASSERT_EQ(x->GetChildCount(), 1);
    EXPECT_EQ(text(x->GetChild(0)->GetName()), "x1");
    EXPECT_EQ(x->GetChild(0)->GetParent(), x);
    EXPECT_EQ(text(copy->GetChild(1)->GetName()), "y");

    // The copy is freed first and the source read afterwards; a node shared between the two trees
    // would already be gone.
    copy->Release();
    EXPECT_EQ(text(source->GetChild(0)->GetChild(0)->GetName()), "x1") << "the source is intact";
    source->Release();
}
