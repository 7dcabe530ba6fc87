// DocumentWriter: the scene written as a ".transform" document: inputs, outputs, transforms,
// charts and notes sorted by id, the connections and the batch settings, built in memory and
// written in one piece through the document's handle or atomically.
#include "document/DocumentWriter.h"

#include "data/FixedHashSeed.h"

#include "charts/ChartNode.h"
#include "graph/BatchSettings.h"
#include "graph/Connection.h"
#include "graph/DocumentHandle.h"
#include "graph/DocumentValues.h"
#include "graph/GraphScene.h"
#include "graph/NoteNode.h"
#include "graph/TransformNode.h"
#include "io/InputNode.h"
#include "io/OutputNode.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSysInfo>
#include <QTime>
#include <QVersionNumber>

#include <algorithm>

namespace {

// Takes the list by value, so the sort reorders a copy and the caller's list keeps its order; only
// pointers are copied, and the nodes still belong to whoever owned them. Items with the ids 7, 2
// and 5 come back as 2, 5, 7, which makes the saved order independent of the order in which the
// scene hands them out.
template<typename T>
QList<T *> sortedById(QList<T *> nodes)
{
    // std::sort is not stable, so the order is fully determined only while no two items of the
    // list share an id.
    std::sort(nodes.begin(), nodes.end(), [](const T *a, const T *b) { return a->id() < b->id(); });
    return nodes;
}

// Builds one element on its own and hangs it into the tree as the last step; the other item
// writers below follow the same pattern. The attribute names are the file format and do not always
// match the getters (longOrWide() goes out as "json_arrays_as_rows"), so renaming a getter must
// leave the string as it is.
void writeInput(QDomDocument &doc, QDomElement &parent, const InputNode *node)
{
    QDomElement e = doc.createElement(QStringLiteral("input"));
    setIntAttribute(e, QStringLiteral("medium"), node->medium());
    setIntAttribute(e, QStringLiteral("id"), node->id());
    setStringAttribute(e, QStringLiteral("name"), node->documentName());
    setStringAttribute(e, QStringLiteral("comment"), node->comment());
    setIntAttribute(e, QStringLiteral("ignored_rows"), node->ignoredRows());
    // Stored as a number, 1 or 0, like the other switches of the format; there is no textual true
    // or false.
    setIntAttribute(e, QStringLiteral("header"), node->hasHeader() ? 1 : 0);
    setIntAttribute(e, QStringLiteral("watching"), node->watching());
    setIntAttribute(e, QStringLiteral("json_arrays_as_rows"), node->longOrWide());
    setIntAttribute(e, QStringLiteral("trim"), node->trimWhitespace());
    setIntAttribute(e, QStringLiteral("simplify"), node->simplifyWhitespace());
    setIntAttribute(e, QStringLiteral("ignore_empty"), node->ignoreEmptyRows());
    setIntAttribute(e, QStringLiteral("ignore_empty_cols"), node->ignoreEmptyCols());
    setIntAttribute(e, QStringLiteral("ignore_excel_hidden_cols"), node->ignoreExcelHiddenCols());
    setIntAttribute(e, QStringLiteral("ignore_excel_hidden_rows"), node->ignoreExcelHiddenRows());
    setIntAttribute(e, QStringLiteral("show_meta"), node->showMeta());
    setStringAttribute(e, QStringLiteral("meta_text"), node->metaText());
    setStringAttribute(e, QStringLiteral("meta_col_name"), node->metaColName());
    // One copy of the schema feeds the six attributes below. They are written whether or not the
    // schema is in use, so names and policies entered earlier are still in the document after the
    // schema has been switched off.
    const InputSchema schema = node->schema();
    setIntAttribute(e, QStringLiteral("schema_in_use"), schema.inUse);
    setStringListAttribute(e, QStringLiteral("schema_col_name"), schema.columnNames);
    setStringListAttribute(e, QStringLiteral("schema_missing_value"), schema.missingValues);
    setIntAttribute(e, QStringLiteral("schema_missing_cols"), schema.missingColumnsPolicy);
    setIntAttribute(e, QStringLiteral("schema_reorder_cols"), schema.outOfOrderPolicy);
    setIntAttribute(e, QStringLiteral("schema_extra_cols"), schema.extraColumnsPolicy);
    setStringAttribute(e, QStringLiteral("path"), node->path());
    setIntAttribute(e, QStringLiteral("file_type"), node->fileType());
    setStringAttribute(e, QStringLiteral("alias"), node->alias());
    setIntAttribute(e, QStringLiteral("delimiter"), node->delimiter());
    setStringAttribute(e, QStringLiteral("custom_delimiter"), QString(node->customDelimiterChar()));
    setIntAttribute(e, QStringLiteral("quote"), node->quoting());
    setIntAttribute(e, QStringLiteral("ignore_repeated_delim"), node->ignoreRepeatedDelim());
    setIntAttribute(e, QStringLiteral("auto_fixed_widths"), node->autoFixedWidths());
    setIntListAttribute(e, QStringLiteral("fixed_widths"), node->fixedWidths());
    setStringAttribute(e, QStringLiteral("encoding"), node->encoding());
    setStringAttribute(e, QStringLiteral("worksheet"), node->worksheet());
    setStringAttribute(e, QStringLiteral("text"), node->clipboardText());
    // The position goes out twice, in the current form as "pos_v12" and in the legacy form as
    // "pos". Inputs, outputs and transforms carry both, charts and notes only "pos_v12". Both must
    // come from the same pos(), or the item would sit in different places depending on which
    // attribute is read.
    setPointAttribute(e, QStringLiteral("pos_v12"), node->pos());
    setLegacyPointAttribute(e, QStringLiteral("pos"), node->pos());
    parent.appendChild(e);
}

// Three options refer to columns: the multi-file column, the Excel formats and the JSON types.
// Each has two forms under one attribute name, text while the column options are pending and
// numbers otherwise, so code that reads these attributes has to cope with both.
void writeOutput(QDomDocument &doc, QDomElement &parent, const OutputNode *node)
{
    QDomElement e = doc.createElement(QStringLiteral("output"));
    setIntAttribute(e, QStringLiteral("id"), node->id());
    setIntAttribute(e, QStringLiteral("single_or_multi"), int(node->singleOrMulti()));
    // Asked once and kept, so that the three column-dependent attributes of one element are all in
    // the same form.
    const bool pending = node->columnOptionsPending();
    if (pending)
        setStringAttribute(e, QStringLiteral("multi_file_column"), node->multiFileColumnText(), false, false);
    else
        setIntAttribute(e, QStringLiteral("multi_file_column"), node->multiFileColumnNumber());
    setIntAttribute(e, QStringLiteral("multi_file_confirm"), node->multiFileConfirm());
    setStringAttribute(e, QStringLiteral("name"), node->documentName());
    setStringAttribute(e, QStringLiteral("comment"), node->comment());
    setPointAttribute(e, QStringLiteral("pos_v12"), node->pos());
    setLegacyPointAttribute(e, QStringLiteral("pos"), node->pos());
    setStringAttribute(e, QStringLiteral("path"), node->path());
    setIntAttribute(e, QStringLiteral("file_type"), node->fileType());
    setStringAttribute(e, QStringLiteral("alias"), node->alias());
    setStringAttribute(e, QStringLiteral("custom_delimiter"), QString(node->customDelimiterChar()));
    setIntAttribute(e, QStringLiteral("delimiter"), node->delimiter());
    setIntAttribute(e, QStringLiteral("line_endings"), int(node->lineEndings()));
    setIntAttribute(e, QStringLiteral("quote"), int(node->quoting()));
    setIntAttribute(e, QStringLiteral("excel_output"), int(node->excelOutput()));
    setIntAttribute(e, QStringLiteral("excel_use_style_template"), node->excelUseStyleTemplate());
    setStringAttribute(e, QStringLiteral("excel_style_template_path"), node->excelStyleTemplatePath());
    // The pending text is passed on whatever it holds, whereas the resolved list below is skipped
    // when it is empty.
    if (pending) {
        setStringAttribute(e, QStringLiteral("excel_manual_col_formats"), node->excelFormatsText(), false, false);
    } else {
        // The enumerators are stored by their numeric value: formats with the values 0, 2 and 0
        // become the list 0, 2, 0. Renumbering ExcelCellFormat would therefore change the meaning
        // of documents already saved. The same holds for every enum cast to int in these writers.
        QList<int> formats;
        for (ExcelCellFormat format : node->excelColumnFormats())
            formats.append(int(format));
        // With no per-column formats the attribute is left out altogether, so a missing attribute
        // stands for an empty list.
        if (!formats.isEmpty())
            setIntListAttribute(e, QStringLiteral("excel_manual_col_formats"), formats);
    }
    setIntAttribute(e, QStringLiteral("json_types"), int(node->jsonTypes()));
    if (pending) {
        setStringAttribute(e, QStringLiteral("json_manual_col_types"), node->jsonTypesText(), false, false);
    } else {
        // Same scheme as the Excel formats above: one number per entry, in list order, and no
        // attribute for an empty list.
        QList<int> types;
        for (JsonValueType type : node->jsonColumnTypes())
            types.append(int(type));
        if (!types.isEmpty())
            setIntListAttribute(e, QStringLiteral("json_manual_col_types"), types);
    }
    setStringAttribute(e, QStringLiteral("encoding"), node->encoding());
    setIntAttribute(e, QStringLiteral("bom"), node->bom());
    setStringAttribute(e, QStringLiteral("xml_above_root"), node->xmlAboveRoot());
    setStringAttribute(e, QStringLiteral("xml_root"), node->xmlRoot());
    setStringAttribute(e, QStringLiteral("xml_below_root"), node->xmlBelowRoot());
    setStringAttribute(e, QStringLiteral("xml_row"), node->xmlRow());
    setIntAttribute(e, QStringLiteral("html_encode"), node->htmlEncode());
    setIntAttribute(e, QStringLiteral("enable_output"), int(node->writeMode()));
    setIntAttribute(e, QStringLiteral("overwrite_sheet"), node->overwriteSheet());
    setStringAttribute(e, QStringLiteral("worksheet"), node->worksheet());
    setIntAttribute(e, QStringLiteral("write_header"), node->writeHeader());
    setIntAttribute(e, QStringLiteral("write_header_first_append_only"), node->writeHeaderFirstAppendOnly());
    setIntAttribute(e, QStringLiteral("remove_empty"), node->removeEmpty());
    setStringAttribute(e, QStringLiteral("file_comment"), node->fileComment());
    parent.appendChild(e);
}

// The transform's settings are child elements rather than attributes, because their number and
// names depend on the kind of transform.
void writeTransform(QDomDocument &doc, QDomElement &parent, const TransformNode *node)
{
    QDomElement e = doc.createElement(QStringLiteral("transform"));
    setIntAttribute(e, QStringLiteral("id"), node->id());
    setStringAttribute(e, QStringLiteral("name"), node->documentName());
    setStringAttribute(e, QStringLiteral("comment"), node->comment());
    setPointAttribute(e, QStringLiteral("pos_v12"), node->pos());
    setLegacyPointAttribute(e, QStringLiteral("pos"), node->pos());
    // A node without a transform object still gets its element, with id, name, comment and
    // position, but no "parameters" child. A transform that has no parameters gets an empty
    // "parameters" child, so the two cases can be told apart in the file.
    if (const Transform *transform = node->transform()) {
        QDomElement parameters = doc.createElement(QStringLiteral("parameters"));
        for (const Parameter *parameter : transform->parameters()) {
            QDomElement p = doc.createElement(QStringLiteral("parameter"));
            setStringAttribute(p, QStringLiteral("name"), parameter->name());
            // The kind is stored as its enum number next to the text of the value, so the numbers
            // behind kind() are part of the format as well.
            setIntAttribute(p, QStringLiteral("type"), static_cast<int>(parameter->kind()));
            // The two false arguments go with values that are a typed setting turned into text:
            // parameter values, the chart's columns and the pending column options of an output.
            // Names, comments and paths use the defaults. A new attribute holding such a converted
            // value should follow this call.
            setStringAttribute(p, QStringLiteral("value"), parameter->toString(), false, false);
            parameters.appendChild(p);
        }
        e.appendChild(parameters);
    }
    parent.appendChild(e);
}

// Writes one axis's group of attributes into an element the caller owns and appends. The letter is
// put into each name, so "x" turns "chart_show_%1_axis" into "chart_show_x_axis". When
// withSameRange is false, sameRange is ignored and its attribute is not written.
void writeAxis(QDomElement &e, const QString &letter, const ChartAxisSettings &axis, bool withSameRange,
               bool sameRange)
{
    // Captures the letter by reference, which is fine because the lambda is used only within this
    // call. Each pattern must contain %1; without it both axes would write to the same attribute
    // name and the second would replace the first.
    auto name = [&letter](const char *pattern) { return QString::fromLatin1(pattern).arg(letter); };
    setIntAttribute(e, name("chart_show_%1_axis"), axis.showAxis);
    setIntAttribute(e, name("chart_show_%1_axis_grid"), axis.showGrid);
    setIntAttribute(e, name("chart_%1_axis_title_option"), int(axis.titleOption));
    setStringAttribute(e, name("chart_%1_axis_custom_title"), axis.customTitle);
    setIntAttribute(e, name("chart_%1_axis_scale"), int(axis.scale));
    setIntAttribute(e, name("chart_%1_axis_min_range_option"), int(axis.minOption));
    // The custom limit is written even when the range option does not use it, so the number
    // survives a save made while another option is chosen. The maximum below is treated the same
    // way.
    setRealAttribute(e, name("chart_%1_axis_min_range_custom_value"), axis.minValue);
    // The x group stores "nice values" before its maximum, the y group after it.
    if (!withSameRange)
        setIntAttribute(e, name("chart_%1_axis_nice_values"), axis.niceValues);
    setIntAttribute(e, name("chart_%1_axis_max_range_option"), int(axis.maxOption));
    setRealAttribute(e, name("chart_%1_axis_max_range_custom_value"), axis.maxValue);
    // This branch and the one above exclude each other, so "nice values" is written exactly once
    // for either axis.
    if (withSameRange) {
        setIntAttribute(e, name("chart_%1_axis_same_range_all_facets"), sameRange);
        setIntAttribute(e, name("chart_%1_axis_nice_values"), axis.niceValues);
    }
    setIntAttribute(e, name("chart_%1_axis_show_labels"), axis.showLabels);
    setIntAttribute(e, name("chart_%1_axis_label_angle"), axis.labelAngle);
    setIntAttribute(e, name("chart_%1_axis_label_format"), int(axis.labelFormat));
    setIntAttribute(e, name("chart_%1_axis_label_precision"), axis.labelPrecision);
}

// Unlike the other file-writing items, a chart has no "name" attribute and no legacy position. The
// columns are stored as the text form of their ids, and the output path goes out even when writing
// to a file is switched off.
void writeChart(QDomDocument &doc, QDomElement &parent, const ChartNode *node)
{
    QDomElement e = doc.createElement(QStringLiteral("chart"));
    setIntAttribute(e, QStringLiteral("id"), node->id());
    setStringAttribute(e, QStringLiteral("comment"), node->comment());
    setPointAttribute(e, QStringLiteral("pos_v12"), node->pos());
    setIntAttribute(e, QStringLiteral("chart_type"), int(node->chartType()));
    setStringAttribute(e, QStringLiteral("chart_x_column"), node->xColumn().toString(), false, false);
    setIntAttribute(e, QStringLiteral("chart_x_as"), int(node->xAxisAs()));
    setStringAttribute(e, QStringLiteral("chart_y_columns"), ColumnId::listToString(node->yColumns()), false, false);
    setIntAttribute(e, QStringLiteral("chart_layout"), int(node->layout()));
    setIntAttribute(e, QStringLiteral("chart_facets_across"), node->facetsAcross());
    setIntAttribute(e, QStringLiteral("write_file"), node->writeToFile());
    setStringAttribute(e, QStringLiteral("path"), node->path());
    setIntAttribute(e, QStringLiteral("chart_image_type"), int(node->imageType()));
    setIntAttribute(e, QStringLiteral("chart_image_width"), node->imageSize().width());
    setIntAttribute(e, QStringLiteral("chart_image_height"), node->imageSize().height());
    setIntAttribute(e, QStringLiteral("chart_pdf_size"), int(node->pdfPageSize()));
    setIntAttribute(e, QStringLiteral("chart_pdf_orientation"), int(node->pdfOrientation()));
    setStringAttribute(e, QStringLiteral("alias"), node->alias());
    // Only the y axis has the setting for one range across all facets; the last argument here is a
    // placeholder that writeAxis does not look at.
    writeAxis(e, QStringLiteral("x"), node->xAxisSettings(), false, false);
    writeAxis(e, QStringLiteral("y"), node->yAxisSettings(), true, node->yAxisSameRangeAllFacets());
    setIntAttribute(e, QStringLiteral("chart_theme"), int(node->theme()));
    setIntAttribute(e, QStringLiteral("chart_title_option"), int(node->titleOption()));
    setStringAttribute(e, QStringLiteral("chart_custom_title"), node->customTitle());
    setIntAttribute(e, QStringLiteral("chart_legend_position"), int(node->legendPosition()));
    setRealAttribute(e, QStringLiteral("chart_line_thickness"), node->lineThickness());
    setIntAttribute(e, QStringLiteral("chart_opacity"), node->opacity());
    // The capital L belongs to the stored name. XML names are case-sensitive, so
    // "chart_show_line_data_points" would be a different attribute.
    setIntAttribute(e, QStringLiteral("chart_show_Line_data_points"), node->showLineDataPoints());
    setIntAttribute(e, QStringLiteral("chart_point_size_option"), int(node->pointSizeOption()));
    setRealAttribute(e, QStringLiteral("chart_custom_points_size"), node->customPointSize());
    setIntAttribute(e, QStringLiteral("chart_pdf_resolution"), node->pdfResolution());
    parent.appendChild(e);
}

void writeNote(QDomDocument &doc, QDomElement &parent, const NoteNode *node)
{
    QDomElement e = doc.createElement(QStringLiteral("note"));
    setIntAttribute(e, QStringLiteral("id"), node->id());
    setStringAttribute(e, QStringLiteral("comment"), node->comment());
    setPointAttribute(e, QStringLiteral("pos_v12"), node->pos());
    setColorAttribute(e, QStringLiteral("color"), node->color());
    setIntAttribute(e, QStringLiteral("arrow"), node->arrow());
    parent.appendChild(e);
}

// Appends two elements to the root, the values and the logging options. Both are always present:
// an empty batch gives a "batch_values" element without children, and the logging options are kept
// while logging is disabled.
void writeBatch(QDomDocument &doc, QDomElement &root, const BatchSettings &batch)
{
    QDomElement values = doc.createElement(QStringLiteral("batch_values"));
    QList<BatchSettings::Key> keys = batch.keys();
    // The keys are sorted by Key's own operator<, so the same batch gives the same element order
    // however keys() happens to list them.
    std::sort(keys.begin(), keys.end());
    // Only keys that exist get an element, each naming its row and alias, so a row may be present
    // for some aliases and absent for others.
    for (const BatchSettings::Key &key : keys) {
        QDomElement e = doc.createElement(QStringLiteral("batch_value"));
        setIntAttribute(e, QStringLiteral("row"), key.first);
        setStringAttribute(e, QStringLiteral("alias"), key.second);
        setStringAttribute(e, QStringLiteral("value"), batch.value(key));
        values.appendChild(e);
    }
    root.appendChild(values);
    QDomElement logging = doc.createElement(QStringLiteral("batch_logging"));
    setIntAttribute(logging, QStringLiteral("verbose"), batch.verbose());
    setIntAttribute(logging, QStringLiteral("enabled"), batch.loggingEnabled());
    setStringAttribute(logging, QStringLiteral("path"), batch.logPath());
    setIntAttribute(logging, QStringLiteral("mode"), batch.logMode());
    root.appendChild(logging);
}

// QDomElement is a handle to a shared node, so the returned copy refers to the element already in
// the tree and children added through it end up in the document. The container is there even if
// nothing is added, which gives each document the same skeleton.
QDomElement appendContainer(QDomDocument &doc, QDomElement &root, const QString &tag)
{
    QDomElement e = doc.createElement(tag);
    root.appendChild(e);
    return e;
}

} // namespace

