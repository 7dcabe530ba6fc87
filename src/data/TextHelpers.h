#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// Case conversions
QString titleCase(const QString &text, bool keepUpper = false);
QString sentenceCase(const QString &text, bool keepUpper = false);
QString invertCase(const QString &text);
QString lowerCamelCase(const QString &text);
QString upperCamelCase(const QString &text);
QString kebabCase(const QString &text);
QString snakeCase(const QString &text);

// XML and HTML
QString escapeXml(const QString &text);
QString unescapeXml(const QString &text);
QString htmlElement(const QString &tag, const QString &content);

// Lists inside one text
QString joinWithUnitSeparator(const QStringList &texts);
QStringList splitAtUnitSeparator(const QString &text);
QString percentEncode(const QString &text);
QStringList percentEncodeList(const QStringList &texts);
QString percentDecode(const QString &text);
QStringList percentDecodeList(const QStringList &texts);

// Lines and white space
QStringList splitLines(const QString &text, bool skipEmpty);
QStringList readLines(QTextStream &stream, bool skipEmpty, int *skippedCount);
void flattenWhitespace(QString &text);
// Every white space but Tab, Line Feed, Carriage Return and Space becomes a Space.
void replaceOtherWhitespace(QString &text);
void showInvisibleChars(QString &text);
QString invisibleCharsTooltip();

// Length
// The most UTF-16 units one text can hold (what one block of memory holds, less its header).
constexpr qint64 MaxTextLength = (qint64(0x7fffffff) - 64) / 2;
// Throws std::bad_alloc, as a text asked to grow past the most it can hold does, where a text of
// length units could not be made: work that knows a text's length before making it stops there,
// with none of it made.
void checkTextLength(qint64 length);
QString elideText(const QString &text, int maxLength, bool withEllipsis = true);
QString wrapText(const QString &text, int width, bool wordWrap);

// name[part] suffixes
QString textBeforeBracket(const QString &text);
QString bracketContent(const QString &text);
QStringList bracketContentList(const QString &text);
QString appendBracketPart(const QString &text, const QString &part);
QString appendBracketList(const QString &text, const QStringList &texts);

bool hasWildcard(const QString &text);
int countWords(const QString &text);
