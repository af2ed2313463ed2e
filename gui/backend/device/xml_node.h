#pragma once
// A small tree of an XML document, as the register-map reader walks it: elements, text (white
// space kept) and comments, in document order. Built by readXmlTree, which refuses entity
// declarations, unresolved entities and documents beyond its depth and node caps.

#include <QList>
#include <QString>
#include <optional>

namespace vrlgui {

struct XmlNode {
    enum class Kind { Element, Text, Comment };
    Kind kind = Kind::Element;
    QString name;  // element name
    QString text;  // text or comment content
    QList<XmlNode> children;

    bool isElement() const { return kind == Kind::Element; }
    bool hasChildNodes() const { return !children.isEmpty(); }
    bool hasChildElements() const;
    QList<const XmlNode*> childElements() const;
    const XmlNode* lastChildElement() const;
    const XmlNode* firstChildElement(const QString& elementName) const;
    // The concatenation of every text below this node.
    QString textContent() const;
};

inline constexpr int kMaxXmlDepth = 32;
inline constexpr qsizetype kMaxXmlNodes = 500000;

struct XmlReadResult {
    std::optional<XmlNode> root;  // the document element; none on failure
    QString error;
};

XmlReadResult readXmlTree(const QString& text);

}  // namespace vrlgui
