// Transform options as documents store them: the input picks a transform kind and one of its
// options, the rest is the option's stored text (percent-encoded elements joined by U+001F, or
// "^" in older documents). The kind then runs on a small table. Also checks that the percent
// encoding and every option's text form read back to what was written.
#include "FuzzSupport.h"

#include "data/TextHelpers.h"
#include "transform/Parameter.h"
#include "transform/Transform.h"
#include "transform/TransformRegistry.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// Kinds left out: scripts run whatever they are given, by design.
bool skipped(const Transform &kind)
{
    return kind.typeName() == QLatin1String("Javascript");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    FuzzSupport::startInput();
    static const bool verbose = qEnvironmentVariableIsSet("FUZZ_VERBOSE");
    FuzzedDataProvider data(bytes, size);
    const TransformRegistry &registry = FuzzSupport::registry();
    const auto &prototypes = registry.prototypes();
    const Transform &prototype = *prototypes.at(data.ConsumeIntegralInRange<int>(0, int(prototypes.size()) - 1));
    if (skipped(prototype))
        return 0;
    const int optionCount = data.ConsumeIntegralInRange<int>(1, 3);
    std::vector<std::pair<uint8_t, std::string>> options;
    for (int i = 0; i < optionCount; ++i) {
        const uint8_t which = data.ConsumeIntegral<uint8_t>();
        options.emplace_back(which, i + 1 < optionCount ? data.ConsumeRandomLengthString(64)
                                                        : data.ConsumeRemainingBytesAsString());
    }
    const bool oldVersion = options.front().first & 0x80;

    FuzzSupport::TableNode top(FuzzSupport::sampleTable(1), 1);
    FuzzSupport::TableNode bottom(FuzzSupport::sampleTable(2), 2);
    QList<DataNode *> inputs{&top};
    if (prototype.maxInputs() >= 2)
        inputs.append(&bottom);
    std::unique_ptr<Transform> transform = prototype.clone();
    transform->createParameters(inputs, false);
    const QList<Parameter *> parameters = transform->parameters();
    if (parameters.isEmpty())
        return 0;
    for (const auto &option : options) {
        const QString text = QString::fromUtf8(option.second.data(), int(option.second.size()));
        // Percent encoding is lossless for any text.
        if (percentDecode(percentEncode(text)) != text)
            __builtin_trap();
        percentDecode(text);
        Parameter *parameter = parameters.at((option.first & 0x7f) % parameters.size());
        if (verbose)
            std::fprintf(stderr, "%s %s = '%s'\n", qPrintable(prototype.typeName()), qPrintable(parameter->name()),
                         qPrintable(text));
        parameter->fromString(text, oldVersion ? 50 : 83);
        // What is written reads back to itself.
        const QString written = parameter->toString();
        parameter->fromString(written, 83);
        if (parameter->toString() != written) {
            std::fprintf(stderr, "%s %s (kind %d): '%s' read back as '%s'\n", qPrintable(prototype.typeName()),
                         qPrintable(parameter->name()), int(parameter->kind()), qPrintable(written),
                         qPrintable(parameter->toString()));
            __builtin_trap();
        }
        parameter->summary();
        parameter->isEmpty();
    }
    FuzzSupport::watchMemory(transform.get());
    try {
        transform->clearMessages();
        transform->execute(inputs);
        transform->checkUnsetOptions();
    } catch (const std::exception &) {
        // The memory limit ends a run the way it ends the program's.
    }
    return 0;
}
