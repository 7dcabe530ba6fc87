/*
 * Parses a saved XML document and rebuilds its graph in a scene. The file, its doctype and its
 * root element are checked before the current graph is cleared, so a refused file leaves the scene
 * as it was. A ReadSession then makes inputs, outputs, transforms and notes, records them under
 * their ids and joins them through those ids. Parameter values are held back until the connections
 * exist, because parameters are created from the nodes that feed a transform. Values from older
 * format versions are converted on the way.
 */
#include "graph/DocumentReader.h"

#include "app/BatchSettings.h"
#include "data/PathUtils.h"
#include "data/TextHelpers.h"
#include "graph/Connection.h"
#include "graph/DocumentValues.h"
#include "graph/GraphScene.h"
#include "graph/NoteNode.h"
#include "graph/TransformNode.h"
#include "io/InputNode.h"
#include "io/InputSchema.h"
#include "io/OutputNode.h"
#include "settings/FileType.h"
#include "settings/Settings.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"

#include <QCoreApplication>

#include <QDate>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMap>

#include <limits>
#include <map>
#include <memory>

namespace {

const int CurrentVersion = 83;

using ParameterPairs = QList<QPair<QString, QString>>;

// A value outside the range becomes the fallback, not the nearest bound: 12 in 0 to 9 with
// fallback 0 gives 0, and 7 in 0 to 3 with fallback 1 gives 1.
int clamped(int value, int low, int high, int fallback)
{
    return value < low || value > high ? fallback : value;
}

QString folderOf(const QString &documentPath)
{
    return QFileInfo(normalizeStoredPath(documentPath)).absolutePath();
}

// Carries the state of reading one document. The node readers fill the id map and the pending
// parameters, which readConnections and bindParameters use later, so a session is meant for a
// single read.
class ReadSession
{
public:
    ReadSession(GraphScene *scene, const QString &path, const DocumentReader::Services &services,
                DocumentReader::Result *result)
        : m_scene(scene), m_path(path), m_services(services), m_result(result)
    {
    }

    void read(const QDomElement &root, BatchSettings *batch);

private:
    void readMeta(const QDomElement &root);
    void readInput(const QDomElement &e);
    void readOutput(const QDomElement &e);
    QString documentRelative(const QString &path) const;
    void readTransform(const QDomElement &e);
    void readNote(const QDomElement &e);
    void readConnections(const QDomElement &root);
    void readBatch(const QDomElement &root, BatchSettings *batch);
    void bindParameters();
    void buildReport();
    void place(Node *node, const QDomElement &e, bool legacyPosition);
    QString relocatedInputPath(const QString &path);
    // False until readMeta has stored the path. The texts are compared as they are, so a path that
    // is merely spelled differently also counts as moved.
    bool isRelocating() const { return !m_storedPath.isEmpty() && m_storedPath != m_path; }

