/*
 * Declares matching readers for a QDom element and a DocumentTree element, so code that loads a
 * document can use the same names on both and overload resolution picks the right one. The caller
 * brings the fallback and gets no error back, so whoever must tell a missing attribute from one
 * equal to the fallback asks hasAttribute first. The writers take QDom alone: they set attributes
 * on an element or add a child element holding one value under a parent.
 */
#pragma once

#include "graph/DocumentTree.h"

#include <QColor>
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

// How every value of a ".transform" document becomes attribute text and back. Texts are
// percent-encoded, so the document is ASCII apart from the raw U+001F list separators. None of the
// readers fails: a missing or unusable attribute gives the default. Each reader reads an element of
// a DOM document and of a DocumentTree alike.

QString documentRealText(double value);

QString stringAttribute(const QDomElement &element, const QString &name, const QString &defaultValue = QString());
int intAttribute(const QDomElement &element, const QString &name, int defaultValue);
bool boolAttribute(const QDomElement &element, const QString &name, bool defaultValue);
double realAttribute(const QDomElement &element, const QString &name, double defaultValue);
QChar charAttribute(const QDomElement &element, const QString &name, QChar defaultValue);
QColor colorAttribute(const QDomElement &element, const QString &name, const QColor &defaultValue);
bool hasAttribute(const QDomElement &element, const QString &name);
// The list readers take no fallback, unlike most readers of single values, so the caller has no
// say in what a missing list becomes.
QStringList stringListAttribute(const QDomElement &element, const QString &name);
QList<int> intListAttribute(const QDomElement &element, const QString &name);
QPointF pointAttribute(const QDomElement &element, const QString &name, const QPointF &defaultValue = QPointF());
// The attribute text as stored, without decoding (values that decode themselves).
QString rawAttribute(const QDomElement &element, const QString &name);

// Takes a QDomNode rather than an element, so the document itself can be passed as the parent too.
QDomElement firstChildElement(const QDomNode &parent, const QString &tag);
QString childValue(const QDomNode &parent, const QString &tag, const QString &defaultValue = QString());
int childIntValue(const QDomNode &parent, const QString &tag, int defaultValue);

QString stringAttribute(const DocumentTree::Element &element, const QString &name,
                        const QString &defaultValue = QString());
int intAttribute(const DocumentTree::Element &element, const QString &name, int defaultValue);
bool boolAttribute(const DocumentTree::Element &element, const QString &name, bool defaultValue);
double realAttribute(const DocumentTree::Element &element, const QString &name, double defaultValue);
QChar charAttribute(const DocumentTree::Element &element, const QString &name, QChar defaultValue);
QColor colorAttribute(const DocumentTree::Element &element, const QString &name, const QColor &defaultValue);
bool hasAttribute(const DocumentTree::Element &element, const QString &name);
QStringList stringListAttribute(const DocumentTree::Element &element, const QString &name);
QList<int> intListAttribute(const DocumentTree::Element &element, const QString &name);
QPointF pointAttribute(const DocumentTree::Element &element, const QString &name,
                       const QPointF &defaultValue = QPointF());
QString rawAttribute(const DocumentTree::Element &element, const QString &name);
DocumentTree::Element firstChildElement(const DocumentTree::Element &parent, const QString &tag);
QString childValue(const DocumentTree::Element &parent, const QString &tag, const QString &defaultValue = QString());
int childIntValue(const DocumentTree::Element &parent, const QString &tag, int defaultValue);

// Both flags are true by default and stand side by side: a call that turns encode off must spell
// out omitEmpty as well, and swapping the two still compiles. Text stored with encode off pairs
// with rawAttribute, which does not decode.
void setStringAttribute(QDomElement &element, const QString &name, const QString &text, bool omitEmpty = true,
                        bool encode = true);
void setIntAttribute(QDomElement &element, const QString &name, int value);
void setRealAttribute(QDomElement &element, const QString &name, double value);
void setColorAttribute(QDomElement &element, const QString &name, const QColor &color);
void setStringListAttribute(QDomElement &element, const QString &name, const QStringList &texts);
void setIntListAttribute(QDomElement &element, const QString &name, const QList<int> &values);
void setPointAttribute(QDomElement &element, const QString &name, const QPointF &point);
// Has the same parameters as setPointAttribute, so the compiler cannot catch a mistaken choice
// between the two.
void setLegacyPointAttribute(QDomElement &element, const QString &name, const QPointF &point);

// QDom makes elements through a document's factory functions, which is why the document comes
// along with the parent. The element returned shares its node, so the caller can go on setting
// attributes on it.
QDomElement addValueElement(QDomDocument &document, QDomElement &parent, const QString &tag, const QString &text);
QDomElement addIntValueElement(QDomDocument &document, QDomElement &parent, const QString &tag, int value);
