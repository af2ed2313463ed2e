/*
 * Builds an XmlNode tree from the token stream of QXmlStreamReader and offers lookups over a
 * node's direct children. readXmlTree keeps a stack of open elements. A start tag pushes, text and
 * comments attach to the top, and an end tag pops the element and attaches it to its parent, or
 * makes it the root once the stack is empty. Any refusal or reader error clears the root and
 * records the reason in error.
 */
#include "gui/backend/device/xml_node.h"

#include <QXmlStreamReader>

namespace vrlgui {

// This lookup and the three after it look only at direct children and skip text and comment nodes.
bool XmlNode::hasChildElements() const {
    for (const XmlNode& child : children) {
        if (child.isElement()) return true;
    }
    return false;
}

// The pointers point into children, so they stay valid only while this node and its children list
// are left unchanged.
QList<const XmlNode*> XmlNode::childElements() const {
    QList<const XmlNode*> elements;
    for (const XmlNode& child : children) {
        if (child.isElement()) elements.append(&child);
    }
    return elements;
}

const XmlNode* XmlNode::lastChildElement() const {
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        if (it->isElement()) return &*it;
    }
    return nullptr;
}

const XmlNode* XmlNode::firstChildElement(const QString& elementName) const {
    for (const XmlNode& child : children) {
        if (child.isElement() && child.name == elementName) return &child;
    }
    return nullptr;
}

// Comments are skipped at every level, so text split by a comment joins up. For example,
// <a>1<!--x-->2</a> gives "12".
QString XmlNode::textContent() const {
    if (kind == Kind::Text) return text;
    QString all;
    for (const XmlNode& child : children) {
        if (child.kind != Kind::Comment) all += child.textContent();
    }
    return all;
}

XmlReadResult readXmlTree(const QString& text) {
    XmlReadResult result;
    QXmlStreamReader reader(text);
    // Our maps need no entities of their own; refusing their declarations rules out expansion
    // bombs and external references.
    reader.setEntityExpansionLimit(0);
    QList<XmlNode> stack;  // open elements; the document element at the bottom
    qsizetype nodes = 0;
    std::optional<XmlNode> root;
    auto fail = [&result](const QString& why) {
        result.root.reset();
        result.error = why;
        return result;
    };
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // The counter rises for every token, including document start and end tags, so the cap
        // limits tokens read, not only nodes kept.
        if (++nodes > kMaxXmlNodes) return fail(QStringLiteral("too many nodes"));
        switch (token) {
            case QXmlStreamReader::DTD:
                // A DTD with no entity declarations passes and adds nothing to the tree.
                if (!reader.entityDeclarations().isEmpty()) {
                    return fail(QStringLiteral("entity declarations are not accepted"));
                }
                break;
            case QXmlStreamReader::EntityReference: return fail(QStringLiteral("unknown entity"));
            case QXmlStreamReader::StartElement: {
                // The stack size before the push is the number of open ancestors, so opening a
                // 33rd nested level fails.
                if (stack.size() >= kMaxXmlDepth) return fail(QStringLiteral("elements nested too deeply"));
                XmlNode element;
                element.name = reader.name().toString();
                stack.append(std::move(element));
                break;
            }
            case QXmlStreamReader::EndElement: {
                XmlNode done = stack.takeLast();
                // An empty stack after the pop means the document element itself has just closed.
                if (stack.isEmpty()) {
                    root = std::move(done);
                } else {
                    stack.last().children.append(std::move(done));
                }
                break;
            }
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::Comment: {
                if (stack.isEmpty()) break;  // white space or comments around the document element
                XmlNode node;
                node.kind = token == QXmlStreamReader::Comment ? XmlNode::Kind::Comment : XmlNode::Kind::Text;
                node.text = reader.text().toString();
                stack.last().children.append(std::move(node));
                break;
            }
            default: break;
        }
    }
    // A reader error, including one found after the document element closed, still discards the
    // whole tree.
    if (reader.hasError()) {
        return fail(reader.errorString() + QStringLiteral(" at line ") + QString::number(reader.lineNumber()));
    }
    if (!root) return fail(QStringLiteral("no document element"));
    result.root = std::move(root);
    return result;
}

}  // namespace vrlgui
