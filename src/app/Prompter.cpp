/*
 * Hands out the installed prompter, which it does not own, or a command-line one made at first
 * need.
 */
#include "app/Prompter.h"

#include "app/CommandLinePrompter.h"

namespace {

Prompter *s_current = nullptr;

} // namespace

Prompter::~Prompter() = default;

Prompter *Prompter::current()
{
    if (s_current)
        return s_current;
    static CommandLinePrompter fallback;
    return &fallback;
}

void Prompter::setCurrent(Prompter *prompter)
{
    s_current = prompter;
}