// Contains the current date and time, so two saves of an unchanged scene still differ in this one
// value; a comparison of document texts has to leave it out.
QString DocumentWriter::lastSavedByText()
{
    // Parsing gives three numeric parts whatever the macro spells out: "2.4" yields 2, 4 and 0,
    // because a missing part counts as zero. QStringLiteral needs the macro to be a string
    // literal.
    const QVersionNumber version = QVersionNumber::fromString(QStringLiteral(MIROVANE_VERSION));
    QString system = QSysInfo::prettyProductName();
    // Parentheses are dropped here, while blanks and dots are replaced further down, so "System
    // (12.3)" ends up as "System_12_3".
    system.remove(QLatin1Char('(')).remove(QLatin1Char(')'));
    QString text = QStringList{QStringLiteral("Mirovane"),
                               QStringLiteral("v%1").arg(version.majorVersion()),
                               QString::number(version.minorVersion()),
                               QString::number(version.microVersion()),
                               QStringLiteral("on"),
                               system,
                               QSysInfo::currentCpuArchitecture(),
                               QStringLiteral("at"),
                               QDate::currentDate().toString(Qt::ISODate),
                               QTime::currentTime().toString(Qt::TextDate)}
                       .join(QLatin1Char('_'));
    // Replaces characters one for one, so a time of 14:05:09 becomes 14_05_09. The result is meant
    // for reading rather than parsing: an architecture such as x86_64 brings its own underscore,
    // so splitting at underscores does not give back the fields.
    for (QChar &c : text) {
        if (c == QLatin1Char(' ') || c == QLatin1Char(':') || c == QLatin1Char('.') || c == QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return text;
}

// Builds the whole text in memory and touches no file. Besides its arguments it depends on the
// default locale, the clock and the system description.
QByteArray DocumentWriter::documentText(const GraphScene &scene, const QString &notes, const BatchSettings &batch,
                                        const QString &path, bool autoRun)
{
    // Attribute order follows the hash seed; a fixed seed keeps saved documents stable.
    const FixedHashSeed fixedSeed;
    // The seed object is declared before the document and so is destroyed after it; every element
    // is created and turned into text while the fixed seed is in force. The name given to the
    // constructor becomes the document type.
    QDomDocument doc(QStringLiteral("Mirovane"));
    QDomElement root = doc.createElement(QStringLiteral("root"));
    doc.appendChild(root);

    QDomElement meta = appendContainer(doc, root, QStringLiteral("meta"));
    addIntValueElement(doc, meta, QStringLiteral("version"), FormatVersion);
    addValueElement(doc, meta, QStringLiteral("last_saved_by"), lastSavedByText());
    // The default locale is taken to be the document's, which DocumentSession ensures by changing
    // the default whenever it applies or adopts one. Only the name is stored, so changed number
    // options are not part of a document.
    addValueElement(doc, meta, QStringLiteral("locale"), QLocale().name());
    addIntValueElement(doc, meta, QStringLiteral("snap_to_grid"), scene.isSnapToGrid() ? 1 : 0);
    addValueElement(doc, meta, QStringLiteral("notes"), notes);
    // This is the path as the caller passed it; writeDocument passes the one it writes to, so the
    // document records its own location at the time of saving.
    addValueElement(doc, meta, QStringLiteral("doc_path"), path);
    addIntValueElement(doc, meta, QStringLiteral("auto_run_on"), autoRun ? 1 : 0);

    QDomElement inputs = appendContainer(doc, root, QStringLiteral("inputs"));
    for (const InputNode *node : sortedById(InputNode::inScene(&scene)))
        writeInput(doc, inputs, node);
    QDomElement transforms = appendContainer(doc, root, QStringLiteral("transforms"));
    for (const TransformNode *node : sortedById(scene.transformNodes()))
        writeTransform(doc, transforms, node);
    QDomElement outputs = appendContainer(doc, root, QStringLiteral("outputs"));
    QList<OutputNode *> outputNodes;
    // The scene returns plain Node pointers here, so they are cast into a typed list first: both
    // sortedById and writeOutput need the concrete class. A node whose cast gives null is passed
    // over. The charts below go the same way.
    for (Node *node : scene.nodesOfType(Node::OutputType)) {
        if (auto *output = qobject_cast<OutputNode *>(node))
            outputNodes.append(output);
    }
    for (const OutputNode *node : sortedById(outputNodes))
        writeOutput(doc, outputs, node);
    QDomElement charts = appendContainer(doc, root, QStringLiteral("charts"));
    QList<ChartNode *> chartNodes;
    for (Node *node : scene.nodesOfType(Node::ChartType)) {
        if (auto *chart = qobject_cast<ChartNode *>(node))
            chartNodes.append(chart);
    }
    for (const ChartNode *node : sortedById(chartNodes))
        writeChart(doc, charts, node);
    QDomElement notesElement = appendContainer(doc, root, QStringLiteral("notes"));
    for (const NoteNode *node : sortedById(scene.noteNodes()))
        writeNote(doc, notesElement, node);
    QDomElement connections = appendContainer(doc, root, QStringLiteral("connections"));
    // Walking only the outgoing side writes each connection once, at its start node; taking both
    // directions would list it twice. With 1 feeding 3 and 4, and 3 feeding 4, the start nodes
    // come in the order 1, 3. Within one node the order is that of connections(), which is not
    // sorted here.
    for (const Node *node : sortedById(scene.nodes())) {
        for (const Connection *connection : node->connections(Node::Outgoing)) {
            QDomElement e = doc.createElement(QStringLiteral("connection"));
            // The ends are stored as ids alone, so a connection can be found again only if ids are
            // unique across all kinds of item, not just within one container.
            setIntAttribute(e, QStringLiteral("start_id"), connection->startNodeId());
            setIntAttribute(e, QStringLiteral("end_id"), connection->endNodeId());
            connections.appendChild(e);
        }
    }
    writeBatch(doc, root, batch);
    // Indented by four blanks per level. No XML declaration is added, and XML without one is read
    // as UTF-8, so the conversion must stay toUtf8().
    return doc.toString(4).toUtf8();
}

// A null handle means that no lock is held, as when DocumentSession has not locked the file; a
// temporary handle then does the writing and is gone on return. A given handle stays the caller's.
bool DocumentWriter::writeDocument(DocumentHandle *handle, const GraphScene &scene, const QString &notes,
                                   const BatchSettings &batch, const QString &path, bool autoRun,
                                   QString *errorMessage)
{
    // The text is complete before the handle is asked to replace anything, so the existing file is
    // not touched while the scene is still being turned into text.
    const QByteArray text = documentText(scene, notes, batch, path, autoRun);
    DocumentHandle unheld;
    DocumentHandle *writer = handle ? handle : &unheld;
    // The reason for a failure reaches the caller through errorMessage. DocumentSession::write
    // takes over the path and clears the modified mark only after true, so false must be returned
    // whenever the contents were not replaced.
    if (!writer->replaceContents(path, text, errorMessage))
        return false;
    return true;
}
