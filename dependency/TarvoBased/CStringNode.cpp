/*
 * Implements a tree of text nodes linked by raw pointers in both directions. A parent's m_children
 * and a child's m_parent describe the same link, so they are changed together, and the parent
 * deletes what it lists. Attributes sit by value in a vector, and the lookups hand out pointers
 * into it.
 */
#include "CStringNode.h"

#include <algorithm>

namespace TarvoBased {

namespace {

const char* text(const char* value) {
    return value ? value : "";
}

}  // namespace

// A node given a parent must come from new, because the parent's destructor deletes it.
CStringNode::CStringNode(CStringNode* parent) : m_parent(parent) {
    if (parent) {
        parent->m_children.push_back(this);
    }
}

// m_view is left at its default, so the copy's view does not point into the attributes of other.
CStringNode::CStringNode(const CStringNode& other)
    : IStringNode(),
      m_name(other.m_name),
      m_value(other.m_value),
      m_attributes(other.m_attributes) {}

CStringNode::~CStringNode() {
    // Leaves the parent's list first, so that the parent does not delete this node a second time.
    Detach();
    for (CStringNode* child : m_children) {
        // With no parent the child's own Detach returns at once; otherwise it would erase from
        // m_children while this loop walks it.
        child->m_parent = nullptr;
        delete child;
    }
}

void CStringNode::Release() {
    if (!m_parent) {
        delete this;
    }
}

CStringNode* CStringNode::cloneInto(CStringNode* parent) const {
    auto* copy = new CStringNode(*this);
    if (parent) {
        copy->m_parent = parent;
        parent->m_children.push_back(copy);
    }
    for (const CStringNode* child : m_children) {
        // Each call appends to the copy's list, not to the one being walked, so order is kept. The
        // recursion goes as deep as the tree.
        child->cloneInto(copy);
    }
    return copy;
}

IStringNode* CStringNode::Clone() {
    return cloneInto(nullptr);
}

IStringNode* CStringNode::GetParent() {
    return m_parent;
}

void CStringNode::Detach() {
    if (!m_parent) {
        return;
    }
    std::vector<CStringNode*>& siblings = m_parent->m_children;
    const auto found = std::find(siblings.begin(), siblings.end(), this);
    if (found == siblings.end()) {
        return;
    }
    // Later siblings move down one place: after child 1 of 0, 1, 2 is detached, the former 2
    // answers to index 1. A loop that detaches by index should run from the end.
    siblings.erase(found);
    m_parent = nullptr;
}

int CStringNode::GetChildCount() {
    return static_cast<int>(m_children.size());
}

IStringNode* CStringNode::GetChild(int index) {
    if (index < 0 || index >= GetChildCount()) {
        return nullptr;
    }
    return m_children[size_t(index)];
}

const char* CStringNode::GetName() {
    // The pointer holds until the name is next set or the node ends.
    return m_name.c_str();
}

void CStringNode::SetName(const char* name) {
    m_name = text(name);
}

const char* CStringNode::GetValue() {
    return m_value.c_str();
}

void CStringNode::SetValue(const char* value) {
    m_value = text(value);
}

int CStringNode::GetAttributeCount() {
    return static_cast<int>(m_attributes.size());
}

CStringNode::Attribute* CStringNode::GetAttributeAt(int index) {
    if (index < 0 || index >= GetAttributeCount()) {
        return nullptr;
    }
    return &m_attributes[size_t(index)];
}

CStringNode::Attribute* CStringNode::FindAttribute(const char* name) {
    const std::string wanted = text(name);
    for (Attribute& attribute : m_attributes) {
        if (attribute.first == wanted) {
            return &attribute;
        }
    }
    return nullptr;
}

const char* CStringNode::GetAttributeName(int index) {
    Attribute* attribute = GetAttributeAt(index);
    return attribute ? attribute->first.c_str() : nullptr;
}

const char* CStringNode::GetAttributeValue(int index) {
    Attribute* attribute = GetAttributeAt(index);
    return attribute ? attribute->second.c_str() : nullptr;
}

IStringData* CStringNode::GetAttribute(int index) {
    Attribute* attribute = GetAttributeAt(index);
    if (!attribute) {
        return nullptr;
    }
    // Each node has a single view, so after GetAttribute(0) and then GetAttribute(1) both returned
    // pointers show attribute 1.
    m_view.m_attribute = attribute;
    return &m_view;
}

void CStringNode::SetAttribute(const char* name, const char* value) {
    // A null value empties an attribute that exists but adds nothing when the name is absent. A
    // null name matches an attribute named "", if there is one.
    if (Attribute* existing = FindAttribute(name)) {
        existing->second = text(value);
        return;
    }
    if (name && value) {
        m_attributes.emplace_back(name, value);
    }
}

const char* CStringNode::GetAttributeValueByName(const char* name) {
    Attribute* attribute = FindAttribute(name);
    return attribute ? attribute->second.c_str() : nullptr;
}

const char* CStringNode::CStringData::GetName() {
    return m_attribute ? m_attribute->first.c_str() : nullptr;
}

void CStringNode::CStringData::SetName(const char* name) {
    if (m_attribute) {
        // Other attributes are not checked for the same name; if two come to share one, lookups by
        // name find the earlier.
        m_attribute->first = text(name);
    }
}

const char* CStringNode::CStringData::GetValue() {
    return m_attribute ? m_attribute->second.c_str() : nullptr;
}

void CStringNode::CStringData::SetValue(const char* value) {
    if (m_attribute) {
        m_attribute->second = text(value);
    }
}

}  // namespace TarvoBased