    GraphScene *m_scene;
    QString m_path;
    const DocumentReader::Services &m_services;
    DocumentReader::Result *m_result;
    int m_version = CurrentVersion;
    QString m_storedPath;
    // Nodes made from this document by their id; a repeated id keeps the later node.
    std::map<int, Node *> m_idMap;
    // Parameter values wait here in their stored encoding until the connections are known.
    QList<QPair<TransformNode *, ParameterPairs>> m_pending;
    // Occurrences by transform name. QMap keeps the names sorted, which sets their order in the
    // report.
    QMap<QString, int> m_deprecated;
    QMap<QString, int> m_unknown;
};

// readMeta comes first because the version and the stored path steer how the later elements are
// read. Notes are nodes too, so they are read before the connections.
void ReadSession::read(const QDomElement &root, BatchSettings *batch)
{
    readMeta(root);
    for (QDomElement e = firstChildElement(root, QStringLiteral("inputs")).firstChildElement(QStringLiteral("input"));
         !e.isNull(); e = e.nextSiblingElement(QStringLiteral("input")))
        readInput(e);
    // Aliases are filled in after the whole input list is in the scene, so a new one is picked
    // with the stored ones already there. Inputs that are not files or have no path are left as
    // they are.
    for (InputNode *input : m_scene->inputNodes()) {
        if (input->alias().isEmpty() && input->isFile() && !input->path().isEmpty())
            input->setAlias(m_scene->uniqueAlias(input->path()));
    }
    for (QDomElement e = firstChildElement(root, QStringLiteral("outputs")).firstChildElement(QStringLiteral("output"));
         !e.isNull(); e = e.nextSiblingElement(QStringLiteral("output")))
        readOutput(e);
    for (QDomElement e = firstChildElement(root, QStringLiteral("transforms"))
                             .firstChildElement(QStringLiteral("transform"));
         !e.isNull(); e = e.nextSiblingElement(QStringLiteral("transform")))
        readTransform(e);
    buildReport();
    for (QDomElement e = firstChildElement(root, QStringLiteral("notes")).firstChildElement(QStringLiteral("note"));
         !e.isNull(); e = e.nextSiblingElement(QStringLiteral("note")))
        readNote(e);
    readConnections(root);
    readBatch(root, batch);
    m_scene->setSnapToGrid(m_result->snapToGrid);
    Connection::spreadAttachments(m_scene->nodes());
    bindParameters();
    // Nodes created after loading must not reuse an id from the document.
    for (const auto &entry : m_idMap)
        Node::raiseIdCounterAbove(entry.first);
}

void ReadSession::readMeta(const QDomElement &root)
{
    const QDomElement meta = firstChildElement(root, QStringLiteral("meta"));
    bool ok = false;
    // A missing version counts as the current one. Text that is not a number gives 0, which sends
    // the document through the conversions for old formats.
    m_version = childValue(meta, QStringLiteral("version"), QString::number(CurrentVersion)).toInt(&ok);
    if (!ok)
        m_version = 0;
    m_result->version = m_version;
    m_result->locale = childValue(meta, QStringLiteral("locale"));
    m_result->laterVersion = m_version > CurrentVersion;
    m_result->snapToGrid = childIntValue(meta, QStringLiteral("snap_to_grid"), 0) != 0;
    m_result->notes = childValue(meta, QStringLiteral("notes"));
    m_storedPath = childValue(meta, QStringLiteral("doc_path"));
    m_result->autoRun = childIntValue(meta, QStringLiteral("auto_run_on"), 1) != 0;
}

void ReadSession::place(Node *node, const QDomElement &e, bool legacyPosition)
{
    QPointF position;
    // pos_v12 wins when present. The older pos is used only if the caller allows it, as for
    // inputs, outputs and transforms; a note without pos_v12 gets what pointAttribute returns for
    // a missing attribute.
    if (hasAttribute(e, QStringLiteral("pos_v12")) || !legacyPosition)
        position = pointAttribute(e, QStringLiteral("pos_v12"));
    else
        position = pointAttribute(e, QStringLiteral("pos"));
    m_scene->addNode(node);
    node->setPos(position);
    m_idMap[node->id()] = node;
}

// Looks for an input that moved along with its document. A path that still exists is kept;
// otherwise it is rebased from the document's stored folder to its present one, and the result is
// taken only if it exists. For a document saved as /a/x and now read as /b/x, the folders are /a
// and /b.
QString ReadSession::relocatedInputPath(const QString &path)
{
    if (!isRelocating() || path.isEmpty() || QFileInfo::exists(path))
        return path;
    const QString candidate = rebasePath(path, folderOf(m_storedPath), folderOf(m_path));
    if (!candidate.isEmpty() && candidate != path && QFileInfo::exists(candidate)) {
        m_result->relocated = true;
        return candidate;
    }
    return path;
}

void ReadSession::readInput(const QDomElement &e)
{
    // -1 stands for a missing id. Such an element is skipped without a report, as no connection
    // could refer to it.
    const int id = intAttribute(e, QStringLiteral("id"), -1);
    if (id == -1)
        return;
    // The path is resolved against the document's folder before relocation tests whether it
    // exists; the other way round, the test of a relative path would depend on the working
    // directory.
    const QString path =
        relocatedInputPath(documentRelative(normalizeStoredPath(stringAttribute(e, QStringLiteral("path")))));
    const QString text = stringAttribute(e, QStringLiteral("text"));
    // Without a stored medium, an input with text and no path gets 1 and others get 0. A stored
    // value such as 5 also becomes 0.
    const int medium = clamped(intAttribute(e, QStringLiteral("medium"), path.isEmpty() && !text.isEmpty() ? 1 : 0),
                               0, 1, 0);
    int fileType = intAttribute(e, QStringLiteral("file_type"), -1);
    // A missing or out of range type is worked out: from the settings by extension when there is a
    // path, from the text itself when there is none. Without settings, an input with a path gets
    // 0.
    if (fileType < 0 || fileType > 10) {
        if (!path.isEmpty())
            fileType = m_services.settings
                ? static_cast<int>(m_services.settings->inputFormatForExtension(nullptr, path, fileTypeFromInt(0), false))
                : 0;
        else
            fileType = static_cast<int>(guessInputType(text));
    }
    bool hiddenCols = boolAttribute(e, QStringLiteral("ignore_excel_hidden_cols"), false);
    bool hiddenRows = boolAttribute(e, QStringLiteral("ignore_excel_hidden_rows"), false);
    // Before version 72 one attribute covered hidden columns and hidden rows, so it sets both.
    if (m_version < 72) {
        hiddenCols = hiddenRows = boolAttribute(e, QStringLiteral("ignore_excel_hidden"), false);
    }
    InputSchema schema;
    schema.inUse = boolAttribute(e, QStringLiteral("schema_in_use"), false);
    schema.columnNames = stringListAttribute(e, QStringLiteral("schema_col_name"));
    schema.missingValues = stringListAttribute(e, QStringLiteral("schema_missing_value"));
    schema.missingColumnsPolicy = intAttribute(e, QStringLiteral("schema_missing_cols"), 0);
    schema.outOfOrderPolicy = intAttribute(e, QStringLiteral("schema_reorder_cols"), 0);
    schema.extraColumnsPolicy = intAttribute(e, QStringLiteral("schema_extra_cols"), 0);

    // Missing and out of range values can end up different: a missing delimiter becomes 1, while a
    // stored 12 becomes 0.
    auto *node = new InputNode(
        medium, id, fileType, stringAttribute(e, QStringLiteral("comment")), stringAttribute(e, QStringLiteral("alias")),
        path, stringAttribute(e, QStringLiteral("worksheet")),
        clamped(intAttribute(e, QStringLiteral("delimiter"), 1), 0, 9, 0),
        charAttribute(e, QStringLiteral("custom_delimiter"), QLatin1Char('*')),
        stringAttribute(e, QStringLiteral("encoding"), QStringLiteral("Automatic")), text,
        boolAttribute(e, QStringLiteral("header"), false), boolAttribute(e, QStringLiteral("ignore_repeated_delim"), false),
        clamped(intAttribute(e, QStringLiteral("quote"), 0), 0, 2, 0),
        clamped(intAttribute(e, QStringLiteral("auto_fixed_widths"), 1), 0, 1, 1),
        intListAttribute(e, QStringLiteral("fixed_widths")), boolAttribute(e, QStringLiteral("trim"), false),
        boolAttribute(e, QStringLiteral("simplify"), false), boolAttribute(e, QStringLiteral("ignore_empty"), true),
        intAttribute(e, QStringLiteral("ignored_rows"), 0), boolAttribute(e, QStringLiteral("ignore_empty_cols"), false),
        hiddenCols, hiddenRows, clamped(intAttribute(e, QStringLiteral("show_meta"), 0), 0, 3, 0),
        stringAttribute(e, QStringLiteral("meta_text")),
        stringAttribute(e, QStringLiteral("meta_col_name"), QStringLiteral("Meta Info")), schema,
        clamped(intAttribute(e, QStringLiteral("json_arrays_as_rows"), 1), 0, 1, 1),
        boolAttribute(e, QStringLiteral("watching"), false));
    place(node, e, true);
}

// Relative paths in a document are relative to the document's own folder.
QString ReadSession::documentRelative(const QString &path) const
{
    return resolveRelativePath(path, QFileInfo(m_path).absolutePath());
}

// Output paths are resolved but do not go through relocatedInputPath, so an absolute path keeps
// pointing to its old place after the document moves.
void ReadSession::readOutput(const QDomElement &e)
{
    const int id = intAttribute(e, QStringLiteral("id"), -1);
    if (id == -1)
        return;
    const QString path = documentRelative(normalizeStoredPath(stringAttribute(e, QStringLiteral("path"))));
    int fileType = intAttribute(e, QStringLiteral("file_type"), -1);
    if (fileType < 0 || fileType > 10)
        fileType = m_services.settings
            ? static_cast<int>(m_services.settings->outputFormatForExtension(nullptr, path, fileTypeFromInt(0), false))
            : 0;
    OutputOptions options;
    // No input columns are known yet, because connections are read later. The column choices are
    // therefore carried as stored text.
    options.columnOptionsPending = true;
    options.singleOrMulti = OutputFilesMode(intAttribute(e, QStringLiteral("single_or_multi"), 0) == 1 ? 1 : 0);
    options.multiFileColumnText = stringAttribute(e, QStringLiteral("multi_file_column"));
    options.multiFileConfirm = boolAttribute(e, QStringLiteral("multi_file_confirm"), true);
    options.lineEndings = LineEnding(clamped(intAttribute(e, QStringLiteral("line_endings"), 0), 0, 4, 0));
    options.quoting = OutputQuoting(clamped(intAttribute(e, QStringLiteral("quote"), defaultQuotingForFile(path)), 0, 2, 0));
    options.excelOutput = ExcelFormatsMode(clamped(intAttribute(e, QStringLiteral("excel_output"), 0), 0, 2, 0));
    options.excelUseStyleTemplate = boolAttribute(e, QStringLiteral("excel_use_style_template"), false);
    options.excelStyleTemplatePath = stringAttribute(e, QStringLiteral("excel_style_template_path"));
    options.excelFormatsText = stringAttribute(e, QStringLiteral("excel_manual_col_formats"));
    options.jsonTypes = JsonTypesMode(clamped(intAttribute(e, QStringLiteral("json_types"), 0), 0, 2, 0));
    options.jsonTypesText = stringAttribute(e, QStringLiteral("json_manual_col_types"));
    options.bom = boolAttribute(e, QStringLiteral("bom"), true);
    options.xmlAboveRoot = stringAttribute(e, QStringLiteral("xml_above_root"));
    options.xmlRoot = stringAttribute(e, QStringLiteral("xml_root"), QStringLiteral("root"));
    options.xmlBelowRoot = stringAttribute(e, QStringLiteral("xml_below_root"));
    options.xmlRow = stringAttribute(e, QStringLiteral("xml_row"), QStringLiteral("record"));
    options.htmlEncode = boolAttribute(e, QStringLiteral("html_encode"), true);
    options.writeMode = WriteMode(clamped(intAttribute(e, QStringLiteral("enable_output"), 1), 0, 3, 1));
    options.overwriteSheet = clamped(intAttribute(e, QStringLiteral("overwrite_sheet"), 1), 0, 1, 0);
    options.writeHeader = boolAttribute(e, QStringLiteral("write_header"), true);
    options.writeHeaderFirstAppendOnly = boolAttribute(e, QStringLiteral("write_header_first_append_only"), true);
    options.removeEmpty = boolAttribute(e, QStringLiteral("remove_empty"), true);
    // Documents before version 61 that lack the attribute get a standard comment, with the names
    // in braces left in the text. From 61 on, a missing attribute does not bring that text in.
    if (hasAttribute(e, QStringLiteral("file_comment")) || m_version >= 61)
        options.fileComment = stringAttribute(e, QStringLiteral("file_comment"));
    else
        options.fileComment = QStringLiteral(" File created by %1 %2 at %3 %4 ")
                                  .arg(QStringLiteral("Mirovane"), QStringLiteral("{version}"), QStringLiteral("{date}"),
                                       QStringLiteral("{time}"));
    auto *node = new OutputNode(id, stringAttribute(e, QStringLiteral("comment")),
                                stringAttribute(e, QStringLiteral("alias")), FileType(fileType), path,
                                stringAttribute(e, QStringLiteral("worksheet")),
                                Delimiter(clamped(intAttribute(e, QStringLiteral("delimiter"), 1), 0, 9, 0)),
                                charAttribute(e, QStringLiteral("custom_delimiter"), QLatin1Char('*')),
                                stringAttribute(e, QStringLiteral("encoding"), QStringLiteral("UTF-8")), options);
    place(node, e, true);
}

// Makes the node now and leaves its parameters for bindParameters. A transform the registry cannot
// create gets no node and no id map entry, so connections to its id are dropped later; it is
// counted for the report instead.
void ReadSession::readTransform(const QDomElement &e)
{
    const int id = intAttribute(e, QStringLiteral("id"), -1);
    if (id == -1)
        return;
    const QString name = stringAttribute(e, QStringLiteral("name"));
    std::unique_ptr<Transform> transform = m_services.registry ? m_services.registry->create(name) : nullptr;
    if (!transform) {
        // buildReport names a successor for these three, and its last branch stands for Rename. A
        // name added here needs a branch there.
        if (name == QLatin1String("Replace") || name == QLatin1String("Trim") || name == QLatin1String("Rename"))
            ++m_deprecated[name];
        else
            ++m_unknown[name];
        return;
    }
    ParameterPairs pairs;
    const QDomElement parameters = firstChildElement(e, QStringLiteral("parameters"));
    for (QDomElement p = parameters.firstChildElement(QStringLiteral("parameter")); !p.isNull();
         p = p.nextSiblingElement(QStringLiteral("parameter"))) {
        QString key = stringAttribute(p, QStringLiteral("name"));
        // The value reaches the parameter as stored: it splits lists before decoding their items.
        QString value = rawAttribute(p, QStringLiteral("value"));
        // In documents before version 78 the maximum is lowered by one, so 100 becomes 99. The
        // smallest int is left alone because subtracting from it would overflow; text that is not
        // an int stays as stored.
        if (m_version < 78 && name == QLatin1String("Random") && key == QLatin1String("Maximum_Int")) {
            bool ok = false;
            const int maximum = percentDecode(value).toInt(&ok);
            if (ok && maximum > std::numeric_limits<int>::min())
                value = QString::number(maximum - 1);
        }
        // Documents before version 79 kept dates and numbers under one name, now split by suffix.
        // 2024-3-5 goes to the _Date name as 2024-03-05, and 17 goes to the _Int name unchanged.
        if (m_version < 79 && name == QLatin1String("Sequence")
            && (key == QLatin1String("User_Define_Minimum_Missing")
                || key == QLatin1String("User_Define_Maximum_Missing"))) {
            const QDate date = QDate::fromString(percentDecode(value), QStringLiteral("yyyy-M-d"));
            if (date.isValid()) {
                key += QLatin1String("_Date");
                value = date.toString(QStringLiteral("yyyy-MM-dd"));
            } else {
                key += QLatin1String("_Int");
                // The parse is used just for its success flag. Text such as abc, or 3000000000,
                // which overflows an int, becomes 0.
                bool ok = false;
                percentDecode(value).toInt(&ok);
                if (!ok)
                    value = QStringLiteral("0");
            }
        }
        pairs.append({key, value});
    }
    // release gives up the unique_ptr's ownership, so the transform now lives on through the node
    // and is not deleted when this method returns.
    auto *node = new TransformNode(id, stringAttribute(e, QStringLiteral("comment")), transform.release());
    place(node, e, true);
    m_pending.append({node, pairs});
}

void ReadSession::buildReport()
{
    QStringList lines;
    auto countText = [](const QString &name, int count) {
        return QStringLiteral("'%1' (%2 %3)").arg(name).arg(count).arg(count == 1 ? QStringLiteral("occurrence")
                                                                                   : QStringLiteral("occurrences"));
    };
    if (!m_deprecated.isEmpty()) {
        lines.append(QStringLiteral("The following deprecated transforms were not added:"));
        for (auto it = m_deprecated.cbegin(); it != m_deprecated.cend(); ++it) {
            QString line = countText(it.key(), it.value());
            if (it.key() == QLatin1String("Replace"))
                line += QStringLiteral(" - use the newer 'Replace' transform.");
            else if (it.key() == QLatin1String("Trim"))
                line += QStringLiteral(" - use the newer 'Whitespace' transform.");
            else
                line += QStringLiteral(" - use the newer 'Rename' transform.");
            lines.append(line);
        }
    }
    QString report = lines.join(QLatin1Char('\n'));
    if (!m_unknown.isEmpty()) {
        // The blank line belongs between the two parts, not before a lone list of unknown names.
        if (!report.isEmpty())
            report += QLatin1String("\n\n");
        QStringList unknown{QStringLiteral("The following unknown transforms were not added:")};
        for (auto it = m_unknown.cbegin(); it != m_unknown.cend(); ++it)
            unknown.append(countText(it.key(), it.value()));
        report += unknown.join(QLatin1Char('\n'));
    }
    m_result->transformReport = report;
}

void ReadSession::readNote(const QDomElement &e)
{
    const int id = intAttribute(e, QStringLiteral("id"), -1);
    if (id == -1)
        return;
    auto *node = new NoteNode(id, stringAttribute(e, QStringLiteral("comment")), intAttribute(e, QStringLiteral("arrow"), 0),
                              colorAttribute(e, QStringLiteral("color"), QColor(Qt::white)));
    place(node, e, false);
}

void ReadSession::readConnections(const QDomElement &root)
{
    const QDomElement connections = firstChildElement(root, QStringLiteral("connections"));
    for (QDomElement e = connections.firstChildElement(QStringLiteral("connection")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("connection"))) {
        const int start = intAttribute(e, QStringLiteral("start_id"), -1);
        const int end = intAttribute(e, QStringLiteral("end_id"), -1);
        if (start == -1 || end == -1 || start == end)
            continue;
        // An id can be absent from the map because its transform was not created or its element
        // was skipped. The map is searched rather than the scene, so links reach just the nodes
        // from this document.
        const auto from = m_idMap.find(start);
        const auto to = m_idMap.find(end);
        if (from == m_idMap.end() || to == m_idMap.end())
            continue;
        // A duplicate, a connection into a full item or one closing a cycle would break the graph:
        // the scene refuses those.
        if (!m_scene->canConnect(from->second, to->second))
            continue;
        // Added at once, so that canConnect judges the next link against a scene that includes
        // this one.
        m_scene->addItem(new Connection(from->second, to->second));
    }
}

// Without a batch object the stored values are skipped. Otherwise the old contents go first, even
// when the document has none of its own.
void ReadSession::readBatch(const QDomElement &root, BatchSettings *batch)
{
    if (!batch)
        return;
    batch->clear();
    const QDomElement values = firstChildElement(root, QStringLiteral("batch_values"));
    const QDomNodeList cells = values.elementsByTagName(QStringLiteral("batch_value"));
    for (int i = 0; i < cells.size(); ++i) {
        const QDomElement e = cells.at(i).toElement();
        // A missing row counts as row 0, while a negative one is skipped.
        const int row = intAttribute(e, QStringLiteral("row"), 0);
        if (row < 0)
            continue;
        batch->setValue(row, stringAttribute(e, QStringLiteral("alias")), stringAttribute(e, QStringLiteral("value")));
    }
    const QDomElement logging = firstChildElement(root, QStringLiteral("batch_logging"));
    batch->setLogging(boolAttribute(logging, QStringLiteral("verbose"), false),
                      boolAttribute(logging, QStringLiteral("enabled"), false),
                      stringAttribute(logging, QStringLiteral("path")), boolAttribute(logging, QStringLiteral("mode"), false));
}

void ReadSession::bindParameters()
{
    for (const auto &entry : qAsConst(m_pending)) {
        TransformNode *node = entry.first;
        Transform *transform = node->transform();
        if (!transform)
            continue;
        QList<DataNode *> inputs;
        for (Node *input : node->inputNodes())
            inputs.append(input);
        transform->createParameters(inputs, false);
        const QString displayName = transform->displayName();
        for (const auto &pair : entry.second) {
            Parameter *parameter = transform->parameter(pair.first);
            // A stored name the transform does not have is ignored, so the other parameters still
            // get their values.
            if (!parameter)
                continue;
            QString value = pair.second;
            const QString decoded = percentDecode(value);
            // Up to version 58 these two choices were stored as short names with a trailing space.
            // The comparison uses the decoded text, and the new name is encoded again because
            // parameters take values in stored form.
            if (m_version <= 58 && displayName == QLatin1String("Split Col") && pair.first == QLatin1String("Delimiter_Type")) {
                if (decoded == QLatin1String("Text "))
                    value = percentEncode(QStringLiteral("Text delimiter"));
                else if (decoded == QLatin1String("Regex "))
                    value = percentEncode(QStringLiteral("Regex delimiter"));
            }
            // The new name is plain letters, which percent encoding leaves unchanged, so it is
            // assigned directly.
            if (m_version <= 67 && displayName == QLatin1String("Calculate") && pair.first == QLatin1String("Operation")
                && decoded == QLatin1String("JulianDay"))
                value = QStringLiteral("DateToJulianDay");
            parameter->setPending(value, m_version);
        }
    }
}

} // namespace

