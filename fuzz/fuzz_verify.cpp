// The Verify transform's stored rules: dataset rules, column types and per-column rule lists,
// each rule a kind, a value text, a severity and a flag. The input gives a small table (comma
// separated lines, the first the header) and then the rules' stored text; the rules are read,
// written back and run on the table.
#include "FuzzSupport.h"

#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <exception>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    FuzzSupport::startInput();
    FuzzedDataProvider data(bytes, size);
    const bool caseSensitive = data.ConsumeBool();
    const int keepOrRemove = data.ConsumeIntegralInRange<int>(0, 3);
    const std::string tableText = data.ConsumeRandomLengthString(512);
    const std::string rulesText = data.ConsumeRemainingBytesAsString();

    Dataset table;
    const QStringList lines = QString::fromStdString(tableText).split(QLatin1Char('\n'));
    int columns = 1;
    for (const QString &line : lines)
        columns = std::max(columns, int(line.count(QLatin1Char(','))) + 1);
    table.setColumnCount(std::min(columns, 64));
    for (int i = 0; i < lines.size(); ++i) {
        if (i == 0)
            table.setHeader(lines.at(i).split(QLatin1Char(',')).mid(0, table.columnCount()));
        else
            table.appendRow(lines.at(i).split(QLatin1Char(',')), true);
    }
    table.assignColumnIds(1);
    FuzzSupport::TableNode input(table, 1);
    const QList<DataNode *> inputs{&input};

    std::unique_ptr<Transform> verify = FuzzSupport::registry().create(QStringLiteral("Verify"));
    verify->createParameters(inputs, false);
    Parameter *rules = verify->parameter(QStringLiteral("Rules"));
    rules->fromString(QString::fromUtf8(rulesText.data(), int(rulesText.size())), 83);
    const QString written = rules->toString();
    rules->fromString(written, 83);
    if (rules->toString() != written)
        __builtin_trap();
    if (Parameter *p = verify->parameter(QStringLiteral("Case_Sensitive")))
        p->fromString(QString::number(caseSensitive), 83);
    if (Parameter *p = verify->parameter(QStringLiteral("Keep_Remove_rows"))) {
        const QStringList choices = p->options().toStringList();
        if (!choices.isEmpty())
            p->setValue(choices.at(keepOrRemove % choices.size()));
    }
    FuzzSupport::watchMemory(verify.get());
    try {
        verify->clearMessages();
        verify->execute(inputs);
        verify->checkUnsetOptions();
    } catch (const std::exception &) {
    }
    return 0;
}
