// CStringNode: a small tree of named text nodes, the shape of an XML element
// without the XML: a name, a value, ordered attributes (name and value) and
// ordered children, each node knowing its parent. Texts are byte strings
// (UTF-8 here); a null text given to a setter counts as "". No operation
// reports errors; an index outside 0 .. count - 1 answers null.
//
// Ownership: a root (no parent) belongs to whoever made it and is ended with
// Release; every other node belongs to its parent and ends with it, unless
// it is detached, which makes it a root. Not thread-safe.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace TarvoBased {

// One attribute of a node, handed out by IStringNode::GetAttribute.
class IStringData {
public:
    virtual const char* GetName() = 0;
    virtual void SetName(const char* name) = 0;
    virtual const char* GetValue() = 0;
    virtual void SetValue(const char* value) = 0;
};

class IStringNode {
public:
    // Destroys the node and its subtree when it has no parent; a node with a
    // parent is left alone.
    virtual void Release() = 0;
    // A new root: a copy of this node and all its descendants, in order.
    virtual IStringNode* Clone() = 0;
    virtual IStringNode* GetParent() = 0;
    // Takes the node out of its parent's children; it becomes a root.
    virtual void Detach() = 0;
    virtual int GetChildCount() = 0;
    virtual IStringNode* GetChild(int index) = 0;
    virtual const char* GetName() = 0;
    virtual void SetName(const char* name) = 0;
    virtual const char* GetValue() = 0;
    virtual void SetValue(const char* value) = 0;
    virtual int GetAttributeCount() = 0;
    virtual const char* GetAttributeName(int index) = 0;
    virtual const char* GetAttributeValue(int index) = 0;
    // The node's one attribute view, pointed at that attribute; valid until
    // the next GetAttribute or until an attribute is added.
    virtual IStringData* GetAttribute(int index) = 0;
    // Replaces the value of the first attribute named name (null value: "");
    // otherwise appends a new attribute when both texts are not null.
    virtual void SetAttribute(const char* name, const char* value) = 0;
    // The value of the first attribute named name, or null.
    virtual const char* GetAttributeValueByName(const char* name) = 0;
};

class CStringNode : public IStringNode {
public:
    using Attribute = std::pair<std::string, std::string>;

    // An empty node, appended to parent's children when parent is not null.
    explicit CStringNode(CStringNode* parent);
    // Name, value and attributes of other; no children, no parent.
    CStringNode(const CStringNode& other);
    CStringNode& operator=(const CStringNode&) = delete;
    virtual ~CStringNode();

    void Release() override;
    IStringNode* Clone() override;
    IStringNode* GetParent() override;
    void Detach() override;
    int GetChildCount() override;
    IStringNode* GetChild(int index) override;
    const char* GetName() override;
    void SetName(const char* name) override;
    const char* GetValue() override;
    void SetValue(const char* value) override;
    int GetAttributeCount() override;
    const char* GetAttributeName(int index) override;
    const char* GetAttributeValue(int index) override;
    IStringData* GetAttribute(int index) override;
    void SetAttribute(const char* name, const char* value) override;
    const char* GetAttributeValueByName(const char* name) override;

    // The first attribute named name byte for byte (null: ""), or null.
    Attribute* FindAttribute(const char* name);
    Attribute* GetAttributeAt(int index);

    class CStringData : public IStringData {
    public:
        const char* GetName() override;
        void SetName(const char* name) override;
        const char* GetValue() override;
        void SetValue(const char* value) override;

    private:
        friend class CStringNode;
        Attribute* m_attribute = nullptr;
    };

private:
    CStringNode* cloneInto(CStringNode* parent) const;

    std::string m_name;
    std::string m_value;
    std::vector<Attribute> m_attributes;
    std::vector<CStringNode*> m_children;
    CStringNode* m_parent = nullptr;
    CStringData m_view;
};

}  // namespace TarvoBased