// Iterates over its own copy of the list, so deleting nodes cannot disturb the loop.
void DocumentReader::clearGraph(GraphScene *scene)
{
    const QList<Node *> nodes = scene->nodes();
    for (Node *node : nodes)
        node->disconnectAndDelete();
}

bool DocumentReader::readDocument(GraphScene *scene, const QString &path, BatchSettings *batch,
                                  const Services &services, Result *result)
{
    // Stands in when the caller passes no result, so the code below can write through out without
    // checks. The reset drops values left from an earlier read.
    Result local;
    Result *out = result ? result : &local;
    *out = Result();
    const QString shownPath = QDir::toNativeSeparators(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out->errorMessage = QStringLiteral("Can't open file '%1'.").arg(shownPath);
        return false;
    }
    // Checked apart from parsing so that an empty file gets its own message instead of a parser
    // error.
    if (file.size() == 0) {
        out->errorMessage = QStringLiteral("File '%1' is empty (size=0).").arg(shownPath);
        return false;
    }
    QByteArray bytes = file.readAll();
    file.close();
    // The format keeps raw U+001F list separators that a strict parser refuses; they stand in for
    // themselves through a private-use character while parsing.
    bytes.replace('\x1f', QByteArray("\xee\x80\x9f"));
    QDomDocument document;
    QString parseError;
    int line = 0;
    int column = 0;
    // The false turns namespace processing off, so names are matched as written, prefix included.
    if (!document.setContent(bytes, false, &parseError, &line, &column)) {
        out->errorMessage = QStringLiteral("Format error '%1' detected at line %2 column %3.\nContact support if you "
                                           "are sure this a %4 file.")
                                .arg(parseError)
                                .arg(line)
                                .arg(column)
                                .arg(QStringLiteral("Mirovane"));
        return false;
    }
    if (document.doctype().name() != QLatin1String("Mirovane")) {
        out->errorMessage = QStringLiteral("Incorrect document type.");
        return false;
    }
    const QDomElement root = document.documentElement();
    if (root.tagName() != QLatin1String("root")) {
        out->errorMessage = QStringLiteral("Document root not found.");
        return false;
    }

    // From here on the old graph is given up, and nothing below returns false. With a callback,
    // neither clearGraph nor batch->clear runs here, so the callback has to empty the scene
    // itself.
    if (services.resetForNewDocument) {
        services.resetForNewDocument();
    } else {
        clearGraph(scene);
        if (batch)
            batch->clear();
    }
    // Events already queued are handled before the first new node is made.
    QCoreApplication::processEvents();

    ReadSession session(scene, path, services, out);
    session.read(root, batch);
    return true;
}
